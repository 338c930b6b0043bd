/*
 * Pins the terrain height recipe in two ways: its constants are compared with values written out
 * here, and its results are compared with each other. The second test takes the bare rock height
 * in 500 directions as a baseline, then changes the kind, sea level or crater strength under the
 * same seed. Counters make sure that seas and craters really showed up among the samples.
 */
#include "astro/terrain.h"

#include <gtest/gtest.h>

#include <cmath>

#include "astro/noise_constants.h"
#include "astro/terrain_constants.h"

namespace orvessa {
namespace {

// Sea level and craters default to 0, so two calls with the same seed differ just in the arguments
// they spell out.
BodyTerrain terrain_of(SurfaceKind kind, float seed, float sea_level = 0.0f, float craters = 0.0f) {
  return BodyTerrain{1, static_cast<uint32_t>(kind), seed, sea_level, craters};
}

// Directions spread over the sphere.
std::vector<Vec3f> directions(int count) {
  std::vector<Vec3f> out;
  for (int i = 0; i < count; ++i) {
    // Heights are the midpoints of equal bands, which cover equal areas of a sphere. With 500
    // points they run from 0.998 down to -0.998 and never reach a pole, so the square root below
    // stays above zero.
    const float z = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
    const float a = 2.399963f * static_cast<float>(i), s = std::sqrt(1.0f - z * z);
    out.push_back({s * std::cos(a), z, s * std::sin(a)});
  }
  return out;
}

// The constants of the height recipe as the terrain is specified, written
// out here once (the shader's copies are compared with these same ones).
TEST(Terrain, ConstantsOfTheHeightRecipe) {
  using namespace terrain;
  // Both sides are widened to double and compared exactly, so a constant must have the very value
  // of the float literal beside it; a double 0.1731 would not equal 0.1731f.
  const std::pair<const char*, std::pair<double, double>> values[] = {
      {"seed fraction 1", {SEED_F1, 0.1731f}},  {"seed scale 1", {SEED_S1, 97.0f}},
      {"seed fraction 2", {SEED_F2, 0.2713f}},  {"seed scale 2", {SEED_S2, 89.0f}},
      {"seed fraction 3", {SEED_F3, 0.3917f}},  {"seed scale 3", {SEED_S3, 83.0f}},
      {"continent scale", {CONT_SCALE, 1.4f}},  {"continent octaves", {CONT_OCTAVES, 5}},
      {"continent weight", {CONT_WEIGHT, 1.25f}}, {"land low", {LAND_LOW, -0.15f}},
      {"land high", {LAND_HIGH, 0.35f}},        {"ridge scale", {RIDGE_SCALE, 4.0f}},
      {"ridge base", {RIDGE_BASE, 0.35f}},      {"ridge weight", {RIDGE_WEIGHT, 0.9f}},
      {"sea-floor ridges", {SEA_FLOOR_RIDGES, 0.25f}}, {"crater scale 1", {CRATER_SCALE_1, 6.0f}},
      {"crater scale 2", {CRATER_SCALE_2, 23.0f}}, {"crater weight 1", {CRATER_WEIGHT_1, 0.9f}},
      {"crater weight 2", {CRATER_WEIGHT_2, 0.35f}}, {"crater shift 1", {CRATER_SHIFT_1, 0.01f}},
      {"crater shift 2", {CRATER_SHIFT_2, 0.02f}}, {"lava flattening", {LAVA_FLATTEN, 0.6f}},
      {"height limit", {HEIGHT_LIMIT, 1.2f}},   {"sea range", {SEA_RANGE, 0.8f}},
      {"clearance octaves", {CLEARANCE_OCTAVES, 11}},
      {"fbm lacunarity", {noise::FBM_LACUNARITY, 2.03f}}, {"fbm shift x", {noise::FBM_SHIFT[0], 17.1f}},
      {"fbm shift y", {noise::FBM_SHIFT[1], -3.7f}}, {"fbm shift z", {noise::FBM_SHIFT[2], 9.2f}},
      {"ridged lacunarity", {noise::RIDGED_LACUNARITY, 2.11f}},
      {"ridged shift x", {noise::RIDGED_SHIFT[0], -7.3f}}, {"ridged shift y", {noise::RIDGED_SHIFT[1], 4.1f}},
      {"ridged shift z", {noise::RIDGED_SHIFT[2], 2.9f}}, {"ridged weight gain", {noise::RIDGED_WEIGHT_GAIN, 1.6f}},
  };
  for (const auto& [name, pair] : values) EXPECT_EQ(pair.first, pair.second) << name;
}

// How the kinds, seas, craters and the clamp shape the height of the same
// rock: lava plains are 0.6 of it, liquid seas fill it up to (2 sl - 1) x 0.8
// on the kinds with seas only, craters change it, nothing leaves -1.2..1.2.
TEST(Terrain, KindsSeasCratersAndTheClamp) {
  int seas = 0, cratered = 0;
  for (const Vec3f& u : directions(500)) {
    const float rock = terrain_height(terrain_of(SurfaceKind::BarrenRock, 7.5f), u, 11);
    ASSERT_LE(std::fabs(rock), terrain::HEIGHT_LIMIT);
    // A height cut off at the limit no longer tells how high the rock was, so the ratio is checked
    // just below it: raw rock of 1.5 would read 1.2, and 0.6 x 1.2 = 0.72 is not 0.6 x 1.5 = 0.9.
    if (std::fabs(rock) < 1.2f) {
      EXPECT_FLOAT_EQ(terrain_height(terrain_of(SurfaceKind::Lava, 7.5f), u, 11), 0.6f * rock);
    }
    // Sea level 0.7 gives (1.4 - 1) x 0.8 = 0.32, so rock below 0.32 is replaced by the sea and
    // higher rock stays as it is.
    const float sea = (2.0f * 0.7f - 1.0f) * 0.8f;
    EXPECT_EQ(terrain_height(terrain_of(SurfaceKind::EarthLike, 7.5f, 0.7f), u, 11), std::max(rock, sea));
    EXPECT_EQ(terrain_height(terrain_of(SurfaceKind::Habitable, 7.5f, 0.7f), u, 11), std::max(rock, sea));
    EXPECT_EQ(terrain_height(terrain_of(SurfaceKind::Desert, 7.5f, 0.7f), u, 11), rock) << "no liquid seas";
    seas += rock < sea;
    const float craters = terrain_height(terrain_of(SurfaceKind::BarrenRock, 7.5f, 0.0f, 1.0f), u, 11);
    // Counted rather than required in each direction, since a crater need not touch every point.
    cratered += craters != rock;
    EXPECT_LE(std::fabs(terrain_height(terrain_of(SurfaceKind::BarrenRock, 7.5f, 0.0f, 40.0f), u, 11)), 1.2f);
  }
  // Without these two counts the checks in the loop could pass on samples where no sea or crater
  // ever changed the height.
  EXPECT_GT(seas, 50) << "some of the rock lies below the sea";
  EXPECT_GT(cratered, 100) << "craters mark much of the surface";
  // Another seed is another world.
  const Vec3f u = {0.6f, 0.0f, 0.8f};
  EXPECT_NE(terrain_height(terrain_of(SurfaceKind::BarrenRock, 7.5f), u, 11),
            terrain_height(terrain_of(SurfaceKind::BarrenRock, 8.5f), u, 11));
}

}  // namespace
}  // namespace orvessa
