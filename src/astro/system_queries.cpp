/*
 * Answers how near the closest surface is and whether a body hides a point, each by one pass over
 * the system's bodies. Both express the camera in metres from the system origin, the frame of the
 * body positions. Nothing is kept between calls.
 */
#include "astro/system_queries.h"

#include <algorithm>
#include <limits>

#include "astro/physical_constants.h"

namespace orvessa {

double nearest_surface_distance(const CellPos& camera, const StarSystem* system, const StarRecord* nearest_star) {
  constexpr double NONE = std::numeric_limits<double>::max();
  double d = NONE;
  auto take = [&](double surface) {
    // The argument order matters: std::max returns its first argument when the comparison fails,
    // so a NaN reaches the test below instead of turning into 1.
    surface = std::max(surface, 1.0);  // inside a body still counts as 1 m away
    if (surface < d) d = surface;      // a NaN is ignored
  };
  if (system && !system->bodies.empty()) {
    const Vec3d c = position_delta(camera, system->origin);
    const size_t n = std::min(system->bodies.size(), system->positions.size());
    for (size_t i = 0; i < n; ++i) take(vlength(vsub(system->positions[i], c)) - system->bodies[i].radius_m);
  }
  if (nearest_star) {
    const CellPos star = cell_pos_from_light_years(nearest_star->position);
    take(vlength(position_delta(star, camera)) - nearest_star->radius * SOLAR_RADIUS_M);
  }
  // At 26000 ly from the centre this gives 1300 ly; within 200 ly the 10 ly floor takes over.
  if (d == NONE) d = std::max(0.05 * vlength(cell_pos_to_light_years(camera)), 10.0) * LIGHT_YEAR_M;
  return d;
}

bool is_line_of_sight_blocked(const CellPos& camera, const StarSystem* system, const Vec3d& o,
                              std::optional<size_t> skip) {
  if (!system || system->bodies.empty()) return false;
  const Vec3d c = position_delta(camera, system->origin);
  const double length = vlength(o);
  const Vec3d dir = vscale(o, 1.0 / std::max(length, 1e-9));
  const size_t n = std::min(system->bodies.size(), system->positions.size());
  for (size_t i = 0; i < n; ++i) {
    if (skip && *skip == i) continue;
    const Vec3d q = vsub(system->positions[i], c);
    const double t = vdot(q, dir);
    // Only bodies whose centre projects strictly between the camera and the point.
    if (!(t > 0.0 && t < length)) continue;
    const double r = system->bodies[i].radius_m;
    // The squared distance of the centre from the sight line, by Pythagoras: |q| = 5 and t = 4
    // leave 9, so a radius of 3 just grazes and does not block.
    if (vlength_sq(q) - t * t < r * r) return true;
  }
  return false;
}

}  // namespace orvessa
