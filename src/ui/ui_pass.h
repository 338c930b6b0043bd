#pragma once
// The interface pass of each frame: the HUD, the help overlay, the panels and
// the Esc menu drawn into the simulation's draw list, and the actions the user
// triggered.
#include <vector>

#include "sim/frame_update.h"
#include "sim/sim.h"

namespace orvessa {

// Reads `ui_input`, fills `ui_draw` (whose scale the frame update has set),
// sets `pointer_over_ui` and returns this frame's actions in the order they
// were triggered. Not built yet: the draw list stays empty, no action comes
// back and the pointer is never over a panel; a newly shown status message
// is written to the log (info, orvessa::sim) so that it can be seen.
std::vector<UiAction> draw_ui(Sim& sim);

// The interface's entry points for the frame update.
UiLayer ui_layer();

}  // namespace orvessa
