#include "astro/procedural_looks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/splitmix.h"

namespace orvessa {
namespace {

// The k-th uniform after state s, as the looks number their draws.
double uniform_at(uint64_t s, uint64_t k) { return splitmix_unit(s += (k - 1) * SPLITMIX_GAMMA); }

// States spread over the whole range, one per trial.
uint64_t trial_state(int trial) {
  uint64_t s = 0x5eed0000ULL + static_cast<uint64_t>(trial);
  return splitmix_next(s);
}

constexpr int TRIALS = 2000;

TEST(HsvColor, SectorsAndWrapping) {
  struct Case {
    double h, s, v;
    Rgb expected;
  };
  const Case cases[] = {
      {0.0, 1.0, 1.0, {1.0f, 0.0f, 0.0f}},
      {1.0 / 3.0, 1.0, 1.0, {0.0f, 1.0f, 0.0f}},
      {2.0 / 3.0, 1.0, 1.0, {0.0f, 0.0f, 1.0f}},
      {0.5, 0.5, 0.8, {0.4f, 0.8f, 0.8f}},
      {0.0, 0.0, 0.6, {0.6f, 0.6f, 0.6f}},
      {1.0, 1.0, 1.0, {1.0f, 0.0f, 0.0f}},   // a full turn is red again
      {-0.5, 0.5, 0.8, {0.4f, 0.8f, 0.8f}},  // negative hues wrap forward
      {2.5, 0.5, 0.8, {0.4f, 0.8f, 0.8f}},
  };
  for (const Case& c : cases) {
    const Rgb got = hsv_color(c.h, c.s, c.v);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(got[k], c.expected[k], 1e-6) << "hsv(" << c.h << ", " << c.s << ", " << c.v << ") channel " << k;
  }
  EXPECT_EQ(hsv_color(1.0, 0.3, 0.7), hsv_color(0.0, 0.3, 0.7));
  EXPECT_EQ(hsv_color(-0.25, 0.3, 0.7), hsv_color(0.75, 0.3, 0.7));
}

// How far each look moves the generator: callers rely on it for the draws after.
TEST(ProceduralLooks, AdvanceTheGeneratorByFixedCounts) {
  struct Case {
    uint8_t surface;
    double mass_earths;
    uint64_t draws;  // 0: depends on the draws (living worlds)
  };
  const Case rocky[] = {
      {1, 1.0, 6}, {2, 0.2, 6}, {2, 0.21, 7}, {3, 1.0, 0}, {4, 1.0, 0},
      {5, 1.0, 5}, {6, 1.0, 4}, {7, 1.0, 5}, {0, 1.0, 3}, {8, 1.0, 3},
  };
  for (const Case& c : rocky) {
    for (int trial = 0; trial < 200; ++trial) {
      const uint64_t start = trial_state(trial);
      uint64_t s = start;
      const BodyAppearance look = procedural_rocky_appearance(s, c.surface, 6.4e6, c.mass_earths);
      uint64_t expected = c.draws;
      // Living worlds: one world in five takes the rare palette with one more draw;
      // Earth-like worlds take one more for their city lights.
      if (c.surface == 3 || c.surface == 4) expected = (uniform_at(start, 5) >= 0.2 ? 11 : 12) + (c.surface == 3);
      EXPECT_EQ(s, start + expected * SPLITMIX_GAMMA) << "surface " << int(c.surface) << " mass " << c.mass_earths;
      EXPECT_EQ(look.seed, static_cast<float>(100.0 * uniform_at(start, 1)));
      if (c.surface == 2) {
        EXPECT_EQ(look.atmosphere.has_value(), c.mass_earths > 0.2);
      }
    }
  }
  for (int trial = 0; trial < 200; ++trial) {
    const uint64_t start = trial_state(trial);
    uint64_t ice = start;
    procedural_appearance(ice, 9, 60.0);
    EXPECT_EQ(ice, start + 3 * SPLITMIX_GAMMA);
    uint64_t gas = start;
    procedural_appearance(gas, 8, 150.0);
    EXPECT_EQ(gas, start + (uniform_at(start, 3) >= 0.15 ? 4 : 5) * SPLITMIX_GAMMA);
  }
}

TEST(ProceduralLooks, RockyRangesHoldForAnyDraws) {
  for (int trial = 0; trial < TRIALS; ++trial) {
    const uint64_t start = trial_state(trial);
    auto look = [&](uint8_t surface, double radius_m = 6.4e6, double mass = 1.0) {
      uint64_t s = start;
      return procedural_rocky_appearance(s, surface, radius_m, mass);
    };
    const BodyAppearance terra = look(3), ocean = look(4);
    EXPECT_GE(terra.sea_level, 0.4f);
    EXPECT_LE(terra.sea_level, 0.72f);
    EXPECT_GE(ocean.sea_level, 0.85f);
    EXPECT_TRUE(terra.city_lights == 0.0f || terra.city_lights == 1.0f);
    EXPECT_EQ(ocean.city_lights, 0.0f);
    ASSERT_TRUE(terra.atmosphere && ocean.atmosphere);

    const BodyAppearance lava = look(6);
    EXPECT_GE(lava.sea_level, 0.3f);
    EXPECT_LT(lava.sea_level, 0.6f);
    EXPECT_EQ(lava.craters, 0.1f);
    EXPECT_EQ(lava.colours[0], (Rgb{0.08f, 0.06592f, 0.064f}));
    EXPECT_EQ(lava.colours[2], (Rgb{0.28f, 0.2408f, 0.224f}));

    // Relief is capped for huge bodies, and halved again for icy ones.
    EXPECT_LE(look(1, 1e9).relief_m, 25000.0);
    EXPECT_EQ(look(1, 1e9).relief_m, 25000.0);
    EXPECT_EQ(look(5, 1e9).relief_m, 12500.0);
    EXPECT_LE(look(5).relief_m, 12500.0);

    const BodyAppearance greenhouse = look(7);
    EXPECT_EQ(greenhouse.cloud_coverage, 1.0f);
    ASSERT_TRUE(greenhouse.atmosphere);
    EXPECT_EQ(greenhouse.atmosphere->top_height_m, 250000.0);
  }
}

TEST(ProceduralLooks, HotGasGiantsAreDarkAndMostlyRed) {
  int common = 0;
  for (int trial = 0; trial < TRIALS; ++trial) {
    const uint64_t start = trial_state(trial);
    uint64_t s = start;
    const BodyAppearance look = procedural_appearance(s, 8, 1200.0);
    const Rgb& c = look.colours[0];
    EXPECT_FLOAT_EQ(*std::max_element(c.begin(), c.end()), 0.35f);
    ASSERT_TRUE(look.atmosphere);
    const double h = look.atmosphere->rayleigh_scale_height_m;
    EXPECT_EQ(look.atmosphere->top_height_m, 8.0 * h);
    EXPECT_GE(h, 20000.0);
    EXPECT_LT(h, 60000.0);
    if (uniform_at(start, 3) < 0.15) continue;
    // Hue below 0.05 turns: red leads, green trails it by under 0.3 of the span.
    ++common;
    ASSERT_GE(c[0], c[1]);
    ASSERT_GE(c[1], c[2]);
    EXPECT_LT((c[1] - c[2]) / (c[0] - c[2]), 0.3f + 1e-5f);
  }
  EXPECT_GT(common, TRIALS / 2);
}

}  // namespace
}  // namespace orvessa
