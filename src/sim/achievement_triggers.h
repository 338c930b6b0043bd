#pragma once
// The events of the simulation that unlock achievements.
#include "sim/sim.h"

namespace orvessa {

// Every 30th frame: the camera beyond the galaxy. Not built yet: unlocks nothing.
void check_leaving_galaxy(Sim& sim);

}  // namespace orvessa
