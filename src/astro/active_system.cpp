/*
 * Turns a star record into an active system by taking over the builder's lists and deriving
 * positions and terrain that share the body index.
 */
#include "astro/active_system.h"

#include "astro/exoplanet_system.h"

namespace orvessa {

StarSystem instantiate_system(const StarRecord& star) {
  BuiltSystem built = build_exoplanet_system(star);
  StarSystem system;
  system.name = std::move(built.name);
  system.bodies = std::move(built.bodies);
  // Sized from the moved-to list, since `built.bodies` has already given up its contents.
  system.positions.assign(system.bodies.size(), Vec3d{});
  system.terrain.reserve(system.bodies.size());
  for (const BodyRecord& body : system.bodies) system.terrain.push_back(body_terrain(body));
  system.host = star.id;
  system.origin = cell_pos_from_light_years(star.position);
  system.catalogue_bodies = std::move(built.catalogue_bodies);
  return system;
}

}  // namespace orvessa
