#include "ui/panel_input.h"

#include "ui/workbench_keys.h"

namespace orvessa {

void handle_panel_input(Sim& sim, uint32_t key) {
  if (sim.workbench_open) {
    workbench_key(sim, key);
    return;
  }
  if (key != KEY_ESCAPE) return;
  if (sim.workspace_open) sim.workspace_open = false;
  else sim.search_text.reset();
}

void handle_text_input(Sim& sim, std::string_view text) {
  if (sim.workbench_open) {
    workbench_paste(sim, text);
    return;
  }
}

}  // namespace orvessa
