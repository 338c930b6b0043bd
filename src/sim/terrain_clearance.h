#pragma once
// Keeping the camera above every surface of the active system.
#include "sim/sim.h"

namespace orvessa {

// Pushes the camera out of any body it has entered. Not built yet: the camera
// is not held above surfaces in this build.
void apply_terrain_clearance(Sim& sim);

}  // namespace orvessa
