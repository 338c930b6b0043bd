#pragma once
// Small planetary systems put in place of the active one: bodies at fixed
// places (metres from the origin), the camera at a chosen place.
#include <string>
#include <utility>
#include <vector>

#include "astro/body.h"
#include "sim/sim.h"

namespace orvessa::test {

inline constexpr double SUN_LUMINOSITY_W = 3.828e26;

// A body of `kind` and `radius` circling body `parent` (none for the root).
inline BodyRecord test_body(std::string name, SurfaceKind kind, double radius, std::optional<uint64_t> parent = 0) {
  BodyRecord b;
  b.name = std::move(name);
  b.surface = kind;
  b.radius_m = radius;
  b.parent = parent;
  if (!parent) {
    b.luminosity_w = SUN_LUMINOSITY_W;
    b.temperature_k = 5772.0;
    b.appearance.colours = {Rgb{1.0f, 0.9f, 0.8f}, Rgb{1.0f, 0.9f, 0.8f}, Rgb{1.0f, 0.9f, 0.8f}};
  }
  return b;
}

inline BodyRecord test_root(double radius = 6.957e8) { return test_body("Root", SurfaceKind::Star, radius, std::nullopt); }

// The system "Test" of builtin star 9 with `bodies` at `positions`, its terrain
// entries, and the camera `camera` metres from its origin.
inline void put_system(Sim& sim, std::vector<BodyRecord> bodies, std::vector<Vec3d> positions, const Vec3d& camera) {
  StarSystem s;
  s.name = "Test";
  s.host = ObjectId::builtin(9);
  s.origin = cell_pos_from_light_years({10.0, 0.0, 100.0});
  for (const BodyRecord& b : bodies) s.terrain.push_back(body_terrain(b));
  s.bodies = std::move(bodies);
  s.positions = std::move(positions);
  sim.camera = s.origin;
  add_metres(sim.camera, camera);
  sim.system = std::move(s);
}

// The camera relative to the active system's origin, metres.
inline Vec3d camera_in_system(const Sim& sim) { return position_delta(sim.camera, sim.system->origin); }

}  // namespace orvessa::test
