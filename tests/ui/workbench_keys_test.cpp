// Keys and pasted text while the science workbench is open: they reach the
// workbench before any other open panel, edit its active field, act on Enter
// and scroll the open tab's list.
#include "ui/workbench_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "science/workbench_edit.h"
#include "ui/panel_input.h"

namespace orvessa {
namespace {

// Sends code points one at a time through handle_panel_input, or a whole string through
// handle_text_input, and checks what they change in the ScienceWorkbench. Each test starts from a
// new Sim with the window already open and writes the tab, active field or text straight into that
// record. No interface pass runs, so what Enter asks for is seen while still queued, not carried
// out.
constexpr size_t KEPLER = 1;

struct Open {
  Sim sim;
  Open() { sim.workbench_open = true; }
  ScienceWorkbench& wb() { return sim.workbench; }
  // The tab and index are set first because workbench_calculator reads the selection. The
  // reference points at state the workbench keeps, so a test sees through it what later keys do;
  // it must not outlive the Open.
  CalculatorState& kepler() {
    wb().tab = WorkbenchTab::Calculators;
    wb().calculator_index = KEPLER;
    return calculator_state(wb(), *workbench_calculator(wb()));
  }
};

TEST(WorkbenchKeys, EscapeClosesAtOnceAndKeepsEverything) {
  Open o;
  CalculatorState& state = o.kepler();
  o.wb().active_field = calculator_input_field(0);
  // Produces an output first, without which the last check could not show that Escape keeps it.
  handle_panel_input(o.sim, KEY_ENTER);
  ASSERT_TRUE(state.output);
  o.wb().lookup_text = "Jupiter";
  handle_panel_input(o.sim, KEY_ESCAPE);
  EXPECT_FALSE(o.sim.workbench_open);
  EXPECT_EQ(o.wb().active_field, calculator_input_field(0));
  EXPECT_EQ(o.wb().lookup_text, "Jupiter");
  EXPECT_TRUE(state.output);
}

TEST(WorkbenchKeys, TypingReachesTheWorkbenchBeforeTheSearchBox) {
  Open o;
  o.sim.search_text = "sat";
  o.wb().active_field = WorkbenchField{WorkbenchFieldKind::Lookup};
  o.wb().lookup_text = "Ju";
  // The letter is appended, 0x07 and 0x85 are control codes from the two control ranges, and the
  // last two become two and four bytes of UTF-8.
  for (uint32_t key : {uint32_t{'p'}, uint32_t{0x07}, uint32_t{0x85}, uint32_t{0x00E9}, uint32_t{0x1F30D}})
    handle_panel_input(o.sim, key);
  EXPECT_EQ(o.wb().lookup_text, "Jup\xC3\xA9\xF0\x9F\x8C\x8D") << "control characters are ignored";
  EXPECT_EQ(o.sim.search_text, "sat");
  // The two presses remove four bytes, then two; taking single bytes would leave a broken sequence
  // behind "Jup".
  handle_panel_input(o.sim, KEY_BACKSPACE);
  handle_panel_input(o.sim, KEY_BACKSPACE);
  EXPECT_EQ(o.wb().lookup_text, "Jup") << "Backspace takes whole characters";

  // A control character does not use up the replacement a click armed.
  o.wb().replace_on_edit = true;
  handle_panel_input(o.sim, 0x01);
  EXPECT_EQ(o.wb().lookup_text, "Jup");
  handle_panel_input(o.sim, 'M');
  EXPECT_EQ(o.wb().lookup_text, "M");

  // The 'M' used up the replacement, so the paste appends: "M" + "ars" + "X".
  handle_text_input(o.sim, "ars\tX");
  EXPECT_EQ(o.wb().lookup_text, "MarsX") << "a pasted tab is dropped from the lookup";
  EXPECT_EQ(o.sim.search_text, "sat");
}

TEST(WorkbenchKeys, PastedTextIntoACalculatorInputKeepsTabsAsSpaces) {
  Open o;
  CalculatorState& state = o.kepler();
  o.wb().active_field = calculator_input_field(0);
  // Armed so that the paste replaces the input's existing text, leaving exactly "1 5".
  o.wb().replace_on_edit = true;
  handle_text_input(o.sim, "1\t5");
  EXPECT_EQ(state.input_texts[0], "1 5");
  EXPECT_EQ(o.wb().status, "Inputs changed. Calculate again to update results and enable calculation export.");
}

TEST(WorkbenchKeys, EnterActsOnTheActiveField) {
  {
    Open o;
    CalculatorState& state = o.kepler();
    o.wb().active_field = calculator_input_field(0);
    handle_panel_input(o.sim, KEY_ENTER);
    EXPECT_EQ(o.wb().status, CALCULATED_ON_ENTER);
    EXPECT_TRUE(state.output);
    EXPECT_EQ(o.wb().active_field, calculator_input_field(0)) << "the field stays";
    // Written directly, not typed, so the earlier output is still there when Enter is pressed and
    // the failed calculation itself has to clear it.
    state.input_texts[0] = "not a number";
    handle_panel_input(o.sim, KEY_ENTER);
    EXPECT_TRUE(o.wb().status_is_error);
    EXPECT_FALSE(state.output);
  }
  {
    Open o;
    o.wb().active_field = WorkbenchField{WorkbenchFieldKind::Lookup};
    o.wb().lookup_text = " Europa ";
    handle_panel_input(o.sim, KEY_ENTER);
    // The query is queued without its surrounding spaces.
    EXPECT_EQ(o.wb().pending_lookup, "Europa");
    EXPECT_EQ(o.wb().status, "Searching loaded catalogues...");
  }
  {
    Open o;
    o.wb().active_field = WorkbenchField{WorkbenchFieldKind::ExportPath};
    o.wb().export_kind = ExportKind::ReferenceRecords;
    // A path of spaces counts as empty: it is refused and no save begins, so export_results stays
    // unset.
    o.wb().export_path = "  ";
    handle_panel_input(o.sim, KEY_ENTER);
    EXPECT_EQ(o.wb().status, "Enter a new .csv file path. Existing files are preserved.");
    EXPECT_TRUE(o.wb().status_is_error);
    EXPECT_FALSE(o.wb().export_results);
  }
  using Field = std::optional<WorkbenchField>;
  // The second case has no active field at all; Enter must still leave the window open and the
  // status empty.
  for (Field field : {Field{WorkbenchField{WorkbenchFieldKind::ReferenceFilter}}, Field{}}) {
    Open o;
    o.wb().active_field = field;
    o.wb().reference_filter = "planck";
    handle_panel_input(o.sim, KEY_ENTER);
    EXPECT_FALSE(o.wb().active_field) << "Enter only ends typing";
    EXPECT_EQ(o.wb().reference_filter, "planck");
    EXPECT_TRUE(o.wb().status.empty());
    EXPECT_TRUE(o.sim.workbench_open);
  }
}

TEST(WorkbenchKeys, UpAndDownScrollTheOpenTabsList) {
  struct Case {
    WorkbenchTab tab;
    size_t ScienceWorkbench::*scroll;  // none: nothing moves
  };
  for (const Case& c : {Case{WorkbenchTab::Object, &ScienceWorkbench::object_rows_scroll},
                        Case{WorkbenchTab::Catalogue, &ScienceWorkbench::catalogue_scroll},
                        Case{WorkbenchTab::Reference, &ScienceWorkbench::reference_scroll},
                        Case{WorkbenchTab::Calculators, nullptr}, Case{WorkbenchTab::Cosmology, nullptr},
                        Case{WorkbenchTab::Export, nullptr}}) {
    SCOPED_TRACE(static_cast<int>(c.tab));
    Open o;
    o.wb().tab = c.tab;
    // The scroll goes 0, 0, 1, 2, 3, 2. If this first Up wrapped the unsigned value, the same keys
    // would end at 1.
    handle_panel_input(o.sim, KEY_UP);  // never below 0
    handle_panel_input(o.sim, KEY_DOWN);
    handle_panel_input(o.sim, KEY_DOWN);
    handle_panel_input(o.sim, KEY_DOWN);
    handle_panel_input(o.sim, KEY_UP);
    const ScienceWorkbench& wb = o.wb();
    const size_t moved = c.scroll ? wb.*c.scroll : 0;
    EXPECT_EQ(moved, c.scroll ? 2u : 0u);
    // The sum equals the open tab's own scroll only if the other lists stayed at 0.
    EXPECT_EQ(wb.object_rows_scroll + wb.catalogue_scroll + wb.reference_scroll, moved) << "only that list";
  }
}

}  // namespace
}  // namespace orvessa
