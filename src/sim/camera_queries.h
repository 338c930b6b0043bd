#pragma once
// The camera's place against the simulation state: its position in
// light-years, how far the nearest surface is (which sets the flight speed),
// and whether a body of the active system hides a point.
#include <cstddef>
#include <optional>

#include "sim/sim.h"

namespace orvessa {

// The camera in galactocentric light-years.
Vec3d camera_position_ly(const Sim& sim);

// The resolved star of `nearest_star` while its index is inside the current
// set; null otherwise.
const StarRecord* nearest_resolved_star(const Sim& sim);

// Metres to the nearest surface of the active system or of the nearest star,
// at least 1 m; a twentieth of the distance from the galactic centre (at
// least 10 ly) when there is neither.
double nearest_surface_distance(const Sim& sim);

// True when a body of the active system other than `skip` lies across the
// segment from the camera to the point `offset` metres away from it.
bool is_line_of_sight_blocked(const Sim& sim, const Vec3d& offset, std::optional<size_t> skip);

}  // namespace orvessa
