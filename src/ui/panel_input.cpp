#include "ui/panel_input.h"

namespace orvessa {

void handle_panel_input(Sim& sim, uint32_t key) {
  if (key != KEY_ESCAPE) return;
  if (sim.workbench_open) sim.workbench_open = false;
  else if (sim.workspace_open) sim.workspace_open = false;
  else sim.search_text.reset();
}

void handle_text_input(Sim& /*sim*/, std::string_view /*text*/) {}

}  // namespace orvessa
