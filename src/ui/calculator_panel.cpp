// Sections: the tool choice; the inputs column with its buttons; the result
// column (values, plot, notes).
#include "ui/calculator_panel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/process.h"
#include "science/workbench_edit.h"
#include "ui/calc_plot_view.h"
#include "ui/text_draw.h"
#include "ui/widgets.h"

namespace orvessa {

namespace {

// The values double as indices into VIEW_CAPTIONS and are what state.result_view stores, so both
// orders must change together.
enum ResultView : size_t { RESULTS = 0, PLOT = 1, NOTES = 2 };
constexpr std::array<std::string_view, 3> VIEW_CAPTIONS = {"Results", "Plot", "Notes"};

// The top row: the category choice or the cosmology heading, then the
// tools the choice leaves, positioned on the current one. Returns the tool.
const CalculatorSpec* choose_tool(ScienceWorkbench& wb, UiContext& ctx, const UiRect& a) {
  const float s = ctx.scale;
  if (wb.tab == WorkbenchTab::Cosmology) {
    draw_label_clipped(ctx.list, s, {a.x, a.y, 208 * s, 30 * s}, 14, ACCENT_COLOUR, "Cosmological models");
  } else if (option_selector(ctx, {a.x, a.y, 208 * s, 30 * s}, wb.calculator_category, calculator_categories())) {
    // The active field is known by its input's index alone, so it is dropped here; otherwise
    // typing would go to the same-numbered input of another tool.
    wb.active_field.reset();
  }
  const std::vector<size_t> listed = listed_calculators(wb);
  // A reference, so that the choice below is written back to whichever list is in use.
  size_t& current = wb.cosmology_list ? wb.cosmology_index : wb.calculator_index;
  std::vector<std::string> titles;
  titles.reserve(listed.size());
  // The selector works on positions in the listed tools, not on calculator indices. With listed
  // {4, 7, 9} and current 7 the position is 1; choosing the third entry makes it 2 and current 9.
  // Position 0 stands when the current tool is not listed.
  size_t position = 0;
  for (size_t i = 0; i < listed.size(); ++i) {
    // The same index is passed twice, so the title is that of listed[i] whichever of the two the
    // flag selects.
    titles.emplace_back(selected_calculator(wb.cosmology_list, listed[i], listed[i])->title);
    if (listed[i] == current) position = i;
  }
  if (option_selector(ctx, {a.x + 220 * s, a.y, a.w - 220 * s, 30 * s}, position, titles)) {
    current = listed[position];
    wb.active_field.reset();
  }
  return workbench_calculator(wb);
}

// ---- Inputs column -----------------------------------------------------------------

void draw_inputs(ScienceWorkbench& wb, UiContext& ctx, const CalculatorSpec& tool, CalculatorState& state,
                 const UiRect& column) {
  const float s = ctx.scale;
  draw_label_clipped(ctx.list, s, {column.x, column.y, column.w, 22 * s}, 12, ACCENT_COLOUR,
                     "INPUTS  (displayed units; scientific notation accepted)");
  // Starts 28 units below the column's top and ends 80 above its bottom, 15 clear of the buttons
  // drawn by draw_actions. The height never falls below one row of 47.
  const UiRect area = {column.x, column.y + 28 * s, column.w, std::fmax(47 * s, column.h - 108 * s)};
  const size_t visible = whole_steps(area.h, 47 * s);
  scroll_list(ctx, area, state.input_scroll, tool.inputs.size(), visible);
  // input_scroll is the first input shown; the second test ends the loop when the inputs run out
  // before the rows do.
  for (size_t row = 0; row < visible && state.input_scroll + row < tool.inputs.size(); ++row) {
    const size_t k = state.input_scroll + row;
    const InputSpec& input = tool.inputs[k];
    const float r = area.y + 47 * s * static_cast<float>(row);
    draw_label_clipped(ctx.list, s, {column.x, r, column.w, 17 * s}, 12, TEXT_COLOUR,
                       fmt::format("{} [{}]", input.label, input.unit));
    const WorkbenchField field = calculator_input_field(k);
    const bool focused = wb.active_field == field;
    // There may be fewer texts than inputs; a missing one is drawn as an empty field.
    const std::string_view text = k < state.input_texts.size() ? std::string_view(state.input_texts[k]) : "";
    // The focus was read before this call, so a field chosen here is drawn as focused from the
    // next frame on.
    if (text_field(ctx, {column.x, r + 18 * s, column.w, 25 * s}, text, focused, focused && wb.replace_on_edit)) {
      wb.active_field = field;
      wb.replace_on_edit = true;
    }
  }
}

// The three buttons under the inputs and the line below them; the button
// acts once everything in the column is drawn.
void draw_actions(ScienceWorkbench& wb, UiContext& ctx, const CalculatorSpec& tool, const UiRect& column) {
  const float s = ctx.scale;
  // Three equal buttons with two gaps of 7: at scale 1 a column of 314 gives a width of 100 and
  // offsets 0, 107 and 214.
  const float b = (column.w - 14 * s) / 3;
  const float y = column.y + column.h - 65 * s;
  const bool calculate = button(ctx, column.x, y, b, 30 * s, "Calculate", true);
  const bool reset = button(ctx, column.x + b + 7 * s, y, b, 30 * s, "Reset", false);
  const bool use_selected = button(ctx, column.x + 2 * (b + 7 * s), y, b, 30 * s, "Use selected", false);
  draw_label_clipped(ctx.list, s, {column.x, y + 38 * s, column.w, 22 * s}, 11, DIM_TEXT_COLOUR,
                     "Input values change only by typing, Reset or Use selected.");
  if (reset) reset_calculator(wb, tool);
  if (use_selected) use_selected_values(wb, tool);
  if (calculate) press_calculate(wb, tool);
}

// ---- Result column -----------------------------------------------------------------

void draw_plot_view(UiContext& ctx, CalculatorState& state, const UiRect& c) {
  const float s = ctx.scale;
  if (!state.output) {
    draw_wrapped_text(ctx.list, s, c, 13, DIM_TEXT_COLOUR,
                      "Calculate to draw a plot. Editing an input clears the previous calculation.", 0);
    return;
  }
  const std::vector<CalcPlot>& plots = state.output->plots;
  if (plots.empty()) {
    draw_wrapped_text(ctx.list, s, c, 13, DIM_TEXT_COLOUR,
                      "This tool has scalar results. Select Results to inspect them.", 0);
    return;
  }
  std::vector<std::string> titles;
  titles.reserve(plots.size());
  for (const CalcPlot& plot : plots) titles.push_back(plot.title);
  // The selector also keeps an index from an earlier result below the count.
  option_selector(ctx, {c.x, c.y, c.w, 28 * s}, state.plot_index, titles);
  // The early return for an empty list matters here: size() - 1 would wrap round to a huge index.
  state.plot_index = std::min(state.plot_index, plots.size() - 1);
  const UiRect area = {c.x, c.y + 37 * s, c.w, c.h - 37 * s};
  // Below 150 by 110 units the plot is left out and the selector stays alone.
  if (c.w >= 150 * s && area.h >= 110 * s) draw_calc_plot(ctx, plots[state.plot_index], area);
}

// Once there is a result, the origin shown is that of the run which produced it; before that, it
// is that of the preset inputs.
std::string notes_text(const CalculatorSpec& tool, const CalculatorState& state) {
  std::string text = fmt::format("ASSUMPTIONS\n{}\n\nINPUT ORIGIN\n{}\n\n", tool.assumptions,
                                 state.output ? state.last_run_note : state.preset_note);
  if (state.output) {
    for (const std::string& note : state.output->notes) {
      text += note;
      text += "\n\n";
    }
  }
  // Numbered from 1 in reference order, to match the "Source n" buttons of draw_notes_view.
  for (size_t i = 0; i < tool.references.size(); ++i)
    text += fmt::format("SOURCE {}: {}\n{}\n\n", i + 1, tool.references[i].title, tool.references[i].url);
  return text;
}

void draw_notes_view(UiContext& ctx, const CalculatorSpec& tool, CalculatorState& state, const UiRect& column,
                     const UiRect& c) {
  const float s = ctx.scale;
  const size_t n = tool.references.size();
  const float gaps = 6 * s * static_cast<float>(n > 0 ? n - 1 : 0);
  // The divisor is at least 1, so a tool without references does not divide by zero. Three
  // references in a column of 312 at scale 1 give gaps of 12 and buttons 100 wide.
  const float bw = (column.w - gaps) / static_cast<float>(std::max<size_t>(n, 1));
  for (size_t i = 0; i < n; ++i) {
    if (button(ctx, column.x + static_cast<float>(i) * (bw + 6 * s), column.y + column.h - 30 * s, bw, 28 * s,
               fmt::format("Source {}", i + 1), false))
      platform::open_url(tool.references[i].url);
  }
  // Gives up 42 units at the bottom: 30 for the source buttons and 12 of space. The floor of 0
  // keeps a low panel from producing a negative height.
  wrapped_text_box(ctx, {c.x, c.y, c.w, std::fmax(0.0f, c.h - 42 * s)}, notes_text(tool, state), state.notes_scroll);
}

// The view buttons come before the switch, so a click changes the view drawn in this same frame.
void draw_results(UiContext& ctx, const CalculatorSpec& tool, CalculatorState& state, const UiRect& column) {
  const float s = ctx.scale;
  const float bw = (column.w - 14 * s) / 3;
  for (size_t i = 0; i < VIEW_CAPTIONS.size(); ++i) {
    if (button(ctx, column.x + static_cast<float>(i) * (bw + 7 * s), column.y, bw, 28 * s, VIEW_CAPTIONS[i],
               state.result_view == i))
      state.result_view = i;
  }
  const UiRect c = {column.x, column.y + 43 * s, column.w, column.h - 43 * s};
  // RESULTS and any value outside the enum fall through to the result list below.
  switch (state.result_view) {
    case PLOT: draw_plot_view(ctx, state, c); return;
    case NOTES: draw_notes_view(ctx, tool, state, column, c); return;
    default: break;
  }
  if (state.output) {
    result_list(ctx, c, state.output->rows, state.result_scroll);
  } else {
    draw_wrapped_text(ctx.list, s, c, 13, DIM_TEXT_COLOUR,
                      "Review the example inputs, or explicitly load compatible selected-object values. Calculate "
                      "produces a result snapshot. Notes explains the model and references.",
                      0);
  }
}

}  // namespace

// The tool is chosen first because the choice can change it; the summary, inputs and results then
// belong to the new tool in the same frame.
void draw_calculator_panel(ScienceWorkbench& wb, UiContext& ctx, const UiRect& a) {
  const float s = ctx.scale;
  const CalculatorSpec* tool = choose_tool(wb, ctx, a);
  if (!tool) return;  // only a list without tools has none
  draw_wrapped_text(ctx.list, s, {a.x, a.y + 41 * s, a.w, 36 * s}, 12, DIM_TEXT_COLOUR, tool->summary, 0);

  const float top = a.y + 88 * s, height = a.h - 88 * s;
  // The inputs take 43% of the width up to 450 units: at scale 1, a width of 1000 gives 430 for
  // them and 550 for the results after the gap of 20.
  const float left = std::fmin(450 * s, 0.43f * a.w);
  const UiRect inputs = {a.x, top, left, height};
  const UiRect results = {a.x + left + 20 * s, top, a.w - left - 20 * s, height};

  // The map's entries stay where they are, so the reference outlives the
  // buttons' changes (Reset assigns a fresh state in place).
  CalculatorState& state = calculator_state(wb, *tool);
  // This order matters: the fields are drawn before the buttons act, so texts changed by Reset
  // appear a frame later, while the results are drawn last and read the state the buttons left.
  draw_inputs(wb, ctx, *tool, state, inputs);
  draw_actions(wb, ctx, *tool, inputs);
  draw_results(ctx, *tool, state, results);
}

}  // namespace orvessa
