/*
 * Holds the galaxy's star density and spiral arm strength against reference values at fixed
 * points, against the extremes found around one circle, and against the model's symmetries. The
 * densities then feed the radius of the sphere expected to hold a wanted number of stars, so the
 * sweep checks both functions together. Lengths are in light years, with y as the height above the
 * plane.
 */
#include "astro/galaxy_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orvessa {
namespace {

TEST(GalaxySample, MatchesTheReferenceDensities) {
  struct Case {
    const char* where;
    double x, y, z;
    double density, density_tolerance;
    // A tolerance of 0.5 about 0.5 accepts any strength from 0 to 1.
    double arm, arm_tolerance;
  };
  const Case cases[] = {
      // 0.1 x (4 bar + 10 bulge + 0.2 disc + 0.0005 halo); no arms inside 3500 ly.
      {"galactic centre", 0, 0, 0, 1.42005, 1e-12, 0.0, 0.0},
      {"the Sun", 0, 65, 26000, 0.0020561, 5e-7, 0.105, 5e-4},
      // Beyond 55000 ly only the bar, bulge and halo remain.
      {"far outside", 0, 0, 1e6, 0.0, 1e-12, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    const GalaxySample s = galaxy_sample(c.x, c.y, c.z);
    EXPECT_NEAR(s.density, c.density, c.density_tolerance) << c.where;
    EXPECT_NEAR(s.arm, c.arm, c.arm_tolerance) << c.where;
    // Exact equality: both routes must give the same bits, and height plays no part in the arm
    // strength.
    EXPECT_EQ(s.arm, arm_strength(c.x, c.z)) << c.where;
  }
}

TEST(GalaxySample, RangesAlongTheSolarCircleBetweenArmAndGap) {
  double lowest = 1e9, highest = 0;
  // Steps of 0.1 degree, about 45 ly apart at this radius.
  for (int i = 0; i < 3600; ++i) {
    const double phi = i * 3.141592653589793 / 1800.0;
    const double d = galaxy_sample(26000 * std::cos(phi), 65, 26000 * std::sin(phi)).density;
    lowest = std::min(lowest, d);
    highest = std::max(highest, d);
  }
  EXPECT_NEAR(lowest, 0.0011, 0.00005);
  EXPECT_NEAR(highest, 0.0102, 0.00005);
  EXPECT_NEAR(bubble_radius(lowest, 90000), 270, 2);
  EXPECT_NEAR(bubble_radius(highest, 90000), 128, 1);
}

TEST(GalaxySample, IsSymmetricAcrossThePlaneAndUnderAHalfTurn) {
  for (double x : {-30000.0, -4000.0, 1200.0, 17000.0}) {
    for (double z : {-25000.0, -900.0, 6000.0, 41000.0}) {
      const GalaxySample s = galaxy_sample(x, 300, z);
      const GalaxySample mirrored = galaxy_sample(x, -300, z);
      const GalaxySample turned = galaxy_sample(-x, 300, -z);
      // Mirroring must match exactly; the half turn is allowed rounding error.
      EXPECT_EQ(s.density, mirrored.density) << x << ", " << z;
      EXPECT_NEAR(s.density, turned.density, 1e-12 * s.density) << x << ", " << z;
      EXPECT_NEAR(s.arm, turned.arm, 1e-9) << x << ", " << z;
    }
  }
}

// Between the limits the radius solves stars = density * 4/3 pi r^3: 90000 / (4.18879 * 0.0020561)
// is about 1.045e7, whose cube root is 218.6. A zero tolerance demands the limit itself, and a NaN
// density must give the cap instead of spreading.
TEST(BubbleRadius, HoldsTheWantedStarsWithinItsLimits) {
  struct Case {
    double density, stars, radius, tolerance;
  };
  const Case cases[] = {
      {0.0020561, 90000, 218.6, 0.05},  // the Sun with the default star count
      {1.42005, 20000, 14.98, 0.01},    // the densest point never reaches the 12-ly floor
      {1.42005, 400000, 40.67, 0.01},
      {0.0, 20000, 320, 0},  // far outside the galaxy the density floor gives the 320-ly cap
      {1e3, 20000, 12, 0},
      {NAN, 90000, 320, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(bubble_radius(c.density, c.stars), c.radius, c.tolerance) << c.density << " " << c.stars;
  }
}

}  // namespace
}  // namespace orvessa
