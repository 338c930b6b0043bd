#include "sim/terrain_clearance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "astro/orbit.h"
#include "astro/terrain.h"
#include "astro/terrain_constants.h"
#include "sim_fixture.h"
#include "test_system.h"

namespace orvessa {
namespace {

using test::camera_in_system;
using test::put_system;
using test::test_body;

// Where a body with no relief lets the camera rest: its shell by kind.
TEST(TerrainClearance, SmoothBodiesPushTheCameraToTheirShell) {
  struct Case {
    const char* what;
    SurfaceKind kind;
    double radius;
    double start;  // camera distance from the centre
    double rest;   // where it ends
  };
  const Case cases[] = {
      {"a smooth moon, 1 m above", SurfaceKind::BarrenRock, 1.7374e6, 1.7374e6 + 1.0, 1.7374e6 + 2.0},
      {"a smooth moon, 3 m above: left alone", SurfaceKind::BarrenRock, 1.7374e6, 1.7374e6 + 3.0, 1.7374e6 + 3.0},
      {"inside Jupiter", SurfaceKind::GasGiant, 6.9911e7, 6.9911e7 + 1000.0, 6.9911e7 + 5000.0},
      {"deep inside an ice giant", SurfaceKind::IceGiant, 2.5e7, 1e7, 2.5e7 + 5000.0},
      {"inside a star", SurfaceKind::Star, 6.957e8, 6.957e8, 1.02 * 6.957e8},
      {"inside a black hole's shell", SurfaceKind::BlackHole, 62e3, 62e3, 1.05 * 62e3},
      {"far outside a planet", SurfaceKind::EarthLike, 6.4e6, 2e7, 2e7},
  };
  for (const Case& c : cases) {
    test::SimFixture f;
    const Vec3d centre = {1e11, 0.0, 0.0};
    const Vec3d dir = {0.6, 0.0, -0.8};
    put_system(f.sim, {test::test_root(), test_body("B", c.kind, c.radius)}, {{}, centre}, vadd(centre, vscale(dir, c.start)));
    apply_terrain_clearance(f.sim);
    const Vec3d v = vsub(camera_in_system(f.sim), centre);
    EXPECT_NEAR(vlength(v), c.rest, 1e-3) << c.what;
    EXPECT_NEAR(vdot(vnormalise_or_zero(v), dir), 1.0, 1e-12) << c.what << ": pushed straight out";
  }
}

// Flying straight down onto the ground keeps the sideways motion; climbing
// away keeps all of it.
TEST(TerrainClearance, OnlyTheDownwardVelocityIsRemoved) {
  test::SimFixture f;
  const double r = 1.7374e6;
  const Vec3d centre = {1e11, 0.0, 0.0};
  const auto place = [&] {
    put_system(f.sim, {test::test_root(), test_body("Moon", SurfaceKind::BarrenRock, r)}, {{}, centre},
               vadd(centre, {0.0, r + 1.0, 0.0}));
  };
  place();
  f.sim.velocity = {120.0, -50.0, 7.0};
  apply_terrain_clearance(f.sim);
  EXPECT_NEAR(camera_in_system(f.sim)[1], r + 2.0, 1e-6);
  EXPECT_EQ(f.sim.velocity, (Vec3d{120.0, 0.0, 7.0}));

  place();
  f.sim.velocity = {120.0, 50.0, 7.0};
  apply_terrain_clearance(f.sim);
  EXPECT_EQ(f.sim.velocity, (Vec3d{120.0, 50.0, 7.0}));
}

TEST(TerrainClearance, OverlappingBodiesAddTheirPushes) {
  test::SimFixture f;
  // Two pebbles of 1 km, 1 km apart; the camera 100 m above the middle of the pair.
  put_system(f.sim,
             {test::test_root(), test_body("A", SurfaceKind::BarrenRock, 1000.0), test_body("B", SurfaceKind::BarrenRock, 1000.0)},
             {{}, {1e11 - 500.0, 0.0, 0.0}, {1e11 + 500.0, 0.0, 0.0}}, {1e11, 100.0, 0.0});
  apply_terrain_clearance(f.sim);
  const double d = std::sqrt(500.0 * 500.0 + 100.0 * 100.0);
  const Vec3d moved = vsub(camera_in_system(f.sim), {1e11, 100.0, 0.0});
  EXPECT_NEAR(moved[0], 0.0, 1e-6);
  EXPECT_NEAR(moved[1], 2.0 * (100.0 / d) * (1002.0 - d), 1e-6);
}

// On a body with relief the camera rests 2 m above the drawn terrain; on a
// world with seas at level 0.5 the sea is the lowest surface, at height 0.
TEST(TerrainClearance, ReliefAndSeas) {
  test::SimFixture f;
  const double r = 6.371e6, relief = 8000.0;
  BodyRecord earth = test_body("Earthlike", SurfaceKind::EarthLike, r);
  earth.appearance.relief_m = relief;
  earth.appearance.seed = 3.0f;
  earth.appearance.sea_level = 0.5f;
  earth.pole = vnormalise_or_zero({0.2, 1.0, 0.1});
  earth.rotation_period_s = 86164.0;
  const Vec3d centre = {1.5e11, 0.0, 0.0};
  f.sim.time = 5000.0;
  const BodyAxes axes = body_orientation(earth, f.sim.time);
  BodyTerrain dry = body_terrain(earth);
  ASSERT_TRUE(dry.has_terrain);
  dry.sea_level = 0.0f;
  auto raw_height = [&](const Vec3d& n) {
    const Vec3f u = {static_cast<float>(vdot(axes.zero_longitude, n)), static_cast<float>(vdot(axes.pole, n)),
                     static_cast<float>(vdot(axes.third, n))};
    return terrain_height(dry, u, terrain::CLEARANCE_OCTAVES);
  };
  // A spot of sea floor and a spot of high land.
  std::optional<Vec3d> sea, land;
  for (int i = 0; i < 2000 && !(sea && land); ++i) {
    const double z = 1.0 - 2.0 * (i + 0.5) / 2000.0, a = 2.399963 * i;
    const Vec3d n = {std::sqrt(1.0 - z * z) * std::cos(a), z, std::sqrt(1.0 - z * z) * std::sin(a)};
    const float h = raw_height(n);
    if (h < -0.1f && !sea) sea = n;
    if (h > 0.2f && !land) land = n;
  }
  ASSERT_TRUE(sea && land);

  put_system(f.sim, {test::test_root(), earth}, {{}, centre}, vadd(centre, vscale(*sea, r - 300.0)));
  apply_terrain_clearance(f.sim);
  EXPECT_NEAR(vlength(vsub(camera_in_system(f.sim), centre)), r + 2.0, 1e-4) << "2 m above the water";

  put_system(f.sim, {test::test_root(), earth}, {{}, centre}, vadd(centre, vscale(*land, r)));
  apply_terrain_clearance(f.sim);
  EXPECT_NEAR(vlength(vsub(camera_in_system(f.sim), centre)), raw_height(*land) * relief + r + 2.0, 1e-4)
      << "2 m above the mountains";
}

}  // namespace
}  // namespace orvessa
