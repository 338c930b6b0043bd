// How bright the sky of a refresh is, and the factor that holds the
// brightest part of it under the ceiling. The expected levels come from
// fixtures/sky_level.py, the same march written apart from the program.
#include <gtest/gtest.h>

#include "astro/galaxy_model.h"
#include "render/galaxy_cube.h"

namespace orvessa::render {
namespace {

TEST(SkyLevel, MatchesTheSeparateMarch) {
  struct Case {
    Vec4f camera;
    double brightest, mean;
  };
  for (const Case& c : {Case{{0, 0, 0, 25}, 1631.03, 1403.13},            // the galactic centre
                        Case{{0, 65, 26000, 218.6f}, 8.43315, 4.71012},   // the Sun
                        Case{{0, 8000, 0, 100}, 2919.69, 220.204}}) {     // above the bulge
    const SkyLevel level = sky_level({c.camera[0], c.camera[1], c.camera[2]}, c.camera[3]);
    EXPECT_NEAR(level.brightest, c.brightest, 5e-5 * c.brightest) << c.camera[1] << ", " << c.camera[2];
    EXPECT_NEAR(level.mean, c.mean, 5e-5 * c.mean) << c.camera[1] << ", " << c.camera[2];
  }
}

// At the default brightness (0.003) the sky near the Sun stays as it is; at
// the galactic centre its mean, 1403.13 x 0.003, is brought down to the
// ceiling of 1. Above the bulge the mean, 220.204 x 0.003, stays below it
// though the bulge itself is brighter.
TEST(SkyLevel, OnlyASkyBrighterThanTheCeilingIsScaled) {
  EXPECT_EQ(sky_scale({0, 65, 26000, 218.6f}, 0.003f), 1.0f);
  EXPECT_EQ(sky_scale({0, 65, 26000, 218.6f}, 0.03f), 1.0f) << "the brightest setting near the Sun";
  EXPECT_NEAR(sky_scale({0, 0, 0, 25}, 0.003f), 0.237564, 1e-5);
  EXPECT_EQ(sky_scale({0, 8000, 0, 100}, 0.003f), 1.0f);
  EXPECT_EQ(sky_scale({0, 0, 0, 25}, 0.0f), 1.0f) << "no light, nothing to hold down";
}

}  // namespace
}  // namespace orvessa::render
