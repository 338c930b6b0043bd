/*
 * Sends each key or pasted text to one panel at most; both functions must test the panels in the
 * same order, and input is dropped when none is open.
 */
#include "ui/panel_input.h"

#include "ui/search_keys.h"
#include "ui/workbench_keys.h"
#include "ui/workspace_keys.h"

namespace orvessa {

void handle_panel_input(Sim& sim, uint32_t key) {
  if (sim.workbench_open) {
    workbench_key(sim, key);
  } else if (sim.workspace_open) {
    // Also gets the open flag, which Escape has to clear.
    workspace_key(sim.spectroscopy, sim.workspace_open, key);
  } else if (sim.search_text) {
    search_box_key(sim, key);
  }
}

void handle_text_input(Sim& sim, std::string_view text) {
  if (sim.workbench_open) {
    workbench_paste(sim, text);
  } else if (sim.workspace_open) {
    workspace_paste(sim.spectroscopy, text);
  } else if (sim.search_text) {
    search_box_paste(sim, text);
  }
}

}  // namespace orvessa
