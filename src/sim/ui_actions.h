#pragma once
// What the interface's actions do to the simulation.
#include <span>

#include "sim/sim.h"

namespace orvessa {

// Applies the actions in order. Not built yet: the Esc menu's actions are
// dropped, so its buttons do nothing and a changed setting is saved only
// when the window closes.
void apply_ui_actions(Sim& sim, std::span<const UiAction> actions);

}  // namespace orvessa
