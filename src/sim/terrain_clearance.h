#pragma once
// Keeping the camera above every surface of the active system.
#include "sim/sim.h"

namespace orvessa {

// Pushes the camera out of every body of the active system whose surface it
// has gone below (the pushes of overlapping bodies add up) and removes the
// part of its velocity that points into the surface.
void apply_terrain_clearance(Sim& sim);

}  // namespace orvessa
