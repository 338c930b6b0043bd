#include "sim/commands.h"

namespace orvessa {

// The commands arrive with the autopilot, picking and bookmarks; until then a
// command changes nothing.
void handle_command_key(Sim& /*sim*/, Command /*command*/, bool /*double_click*/, std::array<double, 2> /*pointer*/) {}

}  // namespace orvessa
