#pragma once
// The body records of the active system for the body shader, farthest first.
#include "sim/sim.h"

namespace orvessa {

// Appends this frame's records to the emptied `body_draws`. Not built yet:
// no body is drawn in this build.
void build_body_draws(Sim& sim);

}  // namespace orvessa
