#pragma once
// Key commands: every discrete command from a key, a HUD button or a click,
// carried out at once between frames.
#include <array>

#include "sim/command.h"
#include "sim/sim.h"

namespace orvessa {

// `double_click` and `pointer` (pixels from the top-left corner) matter only
// for the pick. Not built yet: no command has an effect in this build.
void handle_command_key(Sim& sim, Command command, bool double_click, std::array<double, 2> pointer);

}  // namespace orvessa
