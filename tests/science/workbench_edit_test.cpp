// Typed, pasted and erased text in the science workbench's fields, the
// lookup request, and what Enter and the calculator panel's buttons do to a
// calculator's state.
#include "science/workbench_edit.h"

#include <gtest/gtest.h>

#include "science/cosmology_tools.h"

namespace orvessa {
namespace {

// An index into ASTRO_TOOLS, so reordering that list breaks these tests.
constexpr size_t PLANET_PHYSICS = 0;  // "Gravity, density and escape": Earth masses and km
// Zero again, but in COSMOLOGY_TOOLS; the two lists are indexed separately.
constexpr size_t FLRW = 0;            // on the Cosmology list
// The status after an edit that really alters a calculator input. Edits that change nothing, and
// edits of the lookup or the filter, do not set it.
constexpr const char* CHANGED = "Inputs changed. Calculate again to update results and enable calculation export.";

const CalculatorSpec& planet_physics() { return ASTRO_TOOLS[PLANET_PHYSICS]; }

// The Calculators tab on "Gravity, density and escape", its first input
// typed into, after a successful calculation.
ScienceWorkbench typing_into_mass() {
  ScienceWorkbench wb;
  wb.tab = WorkbenchTab::Calculators;
  wb.calculator_index = PLANET_PHYSICS;
  // Creates the tool's state and fills its output. It also ends typing, so the active field has to
  // be set after it.
  press_calculate(wb, planet_physics());
  wb.active_field = calculator_input_field(0);
  return wb;
}

// States are keyed by the tool's id, not by its place in a list. at() throws for a tool without a
// state, so a test that forgot to create one fails here.
const CalculatorState& state_of(const ScienceWorkbench& wb, const CalculatorSpec& tool) {
  return wb.calculators.at(std::string(tool.id));
}

ScienceSnapshot earth_like_snapshot(double mass_kg) {
  ScienceSnapshot s;
  s.title = "Earth";
  s.provenance = "Rounded references";
  s.epoch = "2026-03-05 00:00:00 UTC (simulation UTC approximation)";
  // The mass key appears twice on purpose: only the first may be used, and 1e30 would show up if
  // the last one won. The Julian date fits neither input of planet physics.
  s.presets = {
      {"julian_date", 2461104.5}, {"body_mass_kg", mass_kg}, {"body_radius_m", 6371000.0}, {"body_mass_kg", 1e30}};
  return s;
}

TEST(WorkbenchFieldEditing, TypingWithoutAnActiveFieldChangesNothing) {
  ScienceWorkbench wb;
  wb.lookup_text = "Jup";
  // An edit with no field must not use up this flag, which is meant for the first edit after a
  // click.
  wb.replace_on_edit = true;
  edit_workbench_field(wb, "iter", false);
  edit_workbench_field(wb, "", true);
  EXPECT_EQ(wb.lookup_text, "Jup");
  EXPECT_TRUE(wb.replace_on_edit);
  EXPECT_EQ(wb.status, "");
}

TEST(WorkbenchFieldEditing, AnEditThatChangesNothingKeepsTheResultAndSetsNoStatus) {
  ScienceWorkbench wb = typing_into_mass();
  // Removes the message left by the calculation, so that a status set by an edit would show.
  wb.status.clear();
  CalculatorState& state = wb.calculators.at("planet_physics");
  const std::string full(CALCULATOR_INPUT_LIMIT, '1');
  // Written straight into the state, past the editing code, so the earlier output is still there.
  // The field is full, so the "5" has no room and the text stays as it was.
  state.input_texts[0] = full;
  edit_workbench_field(wb, "5", false);
  EXPECT_EQ(state.input_texts[0], full);
  // The same for erasing: a Backspace in an empty field is no change either.
  state.input_texts[0].clear();
  edit_workbench_field(wb, "", true);
  EXPECT_EQ(state.input_texts[0], "");
  EXPECT_EQ(wb.status, "");
  EXPECT_TRUE(state.output) << "an unchanged input keeps its calculation";
  EXPECT_EQ(state.preset_note, INITIAL_PRESET_NOTE);
}

TEST(WorkbenchFieldEditing, AfterAClickTheFirstEditReplacesTheWholeText) {
  ScienceWorkbench wb;
  wb.lookup_text = "Jupiter";
  wb.active_field = WorkbenchField{WorkbenchFieldKind::Lookup};
  // The first edit replaces "Jupiter" with "M" and clears the flag, so the "3" is added after it.
  wb.replace_on_edit = true;
  edit_workbench_field(wb, "M", false);
  edit_workbench_field(wb, "3", false);
  EXPECT_EQ(wb.lookup_text, "M3");
  EXPECT_FALSE(wb.replace_on_edit);

  wb.replace_on_edit = true;
  // Without the flag this would erase only the "3" and leave "M".
  edit_workbench_field(wb, "", true);
  EXPECT_EQ(wb.lookup_text, "") << "a first Backspace empties the field";
}

TEST(WorkbenchFieldEditing, ControlCharactersBecomeSpacesInCalculatorInputsAndVanishElsewhere) {
  ScienceWorkbench wb = typing_into_mass();
  wb.replace_on_edit = true;
  // U+0085 takes two bytes in UTF-8 but becomes one space. The literal is split because a "3"
  // right after \x85 would be read as part of the same hex escape.
  edit_workbench_field(wb,
                       "1\t2\xC2\x85"
                       "3",
                       false);  // a TAB and U+0085 between the digits
  EXPECT_EQ(state_of(wb, planet_physics()).input_texts[0], "1 2 3");

  wb.active_field = WorkbenchField{WorkbenchFieldKind::Lookup};
  // The TAB and the DEL are dropped, so "e" joins the name directly.
  edit_workbench_field(wb, "TRAPPIST-1\te\x7F", false);
  EXPECT_EQ(wb.lookup_text, "TRAPPIST-1e");
  // Input made only of control characters adds nothing.
  edit_workbench_field(wb, "\t\n", false);
  EXPECT_EQ(wb.lookup_text, "TRAPPIST-1e");
}

// Each field's byte limit: a character that does not fit is skipped and a
// shorter one after it may still fit.
TEST(WorkbenchFieldEditing, EachFieldStopsAtItsByteLimit) {
  struct Case {
    WorkbenchField field;
    size_t limit;
    // A pointer to member reaches the three texts that sit in the workbench itself. A calculator
    // input lives in the calculators map, so it needs the null case.
    std::string ScienceWorkbench::*text;  // null: the calculator input
  };
  for (const Case& c : {Case{calculator_input_field(0), 64, nullptr},
                        Case{{WorkbenchFieldKind::Lookup}, 128, &ScienceWorkbench::lookup_text},
                        Case{{WorkbenchFieldKind::ReferenceFilter}, 128, &ScienceWorkbench::reference_filter},
                        Case{{WorkbenchFieldKind::ExportPath}, 4096, &ScienceWorkbench::export_path}}) {
    SCOPED_TRACE(c.limit);
    ScienceWorkbench wb = typing_into_mass();
    wb.active_field = c.field;
    std::string& text = c.text ? wb.*c.text : wb.calculators.at("planet_physics").input_texts[0];
    text = std::string(c.limit - 2, '7');
    // With a limit of 64 the field holds 62 bytes. The euro sign needs 3 and is skipped, "5" makes
    // 63, the e-acute needs 2 and is skipped, and "6" makes 64. The literals are split so that the
    // digits do not extend the hex escapes.
    edit_workbench_field(wb,
                         "\xE2\x82\xAC"
                         "5\xC3\xA9"
                         "6",
                         false);  // euro sign (3 bytes), 5, e-acute (2), 6
    EXPECT_EQ(text, std::string(c.limit - 2, '7') + "56");
    const std::string base(c.limit - 2, '7');
    // Erases the "6", so the two-byte letter is one byte too long and is skipped.
    edit_workbench_field(wb, "", true);
    edit_workbench_field(wb, "\xC3\xA9", false);  // one byte of room left
    EXPECT_EQ(text, base + "5");
    // Erases the "5" as well; now two bytes are free and the letter fills the field exactly to its
    // limit.
    edit_workbench_field(wb, "", true);
    edit_workbench_field(wb, "\xC3\xA9", false);
    EXPECT_EQ(text, base + "\xC3\xA9");
    // Removing a single byte would leave half a character, which is not valid UTF-8.
    edit_workbench_field(wb, "", true);
    EXPECT_EQ(text, base) << "Backspace removes the whole character";
  }
}

TEST(WorkbenchFieldEditing, EditingAnInputDropsTheResultAndNamesThePresetOnce) {
  ScienceWorkbench wb = typing_into_mass();
  CalculatorState& state = wb.calculators.at("planet_physics");
  // Moved off zero so that its reset can be seen.
  state.result_scroll = 4;
  // The replace flag is not set, so the digit goes after the default "1".
  edit_workbench_field(wb, "2", false);
  EXPECT_EQ(state.input_texts[0], "12");
  EXPECT_FALSE(state.output);
  EXPECT_TRUE(state.last_values.empty());
  EXPECT_EQ(state.last_run_note, "");
  EXPECT_EQ(state.result_scroll, 0u);
  EXPECT_EQ(wb.status, CHANGED);
  EXPECT_FALSE(wb.status_is_error);
  const std::string once = std::string("User-edited inputs. Prior preset: ") + std::string(INITIAL_PRESET_NOTE);
  EXPECT_EQ(state.preset_note, once);
  // A real change, "12" back to "1", so the note is handled again and the prefix already there has
  // to be noticed.
  edit_workbench_field(wb, "", true);
  EXPECT_EQ(state.preset_note, once) << "a second edit does not nest the prefix";
}

TEST(WorkbenchFieldEditing, AnInputOfACalculatorNotShownYetIsNotEdited) {
  ScienceWorkbench wb;
  wb.calculator_index = PLANET_PHYSICS;
  wb.active_field = calculator_input_field(0);
  edit_workbench_field(wb, "5", false);
  // The edit must not create the missing state, which would fill in a calculator that was not
  // opened.
  EXPECT_TRUE(wb.calculators.empty());
  // The list has 27 tools, so 27 is the first index past its end. The state is created on the next
  // line, which leaves the index as the only thing that can stop the edit.
  wb.calculator_index = 27;  // past the list
  calculator_state(wb, planet_physics());
  edit_workbench_field(wb, "5", false);
  wb.calculator_index = PLANET_PHYSICS;
  // Valid inputs are 0 and 1. Here the tool and its state both exist, and only the input number is
  // out of range.
  wb.active_field = calculator_input_field(2);  // the tool has two inputs
  edit_workbench_field(wb, "5", false);
  EXPECT_EQ(state_of(wb, planet_physics()).input_texts, (std::vector<std::string>{"1", "6371"}));
  EXPECT_EQ(wb.status, "");
}

TEST(WorkbenchFieldEditing, AChangedReferenceFilterReturnsTheListToItsFirstRow) {
  ScienceWorkbench wb;
  wb.active_field = WorkbenchField{WorkbenchFieldKind::ReferenceFilter};
  wb.reference_scroll = 12;
  wb.reference_selected = 14;
  edit_workbench_field(wb, "", true);  // nothing to erase: no change
  EXPECT_EQ(wb.reference_scroll, 12u);
  // The old positions belong to the unfiltered list and could lie past the end of a shorter one,
  // so both go back to zero.
  edit_workbench_field(wb, "kg", false);
  EXPECT_EQ(wb.reference_filter, "kg");
  EXPECT_EQ(wb.reference_scroll, 0u);
  EXPECT_EQ(wb.reference_selected, 0u);
  EXPECT_EQ(wb.status, "");
}

TEST(WorkbenchLookup, AnEmptyQueryIsRefusedAndATrimmedOneWaits) {
  ScienceWorkbench wb;
  // A refused query must leave this earlier request waiting; only an accepted one replaces it.
  wb.pending_lookup.emplace("earlier");
  wb.lookup_text = " \t ";
  start_object_lookup(wb);
  EXPECT_EQ(wb.status, "Enter a body name, catalogue name or identifier, for example Jupiter or TRAPPIST-1 e.");
  EXPECT_TRUE(wb.status_is_error);
  EXPECT_EQ(wb.pending_lookup, "earlier");

  // The outer blanks go, but the one inside the name stays.
  wb.lookup_text = "  TRAPPIST-1 e ";
  start_object_lookup(wb);
  EXPECT_EQ(wb.pending_lookup, "TRAPPIST-1 e");
  EXPECT_EQ(wb.status, "Searching loaded catalogues...");
  EXPECT_FALSE(wb.status_is_error);
}

TEST(WorkbenchCalculator, EnterAndTheButtonConfirmInTheirOwnWords) {
  ScienceWorkbench wb;
  wb.calculator_index = PLANET_PHYSICS;
  // Enter recalculates and leaves typing on, while the button ends it; each path also has its own
  // success sentence.
  wb.active_field = calculator_input_field(1);
  workbench_enter(wb);  // the tool has no state yet: Enter makes one
  EXPECT_EQ(wb.status, "Calculated from the displayed inputs. Model notes and sources are in Notes.");
  EXPECT_FALSE(wb.status_is_error);
  EXPECT_TRUE(state_of(wb, planet_physics()).output);
  EXPECT_EQ(wb.active_field, calculator_input_field(1)) << "Enter keeps the field";

  press_calculate(wb, planet_physics());
  EXPECT_EQ(wb.status, "Calculated from displayed inputs. Notes contains assumptions, provenance and sources.");
  EXPECT_FALSE(wb.active_field) << "the button ends typing";

  // Put in directly, so the output of the last calculation is still present. The failed run has to
  // clear it, or old results would stand beside an input they do not belong to.
  wb.calculators.at("planet_physics").input_texts[0] = "heavy";
  wb.active_field = calculator_input_field(0);
  workbench_enter(wb);
  EXPECT_EQ(wb.status, "Body mass: enter a number such as 1.25 or 1.25e6 (Earth masses).");
  EXPECT_TRUE(wb.status_is_error);
  EXPECT_FALSE(state_of(wb, planet_physics()).output);
  // This one parses as a number but is ten times the maximum, so it gets the range sentence and
  // not the one about how to write a number.
  wb.calculators.at("planet_physics").input_texts[0] = "1e13";
  press_calculate(wb, planet_physics());
  EXPECT_EQ(wb.status, "Body mass must be finite and between 1e-12 and 1e12 Earth masses.");
  EXPECT_TRUE(wb.status_is_error);
}

TEST(WorkbenchCalculator, EnterInTheOtherFields) {
  ScienceWorkbench wb;
  wb.active_field = WorkbenchField{WorkbenchFieldKind::ReferenceFilter};
  // Leaving the filter is all that Enter does here, and the second press then finds no active
  // field.
  workbench_enter(wb);
  EXPECT_FALSE(wb.active_field);
  workbench_enter(wb);  // no field: nothing
  EXPECT_EQ(wb.status, "");

  wb.active_field = WorkbenchField{WorkbenchFieldKind::Lookup};
  wb.lookup_text = "Europa";
  workbench_enter(wb);
  EXPECT_EQ(wb.pending_lookup, "Europa");

  // The export path saves; here the empty snapshot refuses before the path is looked at.
  wb.active_field = WorkbenchField{WorkbenchFieldKind::ExportPath};
  wb.export_kind = ExportKind::ObjectSnapshot;
  workbench_enter(wb);
  EXPECT_EQ(wb.status, "Select an object and refresh its snapshot first.");
  EXPECT_TRUE(wb.status_is_error);
  // A refusal keeps the field, so typing can go on.
  EXPECT_TRUE(wb.active_field);
  EXPECT_FALSE(wb.export_results);
}

TEST(WorkbenchCalculator, ResetRestoresTheExampleInputs) {
  ScienceWorkbench wb = typing_into_mass();
  // Makes the input "19" and drops the result, so the reset has something to restore.
  edit_workbench_field(wb, "9", false);
  // This reference is read after the reset, so the reset has to refill the map entry in place and
  // not erase it.
  CalculatorState& state = wb.calculators.at("planet_physics");
  state.result_view = 2;
  state.notes_scroll = 3;
  reset_calculator(wb, planet_physics());
  EXPECT_EQ(state.input_texts, (std::vector<std::string>{"1", "6371"}));
  EXPECT_FALSE(state.output);
  EXPECT_EQ(state.result_view, 0u);
  EXPECT_EQ(state.notes_scroll, 0u);
  EXPECT_EQ(state.preset_note, INITIAL_PRESET_NOTE);
  EXPECT_FALSE(wb.active_field);
  EXPECT_EQ(wb.status, "Example defaults restored. Calculate when ready.");
  EXPECT_FALSE(wb.status_is_error);
}

TEST(WorkbenchCalculator, UseSelectedCopiesTheFirstPresetOfEachKeyWithinRange) {
  ScienceWorkbench wb = typing_into_mass();
  wb.active_field = calculator_input_field(1);
  wb.snapshot = earth_like_snapshot(5.9722e24);  // one Earth mass
  use_selected_values(wb, planet_physics());
  const CalculatorState& state = state_of(wb, planet_physics());
  // These equal the default texts, so the 2/2 in the messages is what shows that they were copied.
  // 6371000 m becomes 6371 because the input is in km.
  EXPECT_EQ(state.input_texts, (std::vector<std::string>{"1", "6371"}));
  EXPECT_FALSE(state.output);
  EXPECT_FALSE(wb.active_field);
  EXPECT_EQ(state.preset_note,
            "Selected-object assumption preset: Earth | Rounded references | 2026-03-05 00:00:00 UTC (simulation UTC "
            "approximation). Copied 2/2 compatible values; other fields retain their displayed inputs.");
  EXPECT_EQ(wb.status,
            "Copied 2/2 inputs from the snapshot. Review every field: unknown or incompatible values stay unchanged.");
  EXPECT_FALSE(wb.status_is_error);

  // Below the input's minimum of 1e-12 Earth masses: not copied (a later
  // preset of the same key is not looked at).
  wb.calculators.at("planet_physics").input_texts = {"3", "4"};
  // One kilogram is about 1.7e-25 Earth masses, so "3" stays, while the radius still replaces "4".
  wb.snapshot = earth_like_snapshot(1.0);
  use_selected_values(wb, planet_physics());
  EXPECT_EQ(state.input_texts, (std::vector<std::string>{"3", "6371"}));
  EXPECT_TRUE(wb.status.starts_with("Copied 1/2 inputs"));
}

TEST(WorkbenchCalculator, UseSelectedOnFlrwWithNothingSelectedCopiesNothing) {
  ScienceWorkbench wb;
  wb.tab = WorkbenchTab::Cosmology;
  wb.cosmology_list = true;
  wb.cosmology_index = FLRW;
  const CalculatorSpec& flrw = COSMOLOGY_TOOLS[FLRW];
  // Gives the tool a result, so that its clearing below means something.
  press_calculate(wb, flrw);
  ASSERT_TRUE(state_of(wb, flrw).output);
  // A copy, not a reference: it has to keep the texts from before the call.
  const std::vector<std::string> before = state_of(wb, flrw).input_texts;
  wb.snapshot.title = "No body selected";
  // The only preset matches none of the five inputs, which gives the count of zero.
  wb.snapshot.presets = {{"julian_date", 2451545.0}};
  use_selected_values(wb, flrw);
  EXPECT_EQ(wb.status,
            "Copied 0/5 inputs from the snapshot. Review every field: unknown or incompatible values stay unchanged.");
  // Copying nothing is an error, unlike the full copy in the test above.
  EXPECT_TRUE(wb.status_is_error);
  EXPECT_FALSE(state_of(wb, flrw).output) << "the result is cleared all the same";
  EXPECT_EQ(state_of(wb, flrw).input_texts, before);
}

TEST(WorkbenchCalculator, EachToolKeepsItsOwnState) {
  ScienceWorkbench wb = typing_into_mass();
  edit_workbench_field(wb, "5", false);
  wb.calculator_index = 1;  // "Kepler orbit and speeds"
  press_calculate(wb, ASTRO_TOOLS[1]);
  wb.calculators.at("kepler_orbit").result_view = 1;
  wb.cosmology_list = true;
  // This tool and planet physics both have index 0 in their lists. Their states stay apart because
  // the shared map goes by id.
  press_calculate(wb, COSMOLOGY_TOOLS[FLRW]);
  wb.cosmology_list = false;
  wb.calculator_index = PLANET_PHYSICS;
  // The "5" typed after the default "1" is still there after two other tools were calculated.
  EXPECT_EQ(state_of(wb, planet_physics()).input_texts[0], "15");
  EXPECT_FALSE(state_of(wb, planet_physics()).output);
  EXPECT_TRUE(state_of(wb, ASTRO_TOOLS[1]).output);
  EXPECT_EQ(state_of(wb, ASTRO_TOOLS[1]).result_view, 1u);
  EXPECT_TRUE(state_of(wb, COSMOLOGY_TOOLS[FLRW]).output);
  EXPECT_EQ(wb.calculators.size(), 3u);
}

TEST(WorkbenchCalculatorList, TheCategoryNarrowsTheListAndMovesTheSelection) {
  // Order matters: calculator_category is a position in this list, so 0 is all of them, 2 is
  // Orbits and 10 is Time.
  const std::vector<std::string_view> expected = {"All categories", "Planetary",   "Orbits",     "Stars",
                                                  "Exoplanets",     "Observing",   "Black holes", "Distances",
                                                  "Relativity",     "Coordinates", "Time"};
  const std::span<const std::string> categories = calculator_categories();
  EXPECT_EQ(std::vector<std::string_view>(categories.begin(), categories.end()), expected);

  ScienceWorkbench wb;
  wb.tab = WorkbenchTab::Calculators;
  // Deliberately at odds with the tab. listed_calculators is more than a query: it brings this
  // flag into line with the tab and may move the selection.
  wb.cosmology_list = true;
  wb.calculator_index = 1;  // "Kepler orbit and speeds", an Orbits tool
  EXPECT_EQ(listed_calculators(wb).size(), 27u);
  EXPECT_FALSE(wb.cosmology_list);

  wb.calculator_category = 2;  // Orbits: the selection is among them and stays
  const std::vector<size_t> orbits = listed_calculators(wb);
  EXPECT_GT(orbits.size(), 1u);
  EXPECT_EQ(wb.calculator_index, 1u);

  wb.calculator_category = 10;  // Time
  // The selected Orbits tool is not in this category, so the call moves the selection to the one
  // tool that is.
  EXPECT_EQ(listed_calculators(wb).size(), 1u);
  EXPECT_EQ(workbench_calculator(wb)->title, "Gregorian date, JD and sidereal time");

  wb.tab = WorkbenchTab::Cosmology;
  // The category is still 10 here, yet all six cosmology tools must be listed and this selection
  // kept.
  wb.cosmology_index = 4;
  EXPECT_EQ(listed_calculators(wb), (std::vector<size_t>{0, 1, 2, 3, 4, 5})) << "the category is the other tab's";
  EXPECT_TRUE(wb.cosmology_list);
  EXPECT_EQ(wb.cosmology_index, 4u);
}

}  // namespace
}  // namespace orvessa
