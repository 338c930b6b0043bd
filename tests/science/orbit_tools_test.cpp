// The orbit and planetary tools against values worked out apart in
// calculator_values.py from the IAU 2015 nominal mass parameters (GM_Sun,
// GM_Earth), rounded as printed there.
#include <gtest/gtest.h>

#include "science/astro_tools.h"
#include "science/calc_expect.h"

namespace orvessa {
namespace {

using testing::error_of;
using testing::run_on;

constexpr const char* NEWTONIAN_GUARD =
    "This Newtonian approximation requires distances greater than 100 Schwarzschild radii. Use a relativistic model "
    "for compact objects.";

TEST(OrbitTools, DefaultsGiveThePublishedValues) {
  testing::check_edge_cases({
      {"planet_physics", {}, {"9.82025", "1.00139", "5513.44", "11.1861", "3.986004e14", "6.25648e7"}},
      // One Sun mass at 1 AU: the sidereal year of GM_Sun, 365.2569 days.
      {"kepler_orbit", {}, {"365.2569", "1.00002", "0.9833", "1.0167", "30.2863", "29.2914", "0.985608"}},
      {"kepler_inverse", {}, {"0.9999984", "1.4959763e8", "29.7847"}},
      {"vis_viva", {}, {"29.7847", "29.7847", "42.1219", "-4.43564e8"}},
      {"hohmann", {}, {"2.94606", "2.64998", "5.59604", "258.915", "1.262"}},
      {"hohmann", {1, 1.524, 1}, {"-2.64998", "-2.94606", "5.59604", "258.915", "1.262"}},
      {"hill_sphere", {}, {"1.47157e6", "0.00983681", "3.00349e-6"}},
      {"roche_limit", {}, {"18365", "9483.4", "2.8825"}},
      {"equilibrium_temperature", {}, {"1361.2", "238.2", "254.59"}},
      // A Bond albedo of 1 absorbs nothing: 0 K is a result, not a failure.
      {"equilibrium_temperature", {1, 1, 1, 4}, {"1361.2", "0", "0"}},
  });
}

TEST(OrbitTools, OrbitSpeedCurveClosesOnItself) {
  Result<CalcOutput> out = run_on("kepler_orbit");
  ASSERT_TRUE(out.ok());
  ASSERT_EQ(out->plots.size(), 1u);
  const CalcPlot& plot = out->plots[0];
  EXPECT_EQ(plot.title, "Calculated orbital speed");
  EXPECT_EQ(plot.x_label, "True anomaly (degrees)");
  EXPECT_EQ(plot.y_label, "Speed (km/s)");
  ASSERT_EQ(plot.points.size(), 241u);
  EXPECT_EQ(plot.points.front().x, 0.0);
  EXPECT_EQ(plot.points.back().x, 360.0);
  EXPECT_EQ(plot.points.front().y, plot.points.back().y);
  // Periapsis speed at true anomaly 0, apoapsis speed at 180 degrees (index 120).
  EXPECT_DOUBLE_EQ(plot.points[0].y, out->rows[4].value);
  EXPECT_NEAR(plot.points[120].y, out->rows[5].value, 1e-9);
  EXPECT_DOUBLE_EQ(plot.points[120].x, 180.0);
}

TEST(OrbitTools, OwnChecksAndTheirOrder) {
  const double q = 1.0 - 0.0167;  // periapsis of the default ellipse, AU
  const double big_q = 1.0 + 0.0167;
  struct Case {
    const char* id;
    std::vector<double> in;
    std::string error;  // empty: succeeds
  };
  const Case cases[] = {
      // Within a part in 10^12 outside the apsides is still the apsis.
      {"vis_viva", {1, 1, 0.0167, q * (1 - 5e-13)}, ""},
      {"vis_viva", {1, 1, 0.0167, big_q * (1 + 5e-13)}, ""},
      {"vis_viva", {1, 1, 0.0167, q * 0.99}, "The distance must lie between this ellipse's periapsis and apoapsis."},
      {"vis_viva", {1, 1, 0.0167, big_q * 1.01}, "The distance must lie between this ellipse's periapsis and apoapsis."},
      // The apsis test comes before the guard.
      {"vis_viva", {1e12, 1e-9, 0, 2e-9}, "The distance must lie between this ellipse's periapsis and apoapsis."},
      {"hohmann", {1, 2, 2}, "Choose two different circular orbit radii; identical orbits need no Hohmann transfer."},
      {"hohmann", {1e12, 1e-9, 1e-9}, "Choose two different circular orbit radii; identical orbits need no Hohmann transfer."},
      {"hill_sphere", {3400, 1, 1, 0}, "The Hill approximation requires a secondary-to-primary mass ratio below 0.01."},
      {"hill_sphere", {3300, 1, 1, 0}, ""},
      // The guard compares strictly: 1 m against a limit of about 0.887 m.
      {"planet_physics", {1, 0.001}, ""},
      {"planet_physics", {1e6, 0.001}, NEWTONIAN_GUARD},
      {"kepler_orbit", {1e12, 1e-9, 0}, NEWTONIAN_GUARD},
      {"kepler_inverse", {1e12, 1e-9}, NEWTONIAN_GUARD},
      {"vis_viva", {1e12, 1e-9, 0, 1e-9}, NEWTONIAN_GUARD},
      {"hohmann", {1e12, 1e-9, 1}, NEWTONIAN_GUARD},
      {"hill_sphere", {1, 1e12, 1e-9, 0}, NEWTONIAN_GUARD},
      {"roche_limit", {1e12, 1e12, 1}, NEWTONIAN_GUARD},
  };
  for (const Case& c : cases) {
    const std::string got = error_of(c.id, c.in);
    EXPECT_EQ(got, c.error.empty() ? "(success)" : c.error) << c.id;
  }
}

TEST(OrbitTools, GuardLimitIsTwoHundredGravitationalRadii) {
  // 200 G M / c^2 for one Earth mass, worked out apart: 0.8870103 m.
  const double mu = 6.6743e-11 * 5.9722e24;
  EXPECT_TRUE(newtonian_guard(0.8870104, mu).ok());
  EXPECT_FALSE(newtonian_guard(0.8870102, mu).ok());
}

}  // namespace
}  // namespace orvessa
