#include "ui/ui_pass.h"

#include "base/log.h"
#include "science/spectroscopy_open.h"
#include "science/workbench_refresh.h"
#include "ui/search.h"

namespace orvessa {

std::vector<UiAction> draw_ui(Sim& sim) {
  sim.ui_draw.instances.clear();
  sim.pointer_over_ui = false;
  // Until the HUD draws the status line, the log shows each message once:
  // when its text changes, or when it is shown again (its time left, which
  // every frame counts down, did not fall).
  // Main thread only, like the rest of the pass.
  static std::string last_text;
  static double last_seconds = 0.0;
  if (sim.status.text) {
    if (*sim.status.text != last_text || sim.status.seconds_left >= last_seconds)
      log::info("orvessa::sim", "{}", *sim.status.text);
    last_text = *sim.status.text;
    last_seconds = sim.status.seconds_left;
  } else {
    last_text.clear();
    last_seconds = 0.0;
  }
  return {};
}

UiLayer ui_layer() {
  return UiLayer{draw_ui, run_search, open_spectroscopy_workspace, refresh_science_snapshot};
}

}  // namespace orvessa
