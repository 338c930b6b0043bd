#pragma once
// Key commands: every discrete command from a key, a HUD button or a click,
// carried out at once between frames on the main thread.
#include <array>

#include "sim/command.h"
#include "sim/sim.h"

namespace orvessa {

// The time-rate ladder (simulation seconds per real second) that "." and ","
// climb; there is no 0 (pausing is separate) and index 7 is real time.
inline constexpr std::array<double, 15> TIME_RATE_STEPS = {-1e6, -1e5, -1e4, -1e3, -100, -10, -1, 1,
                                                           10,   100,  1e3,  1e4,  1e5,  1e6,  1e7};

// `double_click` and `pointer` (pixels from the top-left corner of the view)
// matter only for the pick. The panels of the interface and the science tools
// are reached through `sim.ui_layer`.
void handle_command_key(Sim& sim, Command command, bool double_click, std::array<double, 2> pointer);

}  // namespace orvessa
