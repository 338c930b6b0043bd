/*
 * Checks how star properties are drawn from a class number and a splitmix state, and the table of
 * how much each class adds to the luminous stars. Results are compared with worked numbers, draw
 * counts, mass limits and closed formulas. sample_star takes the state by reference and moves it
 * on, so every test controls the random stream through the state it passes in.
 */
#include "astro/star_sampling.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/splitmix.h"

namespace orvessa {
namespace {

TEST(LuminousClassStats, MatchesTheWorkedCounts) {
  const LuminousClassStats stats = build_luminous_class_stats();
  struct Expected {
    uint8_t star_class;
    int count;
  };
  // A share is the class fraction scaled by count / 4000: class 8 keeps 293 / 4000 = 0.07325 of
  // its fraction.
  const Expected expected[] = {{0, 4000}, {1, 1231}, {8, 293}, {9, 4000}};
  ASSERT_EQ(stats.classes.size(), 4u);
  double sum = 0;
  for (size_t i = 0; i < 4; ++i) {
    const double fraction = STAR_CLASS_FRACTIONS[expected[i].star_class].fraction;
    EXPECT_EQ(stats.classes[i].star_class, expected[i].star_class);
    // Compared exactly, so the order of operations matters: dividing before multiplying could
    // round to a different last bit.
    EXPECT_EQ(stats.classes[i].share, expected[i].count * fraction / 4000.0) << int(expected[i].star_class);
    sum += stats.classes[i].share;
  }
  EXPECT_EQ(stats.total_share, sum);
  EXPECT_NEAR(stats.total_share, 0.0009662, 1e-7);
}

TEST(SampleStar, UsesAFixedNumberOfDrawsPerClass) {
  struct Case {
    uint8_t star_class;
    uint64_t draws;
    StarKind kind;
  };
  // Class numbers above 10 are drawn as supergiants, with the same three draws as class 9.
  const Case cases[] = {
      {0, 1, StarKind::MainSequence}, {3, 1, StarKind::MainSequence}, {6, 1, StarKind::MainSequence},
      {7, 3, StarKind::WhiteDwarf},   {8, 4, StarKind::Giant},        {9, 3, StarKind::Supergiant},
      {10, 2, StarKind::BlackHole},   {11, 3, StarKind::Supergiant},  {255, 3, StarKind::Supergiant},
  };
  for (const Case& c : cases) {
    for (uint64_t start : {0ULL, 0x8988831f2f65ebdcULL, 987654321ULL}) {
      uint64_t state = start;
      const SampledStar s = sample_star(state, c.star_class);
      // Each draw adds SPLITMIX_GAMMA modulo 2^64, so the state's advance counts the draws.
      // Several starts would expose a count that depends on the values drawn.
      EXPECT_EQ(state, start + c.draws * SPLITMIX_GAMMA) << int(c.star_class);
      EXPECT_EQ(s.kind, c.kind) << int(c.star_class);
    }
  }
}

TEST(SampleStar, KeepsEachClassWithinItsLimits) {
  struct Limits {
    uint8_t star_class;
    double min_mass, max_mass;
  };
  const Limits limits[] = {{0, 16, 60},       {1, 2.1, 16},  {2, 1.4, 2.1}, {3, 1.04, 1.4}, {4, 0.8, 1.04},
                           {5, 0.45, 0.8},    {6, 0.08, 0.45}, {7, 0.5, 1.1}, {8, 0.9, 4.0},  {9, 9, 40},
                           {10, 5, 30}};
  // One state runs on through all classes, so the samples differ but repeat on every run.
  uint64_t state = 1;
  for (const Limits& l : limits) {
    for (int i = 0; i < 5000; ++i) {
      const SampledStar s = sample_star(state, l.star_class);
      ASSERT_GE(s.mass, l.min_mass * (1 - 1e-12)) << int(l.star_class);
      ASSERT_LT(s.mass, l.max_mass * (1 + 1e-12)) << int(l.star_class);
      ASSERT_GT(s.radius, 0) << int(l.star_class);
      ASSERT_GT(s.temperature, 0) << int(l.star_class);
      ASSERT_NE(s.kind, StarKind::NeutronStar);
      if (l.star_class == 9) {
        ASSERT_GE(s.luminosity, 10000) << "supergiants always qualify as luminous";
      }
      if (l.star_class == 10) {
        ASSERT_EQ(s.temperature, 9000);
        // The radius is proportional to the mass: mass 10 gives about 4.2451e-05.
        ASSERT_NEAR(s.radius / s.mass, 4.2451e-06, 1e-9);
      }
    }
  }
}

TEST(SampleStar, FollowsTheMainSequenceRelationsAtAClassEdge) {
  // A first draw of exactly 0 puts the mass on the lower class limit.
  const uint64_t zero_draw = 0 - SPLITMIX_GAMMA;
  struct Case {
    uint8_t star_class;
    double mass, luminosity, radius;
  };
  const Case cases[] = {
      {3, 1.04, std::pow(1.04, 4), std::pow(1.04, 0.57)},
      {6, 0.08, 0.23 * std::pow(0.08, 2.3), std::pow(0.08, 0.8)},
      {0, 16, 1.4 * std::pow(16, 3.5), std::pow(16, 0.57)},
      {1, 2.1, 1.4 * std::pow(2.1, 3.5), std::pow(2.1, 0.57)},
  };
  for (const Case& c : cases) {
    // Drawing adds SPLITMIX_GAMMA first, which wraps this state to 0, and splitmix mixes 0 to 0.
    uint64_t state = zero_draw;
    const SampledStar s = sample_star(state, c.star_class);
    EXPECT_NEAR(s.mass, c.mass, 1e-9 * c.mass) << int(c.star_class);
    EXPECT_NEAR(s.luminosity, c.luminosity, 1e-9 * c.luminosity) << int(c.star_class);
    EXPECT_NEAR(s.radius, c.radius, 1e-9 * c.radius) << int(c.star_class);
    // Temperature follows from luminosity and radius: mass 2.1 has luminosity 18.79 and radius
    // 1.526, so 5772 * (18.79 / 2.330)^0.25 is about 9727.
    EXPECT_NEAR(s.temperature, 5772 * std::pow(c.luminosity / (c.radius * c.radius), 0.25), 1e-6)
        << int(c.star_class);
  }
}

}  // namespace
}  // namespace orvessa
