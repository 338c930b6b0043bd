#pragma once
// The orbit lines of the active system.
#include "sim/sim.h"

namespace orvessa {

// Appends this frame's line vertices to the emptied `line_vertices`. Not
// built yet: no orbit is drawn in this build.
void build_orbit_lines(Sim& sim);

}  // namespace orvessa
