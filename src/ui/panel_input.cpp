#include "ui/panel_input.h"

#include "ui/search_keys.h"

namespace orvessa {

void handle_panel_input(Sim& sim, uint32_t key) {
  if (sim.workbench_open) {
    if (key == KEY_ESCAPE) sim.workbench_open = false;
  } else if (sim.workspace_open) {
    if (key == KEY_ESCAPE) sim.workspace_open = false;
  } else if (sim.search_text) {
    search_box_key(sim, key);
  }
}

void handle_text_input(Sim& sim, std::string_view text) {
  if (sim.workbench_open) {
    return;  // its fields take no pasted text yet
  } else if (sim.workspace_open) {
    return;  // its fields take no pasted text yet
  } else if (sim.search_text) {
    search_box_paste(sim, text);
  }
}

}  // namespace orvessa
