// The relativity and distance tools against the worked values published
// with them and against the published light time for one astronomical unit.
#include <gtest/gtest.h>

#include "science/astro_tools.h"
#include "science/calc_expect.h"

namespace orvessa {
namespace {

using testing::error_of;
using testing::run_on;

TEST(RelativityTools, DefaultsAndLimitsGiveThePublishedValues) {
  testing::check_edge_cases({
      // GM_Sun, worked out apart in calculator_values.py.
      {"schwarzschild", {}, {"2.95325", "4.429875", "8.85975", "9.85098e-6", "0.94868", "0.054093", "6.17026e-8"}},
      {"light_travel", {}, {"499.00", "0.0057755", "1.5813e-5", "4.8481e-6", "1.4960e8"}},
      {"light_travel", {0}, {"0", "0", "0", "0", "0"}},
      {"relativistic_travel", {}, {"42.44", "42.227", "1.0050378", "4.5278e14"}},
      {"relativistic_travel", {1, 0.9999999}, {"1.0000001", "0.00044721", "2236.07"}},
      // (gamma - 1) c^2 at the slowest speed, where 1/s - 1 would cancel to 0.
      {"relativistic_travel", {1, 1e-8}, {"", "", "", "4.4937758937"}},
      {"doppler_shift", {}, {"656.3457", "1.0007e-4", "0.9999", "1.0007e-4"}},
      {"doppler_shift", {656.28, -30}, {"656.2143", "-1.0006e-4"}},
  });
}

TEST(RelativityTools, LightTimeForOneAstronomicalUnit) {
  // IAU 2012: 1 au = 149597870700 m exactly, c = 299792458 m/s, so the light
  // time is 499.004783836 s (IERS Conventions 2010, table 1.1).
  Result<CalcOutput> out = run_on("light_travel", {1});
  ASSERT_TRUE(out.ok());
  EXPECT_NEAR(out->rows[0].value, 499.004783836, 5e-10);
}

TEST(RelativityTools, OwnChecksHoldBeyondTheInputRanges) {
  // The input ranges already keep these out; the compute functions refuse
  // them too when called from elsewhere.
  const double horizon[] = {1, 1};
  const double light_speed[] = {656.28, -299792.458};
  Result<CalcOutput> inside = black_hole_tool(horizon);
  ASSERT_FALSE(inside.ok());
  EXPECT_EQ(inside.error(), "A static observer must be outside the event horizon.");
  Result<CalcOutput> luminal = doppler_tool(light_speed);
  ASSERT_FALSE(luminal.ok());
  EXPECT_EQ(luminal.error(), "Radial speed must be strictly below the vacuum speed of light.");
  EXPECT_EQ(error_of("doppler_shift", {656.28, 299792}), "(success)");
}

}  // namespace
}  // namespace orvessa
