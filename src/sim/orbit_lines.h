#pragma once
// The orbit lines of the active system.
#include "sim/sim.h"

namespace orvessa {

// Appends this frame's orbit paths to `line_vertices`: a closed polyline of
// 2 N vertices (a line list) for each orbit worth drawing, faded when small on
// screen, near its own body or away from the body the camera has approached,
// and highlighted for the selected or followed body. A segment that crosses
// the plane of the camera ends in front of it, just off the image (the view's
// field `fov` and `viewport`): drivers drop a line with an end behind the
// camera, and this one still runs to the image's edge.
void build_orbit_lines(Sim& sim);

}  // namespace orvessa
