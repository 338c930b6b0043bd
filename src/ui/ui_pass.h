#pragma once
// The interface pass of each frame: scene labels and the selection marker,
// the HUD, the bottom bar, the search window, the science panels and the Esc
// menu, drawn into the simulation's draw list in that order (later layers on
// top), and the actions the user triggered.
#include <vector>

#include "sim/frame_update.h"
#include "sim/sim.h"

namespace orvessa {

// Reads `ui_input`, rebuilds `ui_draw` (whose scale the frame update has set
// to the HUD scale x the window's scale factor, and which holds that scale
// again afterwards), acts on the bottom bar's buttons at once, sets
// `pointer_over_ui` and returns the Esc menu's actions in the order they were
// triggered. While a recorded flight is saved as video frames nothing is
// drawn and nothing acts.
std::vector<UiAction> draw_ui(Sim& sim);

// The widgets' scale: the UI scale, smaller in a window below 800 x 500, and
// never below 0.1. A NaN operand is ignored.
float widget_scale(float s_raw, float W, float H);

// The interface's entry points for the frame update.
UiLayer ui_layer();

}  // namespace orvessa
