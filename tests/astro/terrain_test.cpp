#include "astro/terrain.h"

#include <gtest/gtest.h>

#include <cmath>

#include "astro/terrain_constants.h"

namespace orvessa {
namespace {

BodyTerrain terrain_of(SurfaceKind kind, float seed, float sea_level = 0.0f, float craters = 0.0f) {
  return BodyTerrain{1, static_cast<uint32_t>(kind), seed, sea_level, craters};
}

// Directions spread over the sphere.
std::vector<Vec3f> directions(int count) {
  std::vector<Vec3f> out;
  for (int i = 0; i < count; ++i) {
    const float z = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
    const float a = 2.399963f * static_cast<float>(i), s = std::sqrt(1.0f - z * z);
    out.push_back({s * std::cos(a), z, s * std::sin(a)});
  }
  return out;
}

// How the kinds, seas, craters and the clamp shape the height of the same
// rock: lava plains are 0.6 of it, liquid seas fill it up to (2 sl - 1) x 0.8
// on the kinds with seas only, craters change it, nothing leaves -1.2..1.2.
TEST(Terrain, KindsSeasCratersAndTheClamp) {
  int seas = 0, cratered = 0;
  for (const Vec3f& u : directions(500)) {
    const float rock = terrain_height(terrain_of(SurfaceKind::BarrenRock, 7.5f), u, 11);
    ASSERT_LE(std::fabs(rock), terrain::HEIGHT_LIMIT);
    if (std::fabs(rock) < 1.2f) {
      EXPECT_FLOAT_EQ(terrain_height(terrain_of(SurfaceKind::Lava, 7.5f), u, 11), 0.6f * rock);
    }
    const float sea = (2.0f * 0.7f - 1.0f) * 0.8f;
    EXPECT_EQ(terrain_height(terrain_of(SurfaceKind::EarthLike, 7.5f, 0.7f), u, 11), std::max(rock, sea));
    EXPECT_EQ(terrain_height(terrain_of(SurfaceKind::Habitable, 7.5f, 0.7f), u, 11), std::max(rock, sea));
    EXPECT_EQ(terrain_height(terrain_of(SurfaceKind::Desert, 7.5f, 0.7f), u, 11), rock) << "no liquid seas";
    seas += rock < sea;
    const float craters = terrain_height(terrain_of(SurfaceKind::BarrenRock, 7.5f, 0.0f, 1.0f), u, 11);
    cratered += craters != rock;
    EXPECT_LE(std::fabs(terrain_height(terrain_of(SurfaceKind::BarrenRock, 7.5f, 0.0f, 40.0f), u, 11)), 1.2f);
  }
  EXPECT_GT(seas, 50) << "some of the rock lies below the sea";
  EXPECT_GT(cratered, 100) << "craters mark much of the surface";
  // Another seed is another world.
  const Vec3f u = {0.6f, 0.0f, 0.8f};
  EXPECT_NE(terrain_height(terrain_of(SurfaceKind::BarrenRock, 7.5f), u, 11),
            terrain_height(terrain_of(SurfaceKind::BarrenRock, 8.5f), u, 11));
}

}  // namespace
}  // namespace orvessa
