#include "astro/noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "astro/noise_constants.h"

namespace orvessa {
namespace {

// Hash words worked out independently of this code (wrapping u32 arithmetic
// in an arbitrary-precision language) from the published definition.
TEST(Noise, Pcg3dWords) {
  struct Case {
    Hash3 in, out;
  };
  const Case cases[] = {
      {{0u, 0u, 0u}, {0x9bafd7c6u, 0xa8e88a6bu, 0x3f15482cu}},
      {{1u, 0xfffffffeu, 3u}, {0x846d14a4u, 0xc98a0ac6u, 0xa1ad79e1u}},
      {{0xffffffffu, 0xffffffffu, 0xffffffffu}, {0xa5f48f40u, 0xa4533e83u, 0x515b8a62u}},
      {{0x7fffffffu, 0x80000000u, 12345u}, {0x63085acbu, 0x95853bd5u, 0x730b6099u}},
  };
  for (const auto& c : cases) EXPECT_EQ(pcg3d(c.in), c.out) << c.in[0] << " " << c.in[1] << " " << c.in[2];
}

TEST(Noise, Hash31iIsTheWordsTimesTwoToTheMinus32) {
  const Vec3f h = hash31i({1, -2, 3});
  EXPECT_EQ(h[0], static_cast<float>(0x846d14a4u) * 0x1.0p-32f);
  EXPECT_EQ(h[1], static_cast<float>(0xc98a0ac6u) * 0x1.0p-32f);
  EXPECT_EQ(h[2], static_cast<float>(0xa1ad79e1u) * 0x1.0p-32f);
  // The largest word rounds to 2^32 as a float: the range is [0, 1].
  EXPECT_EQ(static_cast<float>(0xffffffffu) * noise::HASH_TO_UNIT, 1.0f);
}

TEST(Noise, LatticeCellsFloorAndSaturate) {
  struct Case {
    float x;
    int32_t want;
  };
  const Case cases[] = {
      {0.0f, 0},           {0.999f, 0},         {-0.5f, -1},          {-1.0f, -1},
      {-1.0001f, -2},      {3e9f, INT32_MAX},   {-3e9f, INT32_MIN},   {-2147483648.0f, INT32_MIN},
      {std::numeric_limits<float>::infinity(), INT32_MAX},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(lattice_cell(c.x), c.want) << c.x;
}

TEST(GradientNoise, ZeroAtEveryLatticePoint) {
  for (float x : {-3.0f, 0.0f, 1.0f, 17.0f, -1000.0f})
    for (float y : {-1.0f, 0.0f, 5.0f})
      for (float z : {-8.0f, 0.0f, 2.0f, 1e6f}) EXPECT_EQ(gradient_noise3({x, y, z}), 0.0f) << x << "," << y << "," << z;
}

TEST(GradientNoise, ContinuousWithSmoothDerivativesAcrossCellBorders) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> pos(-20.0f, 20.0f);
  const float e = 1.0f / 1024.0f;  // exact steps either side of the border
  for (int i = 0; i < 200; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      Vec3f p = {pos(rng), pos(rng), pos(rng)};
      p[axis] = std::floor(p[axis]);
      auto at = [&](float d) {
        Vec3f q = p;
        q[axis] += d;
        return gradient_noise3(q);
      };
      EXPECT_NEAR(at(-e), at(e), 0.01f);
      // First derivative from either side.
      const float left = (at(0.0f) - at(-e)) / e;
      const float right = (at(e) - at(0.0f)) / e;
      EXPECT_NEAR(left, right, 0.05f) << "axis " << axis;
    }
  }
}

TEST(GradientNoise, StaysRoughlyInUnitRange) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> pos(-100.0f, 100.0f);
  float lo = 0.0f, hi = 0.0f;
  for (int i = 0; i < 20000; ++i) {
    const float v = gradient_noise3({pos(rng), pos(rng), pos(rng)});
    ASSERT_TRUE(std::isfinite(v));
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GT(lo, -1.6f);
  EXPECT_LT(hi, 1.6f);
  EXPECT_LT(lo, -0.5f);  // not flat
  EXPECT_GT(hi, 0.5f);
}

// A crater far enough from all its neighbours' craters that a point near it
// sees only its own shape.
bool isolated_crater(const Cell3& c, Vec3f& centre, float& rad) {
  const Vec3f r = hash31i(c);
  if (r[0] > noise::CRATER_PRESENCE) return false;
  centre = {static_cast<float>(c[0]) + r[0], static_cast<float>(c[1]) + r[1], static_cast<float>(c[2]) + r[2]};
  rad = 0.18f + 0.32f * r[1] * r[1];
  for (int z = -2; z <= 2; ++z)
    for (int y = -2; y <= 2; ++y)
      for (int x = -2; x <= 2; ++x) {
        if (x == 0 && y == 0 && z == 0) continue;
        const Vec3f n = hash31i({c[0] + x, c[1] + y, c[2] + z});
        if (n[0] > noise::CRATER_PRESENCE) continue;
        const float nr = 0.18f + 0.32f * n[1] * n[1];
        const float dx = centre[0] - (c[0] + x + n[0]), dy = centre[1] - (c[1] + y + n[1]),
                    dz = centre[2] - (c[2] + z + n[2]);
        // Keep 1.6 neighbour radii clear of the points this test samples.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < 1.6f * nr + rad * 1.01f) return false;
      }
  return true;
}

TEST(CraterField, ShapeAtTheCentreAndTheRim) {
  int found = 0;
  for (int32_t i = -200; i < 200 && found < 5; ++i) {
    const Cell3 c = {i, 3 * i + 1, -i};
    Vec3f centre;
    float rad = 0.0f;
    if (!isolated_crater(c, centre, rad)) continue;
    // The rim point must stay in the crater's own cell for the 27-cell search.
    const Vec3f rim = {centre[0], centre[1], centre[2] + rad};
    if (lattice_cell(rim[2]) != c[2]) continue;
    ++found;
    const float scale = 1.0f;
    EXPECT_NEAR(cellular_noise3(centre, scale), rad * (0.35f * std::exp(-18.0f) - 0.6f), 1e-5f) << "cell " << i;
    EXPECT_NEAR(cellular_noise3(rim, scale), 0.35f * rad, 1e-4f) << "cell " << i;
  }
  EXPECT_GE(found, 3);
}

TEST(CraterField, ScalesDifferAndStayInRange) {
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> pos(-1.0f, 1.0f);
  int different = 0;
  // About half the points lie outside every crater at both scales (0 twice).
  for (int i = 0; i < 2000; ++i) {
    const Vec3f p = {pos(rng), pos(rng), pos(rng)};
    const float a = cellular_noise3(p, 6.0f);
    const float b = cellular_noise3(p, 23.0f);
    ASSERT_GE(a, -1.2f);
    ASSERT_LE(a, 0.6f);
    if (a != b) ++different;
  }
  EXPECT_GT(different, 700);
}

TEST(CraterField, CratersTwoCellsBelowReachNegativePoints) {
  // A crater of cell x = -2 can reach past x = -1. The floor cell of such a
  // point is -1, whose 27 neighbours include cell -2; truncation would pick
  // cell 0 and miss the crater.
  int found = 0;
  for (int32_t j = 1; j < 3000 && found < 3; ++j) {
    const Cell3 c = {-2, j, 7};
    Vec3f centre;
    float rad = 0.0f;
    if (!isolated_crater(c, centre, rad)) continue;
    const float t = 1.3f;
    const Vec3f p = {centre[0] + t * rad, centre[1], centre[2]};
    if (p[0] <= -1.0f || lattice_cell(p[1]) != j) continue;
    ++found;
    const float k = (t - 1.0f) / 0.6f;
    const float want = rad * 0.35f * std::exp(-18.0f * (t - 1.0f) * (t - 1.0f)) * (1.0f - k * k * (3.0f - 2.0f * k));
    EXPECT_NEAR(cellular_noise3(p, 1.0f), want, 1e-5f) << "cell " << j;
  }
  EXPECT_GE(found, 1);
}

}  // namespace
}  // namespace orvessa
