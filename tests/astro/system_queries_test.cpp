#include "astro/system_queries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvessa {
namespace {

// A star at the origin and one planet 1e11 m along x, placed at the Sun.
StarSystem two_body_system() {
  StarSystem s;
  s.name = "Test";
  BodyRecord star;
  star.radius_m = 7e8;
  BodyRecord planet;
  planet.parent = 0;
  planet.radius_m = 6.4e6;
  s.bodies = {star, planet};
  s.positions = {{0, 0, 0}, {1e11, 0, 0}};
  s.origin = cell_pos_from_light_years({0.0, 65.0, 26000.0});
  return s;
}

CellPos at(const StarSystem& s, const Vec3d& metres) {
  CellPos p = s.origin;
  add_metres(p, metres);
  return p;
}

TEST(NearestSurfaceDistance, NearestBodySurface) {
  const StarSystem s = two_body_system();
  EXPECT_NEAR(nearest_surface_distance(at(s, {1e11 - 1e7, 0, 0}), &s, nullptr), 3.6e6, 1e-3);
  EXPECT_NEAR(nearest_surface_distance(at(s, {0, 2e9, 0}), &s, nullptr), 1.3e9, 1e-3);
  // Inside a body: 1 m, never zero or negative.
  EXPECT_EQ(nearest_surface_distance(at(s, {1e11 + 10, 0, 0}), &s, nullptr), 1.0);
}

TEST(NearestSurfaceDistance, NearestStarCounts) {
  StarRecord star;
  star.radius = 2.0;
  star.position = {0.0, 65.0, 26004.0};
  const CellPos camera = cell_pos_from_light_years({0.0, 65.0, 26000.0});
  EXPECT_NEAR(nearest_surface_distance(camera, nullptr, &star), 4.0 * LIGHT_YEAR_M - 2.0 * 6.957e8, 1e4);
  // A nearby body wins over a far star.
  const StarSystem s = two_body_system();
  EXPECT_NEAR(nearest_surface_distance(at(s, {1e11 - 1e7, 0, 0}), &s, &star), 3.6e6, 1e-3);
}

TEST(NearestSurfaceDistance, GalacticFallback) {
  // At the Sun (26,000.08 ly from the centre): a twentieth of that, 1300.004 ly.
  const CellPos sun = cell_pos_from_light_years({0.0, 65.0, 26000.0});
  EXPECT_NEAR(nearest_surface_distance(sun, nullptr, nullptr) / LIGHT_YEAR_M, 1300.004, 5e-4);
  EXPECT_NEAR(nearest_surface_distance(CellPos{}, nullptr, nullptr) / LIGHT_YEAR_M, 10.0, 1e-12);
  // A system without bodies counts as none.
  StarSystem empty;
  EXPECT_NEAR(nearest_surface_distance(CellPos{}, &empty, nullptr) / LIGHT_YEAR_M, 10.0, 1e-12);
}

TEST(LineOfSight, OnlyBodiesStrictlyBetweenCameraAndPoint) {
  const StarSystem s = two_body_system();
  const CellPos camera = at(s, {2e11, 1e6, 0});  // beyond the planet, slightly off its axis
  const Vec3d to_sun = {-2e11, -1e6, 0};
  EXPECT_TRUE(is_line_of_sight_blocked(camera, &s, to_sun, std::nullopt));       // the planet is in the way
  EXPECT_FALSE(is_line_of_sight_blocked(camera, &s, to_sun, std::size_t{1}));    // unless it is skipped
  EXPECT_FALSE(is_line_of_sight_blocked(camera, &s, {-5e10, 0, 0}, std::nullopt));  // point before the planet
  EXPECT_FALSE(is_line_of_sight_blocked(camera, &s, {5e10, 0, 0}, std::nullopt));   // looking away: behind
  EXPECT_FALSE(is_line_of_sight_blocked(camera, &s, {-2e11, 5e7, 0}, std::size_t{0}));  // passes beside it to the star
  EXPECT_FALSE(is_line_of_sight_blocked(camera, nullptr, to_sun, std::nullopt));
}

}  // namespace
}  // namespace orvessa
