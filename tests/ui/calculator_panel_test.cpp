// The Calculators and Cosmology tabs as the window draws them: the tool
// choice, the input fields, the three buttons and the three result views,
// driven by clicks at the places the layout rules give. At 1280 x 720 the
// content rectangle is (70, 129, 1140, 512): the inputs column is 450 wide
// from y 217 (rows 47 apart from 245), the buttons lie on y 576 at x 70,
// 222.33 and 374.67 (145.33 wide), the view buttons at x 540, 765.67 and
// 991.33 on y 217 (218.67 wide), the result area from (540, 260).
#include "ui/calculator_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "science/workbench_edit.h"
#include "science/workbench_refresh.h"
#include "ui/panel_input.h"
#include "ui/workbench_fixture.h"

namespace orvessa {
namespace {

using test::Bench;

constexpr float BUTTONS_Y = 576 + 15;
constexpr float CALCULATE_X = 70 + 70, RESET_X = 222.33f + 70, USE_SELECTED_X = 374.67f + 70;
constexpr float VIEW_Y = 217 + 14;
constexpr float RESULTS_X = 540 + 100, PLOT_X = 765.67f + 100, NOTES_X = 991.33f + 100;
constexpr float FIELD_Y = 245 + 18 + 12;  // the first input's field

constexpr size_t KEPLER = 1;  // "Kepler orbit and speeds": one plot
constexpr std::string_view NO_RESULT_TEXT = "Review the example inputs, or explicitly load compatible";

void type(Bench& b, std::string_view text) {
  for (char c : text) handle_panel_input(b.sim, static_cast<uint8_t>(c));
}

// Kepler on the Calculators tab, its first input typed as `first` and calculated.
void calculate_kepler_with(Bench& b, std::string_view first) {
  b.wb().calculator_index = KEPLER;
  b.open_tab(WorkbenchTab::Calculators);
  b.click(100, FIELD_Y);
  type(b, first);
  b.click(CALCULATE_X, BUTTONS_Y);
}

const CalculatorState& shown_state(Bench& b) {
  return b.wb().calculators.at(std::string(workbench_calculator(b.wb())->id));
}

TEST(CalculatorPanel, TheCategoryNarrowsTheToolsAndMovesTheSelection) {
  Bench b;
  b.wb().calculator_index = KEPLER;
  b.open_tab(WorkbenchTab::Calculators);
  const test::Shown all = b.shown();
  EXPECT_TRUE(all.find("All categories"));
  EXPECT_TRUE(all.find("Kepler orbit and speeds"));
  EXPECT_TRUE(all.find("INPUTS  (displayed units; scientific notation accepted)"));

  b.wb().active_field = calculator_input_field(0);
  b.click(70 + 5, 129 + 5);  // the category's "<" wraps to the last category, Time
  EXPECT_EQ(b.wb().calculator_category, 10u);
  EXPECT_FALSE(b.wb().active_field);
  b.pass();
  EXPECT_EQ(workbench_calculator(b.wb())->title, "Gregorian date, JD and sidereal time");
  const test::Shown time = b.shown();
  EXPECT_TRUE(time.find("Time"));
  EXPECT_TRUE(time.find("Gregorian date, JD and sidereal time"));

  // With one tool listed, the tool selector stays on it.
  b.click(1210 - 5, 129 + 5);
  EXPECT_EQ(workbench_calculator(b.wb())->title, "Gregorian date, JD and sidereal time");
}

TEST(CalculatorPanel, InputsCalculateAndTheViews) {
  Bench b;
  b.wb().calculator_index = KEPLER;
  b.open_tab(WorkbenchTab::Calculators);
  const CalculatorSpec& kepler = *workbench_calculator(b.wb());
  const InputSpec& first = kepler.inputs[0];
  EXPECT_TRUE(b.shown().find(std::string(first.label) + " [" + std::string(first.unit) + "]"));
  EXPECT_TRUE(b.shown().starting(NO_RESULT_TEXT));

  b.click(100, FIELD_Y);  // the first input takes the keyboard, armed to replace
  EXPECT_EQ(b.wb().active_field, calculator_input_field(0));
  EXPECT_TRUE(b.wb().replace_on_edit);
  type(b, "2");
  EXPECT_EQ(shown_state(b).input_texts[0], "2");

  b.click(CALCULATE_X, BUTTONS_Y);
  EXPECT_EQ(b.wb().status, CALCULATED_ON_BUTTON);
  EXPECT_FALSE(b.wb().status_is_error);
  EXPECT_FALSE(b.wb().active_field);
  ASSERT_TRUE(shown_state(b).output);
  b.pass();
  EXPECT_TRUE(b.shown().find(shown_state(b).output->rows.front().label)) << "the result list";

  b.click(PLOT_X, VIEW_Y);
  EXPECT_EQ(shown_state(b).result_view, 1u);
  b.pass();
  EXPECT_TRUE(b.shown().find(shown_state(b).output->plots.front().title)) << "the plot selector";

  b.click(NOTES_X, VIEW_Y);
  b.pass();
  const test::Shown notes = b.shown();
  EXPECT_TRUE(notes.find("ASSUMPTIONS"));
  EXPECT_TRUE(notes.find("INPUT ORIGIN"));
  EXPECT_TRUE(notes.find("User-edited inputs. Prior preset: " + std::string(INITIAL_PRESET_NOTE)))
      << "the last run's note under INPUT ORIGIN";
  for (size_t i = 1; i <= kepler.references.size(); ++i)
    EXPECT_TRUE(notes.find("Source " + std::to_string(i))) << i;

  // A bad input: the button reports the calculator's sentence as an error.
  b.click(100, FIELD_Y);
  type(b, "x");
  b.click(CALCULATE_X, BUTTONS_Y);
  EXPECT_TRUE(b.wb().status_is_error);
  EXPECT_FALSE(shown_state(b).output);
}

TEST(CalculatorPanel, ResetRestoresTheExamplesAndEveryViewSaysSo) {
  Bench b;
  calculate_kepler_with(b, "3");
  b.click(PLOT_X, VIEW_Y);
  ASSERT_TRUE(shown_state(b).output);

  b.click(RESET_X, BUTTONS_Y);
  const CalculatorSpec& kepler = *workbench_calculator(b.wb());
  EXPECT_EQ(shown_state(b).input_texts, new_calculator_state(kepler.inputs).input_texts);
  EXPECT_FALSE(shown_state(b).output);
  EXPECT_EQ(shown_state(b).result_view, 0u);
  EXPECT_EQ(b.wb().status, "Example defaults restored. Calculate when ready.");
  b.pass();
  EXPECT_TRUE(b.shown().starting(NO_RESULT_TEXT));
  b.click(PLOT_X, VIEW_Y);
  b.pass();
  EXPECT_TRUE(b.shown().find("Calculate to draw a plot. Editing an input clears the previous calculation."));
  b.click(NOTES_X, VIEW_Y);
  b.pass();
  EXPECT_TRUE(b.shown().find(std::string(INITIAL_PRESET_NOTE))) << "the example preset note under INPUT ORIGIN";
}

TEST(CalculatorPanel, UseSelectedOnFlrwWithNothingSelectedCopiesNothing) {
  Bench b;
  b.sim.selection.reset();
  refresh_science_snapshot(b.sim);
  ASSERT_EQ(b.wb().snapshot.presets.size(), 1u) << "only the Julian date";
  b.open_tab(WorkbenchTab::Cosmology);
  EXPECT_TRUE(b.shown().find("Cosmological models"));
  const CalculatorSpec& flrw = *workbench_calculator(b.wb());
  ASSERT_EQ(flrw.inputs.size(), 5u);
  b.click(CALCULATE_X, BUTTONS_Y);
  ASSERT_TRUE(shown_state(b).output);

  b.click(USE_SELECTED_X, BUTTONS_Y);
  EXPECT_EQ(b.wb().status,
            "Copied 0/5 inputs from the snapshot. Review every field: unknown or incompatible values stay unchanged.");
  EXPECT_TRUE(b.wb().status_is_error);
  EXPECT_FALSE(shown_state(b).output) << "the result is cleared all the same";
  b.pass();
  EXPECT_EQ(b.shown().starting("Copied 0/5")->colour, (Rgba{1.0f, 0.45f, 0.4f, 1.0f}));
}

TEST(CalculatorPanel, EachToolKeepsItsInputsResultAndView) {
  Bench b;
  calculate_kepler_with(b, "4");
  b.click(NOTES_X, VIEW_Y);

  b.click(1210 - 5, 129 + 5);  // the tool selector's ">": the next tool
  EXPECT_EQ(b.wb().calculator_index, KEPLER + 1);
  b.pass();
  EXPECT_TRUE(b.shown().starting(NO_RESULT_TEXT)) << "a fresh tool in its Results view";
  b.open_tab(WorkbenchTab::Cosmology);  // the other tab's list leaves this one alone
  b.open_tab(WorkbenchTab::Calculators);
  EXPECT_EQ(b.wb().calculator_index, KEPLER + 1);
  b.click(290 + 5, 129 + 5);  // "<": back to Kepler
  EXPECT_EQ(b.wb().calculator_index, KEPLER);
  const CalculatorState& kept = shown_state(b);
  EXPECT_EQ(kept.input_texts[0], "4");
  EXPECT_TRUE(kept.output);
  EXPECT_EQ(kept.result_view, 2u);
}

}  // namespace
}  // namespace orvessa
