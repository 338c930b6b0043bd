#pragma once
// The autopilot: trips of 2 to 14 s to any object.
#include "sim/sim.h"

namespace orvessa {

// The per-frame step of a running trip. Not built yet: no trip can start in
// this build, so it has nothing to fly.
void fly_autopilot(Sim& sim, double dt);

}  // namespace orvessa
