/*
 * Covers the steps around a single body record: telling kind words from free text, turning a star
 * record into a body, deriving terrain data from a body, and placing the bodies of a system. Star
 * records hold solar units and body records SI units, so the star tests also pin the conversion.
 */
#include "astro/body.h"

#include <gtest/gtest.h>

#include <cmath>

#include "astro/orbit.h"

namespace orvessa {
namespace {

TEST(BodyKindWord, OnlyTheFiveWholeWords) {
  // The match is on the whole word and its exact case, so a capital, a hyphen or a trailing space
  // is enough to fail.
  for (const char* word : {"comet", "asteroid", "spacecraft", "dwarf planet", "near-Earth asteroid"})
    EXPECT_TRUE(is_body_kind_word(word)) << word;
  for (const char* other : {"Comet", "dwarf-planet", "asteroid ", "", "near-earth asteroid", "planet",
                            "Real exoplanet, discovered 1995 (Radial Velocity); surface imagined"})
    EXPECT_FALSE(is_body_kind_word(other)) << '"' << other << '"';
}

StarRecord star(double radius, StarKind kind) {
  StarRecord s;
  // Mass and luminosity differ from each other and from the radii used below, so values swapped in
  // the conversion would show.
  s.mass = 2.0;
  s.radius = radius;
  s.luminosity = 3.0;
  s.temperature = 6500.0;
  s.kind = kind;
  s.color = {1.0f, 0.9f, 0.8f};
  return s;
}

TEST(StarBody, OrdinaryStarSpinsByItsRadius) {
  const BodyRecord b = star_body(star(1.0, StarKind::MainSequence), "Tau Ceti", {0, 0, 1}, 12.5f);
  EXPECT_EQ(b.name, "Tau Ceti");
  EXPECT_FALSE(b.parent);
  EXPECT_FALSE(b.orbit);
  EXPECT_FALSE(b.iau_rotation);
  EXPECT_EQ(b.motion.kind, MotionKind::Kepler);
  EXPECT_EQ(b.surface, SurfaceKind::Star);
  // The period grows with the square root of the radius, and at one solar radius the factor is 1.
  EXPECT_DOUBLE_EQ(b.rotation_period_s, 2194560.0);  // 25.4 days
  EXPECT_DOUBLE_EQ(b.radius_m, 6.957e8);
  EXPECT_DOUBLE_EQ(b.mass_kg, 2.0 * 1.98847e30);
  EXPECT_DOUBLE_EQ(b.luminosity_w, 3.0 * 3.828e26);
  EXPECT_EQ(b.temperature_k, 6500.0);
  EXPECT_FALSE(b.appearance.ring);
  EXPECT_FALSE(b.appearance.atmosphere);
  EXPECT_FALSE(b.appearance.map_slot);
  EXPECT_EQ(b.appearance.seed, 12.5f);
  for (const Rgb& c : b.appearance.colours) EXPECT_EQ(c, (Rgb{1.0f, 0.9f, 0.8f}));
  EXPECT_EQ(b.appearance.cloud_colour, (Rgb{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(b.pole, (Vec3d{0, 0, 1}));
  EXPECT_TRUE(b.kind_or_note.empty());
  EXPECT_FALSE(b.tidally_locked);
}

TEST(StarBody, TinyStarsSpinAsIfTheyHadATenthOfASolarRadius) {
  const BodyRecord b = star_body(star(0.05, StarKind::WhiteDwarf), "", {0, 1, 0}, 0.0f);
  // A radius of 0.05 is raised to 0.1 before the root is taken: 0.3162 * 25.4 days is about 8
  // days.
  EXPECT_DOUBLE_EQ(b.rotation_period_s, std::sqrt(0.1) * 2194560.0);
}

TEST(StarBody, BlackHoleHasADiscAndNoSpin) {
  const BodyRecord b = star_body(star(2e-5, StarKind::BlackHole), "Cygnus X-1", {0, 1, 0}, 1.0f);
  EXPECT_EQ(b.surface, SurfaceKind::BlackHole);
  // Zero means no spin here, so code that divides by the period has to handle it first.
  EXPECT_EQ(b.rotation_period_s, 0.0);
  ASSERT_TRUE(b.appearance.ring);
  // The disc scales with the hole: 2e-5 solar radii is 13914 m, so it runs from 41742 m to 194796
  // m.
  EXPECT_EQ(b.appearance.ring->inner_radius_m, 3.0 * b.radius_m);
  EXPECT_EQ(b.appearance.ring->outer_radius_m, 14.0 * b.radius_m);
  EXPECT_EQ(b.appearance.ring->opacity, 1.0f);
  EXPECT_EQ(b.appearance.ring->colour, (Rgb{1.0f, 0.9f, 0.8f}));
}

TEST(BodyTerrain, OnlyRockySurfacesWithReliefHaveTerrain) {
  struct Case {
    SurfaceKind surface;
    double relief;
    bool want;
  };
  const Case cases[] = {
      {SurfaceKind::BarrenRock, 100.0, true}, {SurfaceKind::Greenhouse, 1.0, true},
      {SurfaceKind::EarthLike, 0.0, false},   {SurfaceKind::GasGiant, 100.0, false},
      {SurfaceKind::Star, 100.0, false},      {SurfaceKind::BlackHole, 100.0, false},
  };
  for (const auto& c : cases) {
    BodyRecord b;
    b.surface = c.surface;
    b.appearance.relief_m = c.relief;
    b.appearance.seed = 3.5f;
    b.appearance.sea_level = 0.4f;
    b.appearance.craters = 0.9f;
    const BodyTerrain t = body_terrain(b);
    const auto kind = static_cast<uint32_t>(c.surface);
    // The surface number is filled in either way, but seed, sea level and craters go to zero
    // without terrain.
    EXPECT_EQ(t.has_terrain, c.want ? 1u : 0u) << kind;
    EXPECT_EQ(t.surface, kind);
    EXPECT_EQ(t.seed, c.want ? 3.5f : 0.0f) << kind;
    EXPECT_EQ(t.sea_level, c.want ? 0.4f : 0.0f) << kind;
    EXPECT_EQ(t.craters, c.want ? 0.9f : 0.0f) << kind;
  }
}

TEST(StarSystemBodies, ARootAloneSitsAtTheOrigin) {
  const std::vector<BodyRecord> bodies = {star_body(star(1.0, StarKind::MainSequence), "Lonely", {0, 1, 0}, 0.0f)};
  // The star has no orbit, so even a time of 1e9 leaves it in place.
  const auto positions = system_body_positions(bodies, 1e9);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0], (Vec3d{0, 0, 0}));
}

}  // namespace
}  // namespace orvessa
