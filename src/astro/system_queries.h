#pragma once
// Geometric queries of the camera against the active system and the nearest
// star. The simulation state passes in its camera, its active system (null
// when none) and its nearest resolved star (null when none).
#include <optional>

#include "astro/body.h"

namespace orvessa {

// The smallest camera-to-surface distance in metres: over the bodies of the
// system and the nearest star, each at least 1 m; without either, a twentieth
// of the camera's distance from the galactic centre, at least 10 ly. It sets
// the flight speed.
double nearest_surface_distance(const CellPos& camera, const StarSystem* system, const StarRecord* nearest_star);

// True when a body of the system, other than `skip`, lies across the segment
// from the camera to the point `offset` metres away from it.
bool is_line_of_sight_blocked(const CellPos& camera, const StarSystem* system, const Vec3d& offset,
                              std::optional<size_t> skip);

}  // namespace orvessa
