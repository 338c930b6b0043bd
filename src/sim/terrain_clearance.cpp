#include "sim/terrain_clearance.h"

#include "astro/orbit.h"
#include "astro/terrain.h"
#include "astro/terrain_constants.h"

namespace orvessa {

namespace {

// Margins above the surface, metres.
constexpr double GROUND_MARGIN_M = 2.0;
constexpr double GIANT_MARGIN_M = 5000.0;  // gas and ice giants have no ground: a shell above the clouds
// Stars and black holes keep the camera out of their glare and horizon.
constexpr double STAR_SHELL = 1.02;
constexpr double HORIZON_SHELL = 1.05;

// Where a body's surface lies along the unit direction `n` (galactic axes)
// from its centre, metres from the centre.
double surface_radius(const BodyRecord& body, const BodyTerrain& terrain, const Vec3d& n, double time) {
  const double radius = body.radius_m;
  if (terrain.has_terrain) {
    const BodyAxes axes = body_orientation(body, time);
    const Vec3f u = {static_cast<float>(vdot(axes.zero_longitude, n)), static_cast<float>(vdot(axes.pole, n)),
                     static_cast<float>(vdot(axes.third, n))};
    const float height = terrain_height(terrain, u, terrain::CLEARANCE_OCTAVES);
    return height * body.appearance.relief_m + radius + GROUND_MARGIN_M;
  }
  switch (body.surface) {
    case SurfaceKind::GasGiant:
    case SurfaceKind::IceGiant: return radius + GIANT_MARGIN_M;
    case SurfaceKind::Star: return STAR_SHELL * radius;
    case SurfaceKind::BlackHole: return HORIZON_SHELL * radius;
    default: return radius + GROUND_MARGIN_M;
  }
}

}  // namespace

void apply_terrain_clearance(Sim& sim) {
  if (!sim.system) return;
  const StarSystem& system = *sim.system;
  const Vec3d camera = position_delta(sim.camera, system.origin);
  Vec3d correction{};
  const size_t count = std::min(system.bodies.size(), system.positions.size());
  for (size_t i = 0; i < count; ++i) {
    const BodyRecord& body = system.bodies[i];
    const Vec3d v = vsub(camera, system.positions[i]);
    const double dist = vlength(v);
    if (!(dist <= 2.0 * body.appearance.relief_m + 1.2 * body.radius_m + 10000.0)) continue;
    const Vec3d n = vscale(v, 1.0 / std::max(dist, 1e-9));
    const BodyTerrain terrain = i < system.terrain.size() ? system.terrain[i] : BodyTerrain{};
    const double surface = surface_radius(body, terrain, n, sim.time);
    if (dist < surface) correction = vadd(correction, vscale(n, surface - dist));
  }
  if (correction == Vec3d{}) return;
  add_metres(sim.camera, correction);
  const Vec3d m = vscale(correction, 1.0 / vlength(correction));
  const double into = vdot(sim.velocity, m);
  if (into < 0.0) sim.velocity = vsub(sim.velocity, vscale(m, into));
}

}  // namespace orvessa
