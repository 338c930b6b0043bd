#include "ui/panel_input.h"

#include <gtest/gtest.h>

namespace orvessa {
namespace {

struct Panels {
  bool workbench = false;
  bool workspace = false;
  bool search = false;
  bool menu = false;
};

Panels panels_of(const Sim& sim) {
  return {sim.workbench_open, sim.workspace_open, sim.search_text.has_value(), sim.menu_open};
}

// Escape closes the first open of the workbench, the workspace and the search
// box; other keys change none of the flags.
TEST(PanelInput, EscapeClosesTheFirstOpenPanelAndOtherKeysAreIgnored) {
  struct Case {
    const char* name;
    uint32_t key;
    Panels before;
    Panels after;
  };
  for (const Case& c : {
           Case{"workbench first", KEY_ESCAPE, {true, true, true, true}, {false, true, true, true}},
           Case{"then the workspace", KEY_ESCAPE, {false, true, true, true}, {false, false, true, true}},
           Case{"then the search box", KEY_ESCAPE, {false, false, true, true}, {false, false, false, true}},
           Case{"never the menu", KEY_ESCAPE, {false, false, false, true}, {false, false, false, true}},
           Case{"a letter", 'a', {false, false, true, false}, {false, false, true, false}},
           Case{"Enter", KEY_ENTER, {false, false, true, false}, {false, false, true, false}},
           Case{"Backspace", KEY_BACKSPACE, {true, false, false, false}, {true, false, false, false}},
           Case{"Down", KEY_DOWN, {false, true, false, false}, {false, true, false, false}},
       }) {
    SCOPED_TRACE(c.name);
    Sim sim;
    sim.workbench_open = c.before.workbench;
    sim.workspace_open = c.before.workspace;
    if (c.before.search) sim.search_text = "sat";
    sim.menu_open = c.before.menu;
    handle_panel_input(sim, c.key);
    const Panels after = panels_of(sim);
    EXPECT_EQ(after.workbench, c.after.workbench);
    EXPECT_EQ(after.workspace, c.after.workspace);
    EXPECT_EQ(after.search, c.after.search);
    EXPECT_EQ(after.menu, c.after.menu);
    if (after.search) {
      EXPECT_EQ(sim.search_text, "sat");
    }
  }
}

// The workspace takes keys and pastes before the search box, after the workbench.
TEST(PanelInput, TheWorkspaceComesAfterTheWorkbenchAndBeforeTheSearchBox) {
  Sim sim;
  sim.workbench_open = true;
  sim.workspace_open = true;
  sim.search_text = "sat";
  sim.spectroscopy.active_field = WORKSPACE_FIELD_SOURCE;
  handle_panel_input(sim, 'a');
  handle_text_input(sim, "bc");
  EXPECT_EQ(sim.spectroscopy.source_text, "") << "the workbench has the keyboard";

  sim.workbench_open = false;
  handle_panel_input(sim, 'a');
  handle_text_input(sim, "bc");
  handle_panel_input(sim, KEY_BACKSPACE);
  EXPECT_EQ(sim.spectroscopy.source_text, "ab");
  EXPECT_EQ(sim.search_text, "sat");
}

}  // namespace
}  // namespace orvessa
