#pragma once
// What the interface's actions do to the simulation.
#include <span>

#include "sim/sim.h"

namespace orvessa {

// Applies the actions in order, each seeing what the earlier ones changed.
// An action naming a bookmark or a tour past the end of its list changes
// nothing (going to a bookmark still closes the menu); a code this version
// does not know is skipped.
void apply_ui_actions(Sim& sim, std::span<const UiAction> actions);

}  // namespace orvessa
