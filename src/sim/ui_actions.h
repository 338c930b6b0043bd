#pragma once
// What the interface's actions do to the simulation.
#include <span>

#include "sim/sim.h"

namespace orvessa {

// Applies the actions in order. Not built yet: the interface returns no
// actions in this build.
void apply_ui_actions(Sim& sim, std::span<const UiAction> actions);

}  // namespace orvessa
