/*
 * Answers questions about the camera by passing its position, the active system and the nearest
 * star to overloads that take them as plain arguments, with a null pointer for an absent system or
 * star.
 */
#include "sim/camera_queries.h"

#include "astro/system_queries.h"

namespace orvessa {

Vec3d camera_position_ly(const Sim& sim) { return cell_pos_to_light_years(sim.camera); }

const StarRecord* nearest_resolved_star(const Sim& sim) {
  // The stored index can outlast the set it was taken from, so it is checked against the current
  // size.
  if (!sim.nearest_star || !sim.resolved_stars || sim.nearest_star->index >= sim.resolved_stars->size())
    return nullptr;
  return &(*sim.resolved_stars)[sim.nearest_star->index];
}

double nearest_surface_distance(const Sim& sim) {
  return nearest_surface_distance(sim.camera, sim.system ? &*sim.system : nullptr, nearest_resolved_star(sim));
}

bool is_line_of_sight_blocked(const Sim& sim, const Vec3d& offset, std::optional<size_t> skip) {
  return is_line_of_sight_blocked(sim.camera, sim.system ? &*sim.system : nullptr, offset, skip);
}

}  // namespace orvessa
