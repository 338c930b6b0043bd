// The stellar, exoplanet, photometry and instrument tools against the worked
// values published with them (rounded as printed there).
#include <gtest/gtest.h>

#include <algorithm>

#include "science/calc_expect.h"

namespace orvessa {
namespace {

using testing::error_of;
using testing::matches_printed;
using testing::run_on;

TEST(LightTools, DefaultsGiveThePublishedValues) {
  testing::check_edge_cases({
      {"blackbody", {}, {"3.8280e26", "0.99999762", "6.2939e7", "3.1993e-10", "502.04"}},
      {"transit_geometry", {}, {"83.863", "13.095", "0.46931", "0.0091577"}},
      // GM_Sun and GM_Jupiter, worked out apart in calculator_values.py.
      {"radial_velocity", {}, {"12.4740", "5.202805", "742279", "9.54594e-4"}},
      {"parallax_distance", {}, {"10", "32.616", "0"}},
      {"distance_modulus", {}, {"0", "10", "32.616"}},
      {"magnitude_ratio", {}, {"-5", "100", "0.01"}},
      {"angular_diameter", {}, {"1918.46", "0.53291", "959.23"}},
      {"telescope_optics", {}, {"1.3840", "1.0313", "10", "78.540", "1.342"}},
      // The extreme magnitudes still give a finite distance, about 1e31 pc.
      {"distance_modulus", {100, -50, 0}, {"150", "1e31"}},
  });
}

TEST(LightTools, PlanckCurvePeaksInTheMiddle) {
  Result<CalcOutput> out = run_on("blackbody");
  ASSERT_TRUE(out.ok());
  const std::vector<PlotPoint>& p = out->plots.at(0).points;
  ASSERT_EQ(p.size(), 241u);
  EXPECT_TRUE(matches_printed(p[0].x, "0.0251"));
  EXPECT_TRUE(matches_printed(p[240].x, "10.04"));
  EXPECT_NEAR(p[120].x, 0.50203949, 1e-8);
  for (const PlotPoint& q : p) EXPECT_LE(q.y, 1.0 + 1e-12);
  // B_lambda / B_lambda(peak) from the Planck law with h, c and k, worked out
  // apart (calculator_values.py) at peak / 20, peak / 20^0.5, 20^0.5 x peak
  // and 20 x peak; in units of the peak wavelength the curve is the same at
  // every temperature, so the extremes of the range give the same values.
  const std::pair<size_t, double> planck[] = {
      {0, 3.404055808636259e-35}, {60, 5.7875143301593056e-05}, {180, 0.03909555527242274}, {240, 0.00015783706882626668}};
  for (double t : {5772.0, 2.0, 1e8}) {
    Result<CalcOutput> star = run_on("blackbody", {t, 1, 10});
    ASSERT_TRUE(star.ok()) << t;
    for (const auto& [i, y] : planck) EXPECT_NEAR(star->plots[0].points[i].y, y, y * 1e-9) << t << " point " << i;
  }
}

TEST(LightTools, TransitCurveSpansOneAndAHalfDurations) {
  Result<CalcOutput> out = run_on("transit_geometry");
  ASSERT_TRUE(out.ok());
  const std::vector<PlotPoint>& p = out->plots.at(0).points;
  ASSERT_EQ(p.size(), 241u);
  EXPECT_TRUE(matches_printed(p.front().x, "-9.8215"));
  EXPECT_TRUE(matches_printed(p.back().x, "9.8215"));
  EXPECT_EQ(p.front().y, 1.0);
  EXPECT_EQ(p.back().y, 1.0);
  EXPECT_TRUE(matches_printed(p[120].y, "0.99991614"));
  // Ingress: somewhere between the ends the flux is partly blocked.
  EXPECT_TRUE(std::any_of(p.begin(), p.end(), [](const PlotPoint& q) { return q.y > 0.99991614 && q.y < 1.0; }));
}

TEST(LightTools, RadialVelocityCurve) {
  Result<CalcOutput> out = run_on("radial_velocity");
  ASSERT_TRUE(out.ok());
  const std::vector<PlotPoint>& p = out->plots.at(0).points;
  ASSERT_EQ(p.size(), 241u);
  // The first point is K (1 + e) cos(omega).
  EXPECT_EQ(p[0].x, 0.0);
  EXPECT_NEAR(p[0].y, out->rows[0].value * 1.0489, 1e-9);
  EXPECT_TRUE(matches_printed(p[0].y, "13.084"));
  EXPECT_EQ(p[240].x, 1.0);

  // An eccentric, inclined orbit with periastron at 90 degrees: K and curve
  // points from Kepler's equation solved apart by bisection
  // (calculator_values.py); a turned sign of omega mirrors the curve.
  Result<CalcOutput> turned = run_on("radial_velocity", {1, 1, 4332.59, 0.3, 60, 90});
  ASSERT_TRUE(turned.ok());
  EXPECT_NEAR(turned->rows[0].value, 11.310866584607272, 1e-9);
  const std::pair<size_t, double> curve[] = {
      {0, 0.0}, {30, -10.986263166713654}, {60, -9.534914133018292}, {120, 0.0}, {200, 11.278440386249292}};
  for (const auto& [j, v] : curve) EXPECT_NEAR(turned->plots[0].points[j].y, v, 1e-8) << "point " << j;

  // Face-on: no signal.
  Result<CalcOutput> flat = run_on("radial_velocity", {1, 1, 4332.59, 0.0489, 0, 0});
  ASSERT_TRUE(flat.ok());
  EXPECT_EQ(flat->rows[0].value, 0.0);
  for (const PlotPoint& q : flat->plots[0].points) EXPECT_EQ(q.y, 0.0);

  // Near-parabolic: the solver starting at pi keeps every point finite; the
  // curve spans K (e - 1) to K (1 + e).
  Result<CalcOutput> eccentric = run_on("radial_velocity", {1, 1, 4332.59, 0.99, 90, 0});
  ASSERT_TRUE(eccentric.ok());
  const double k = eccentric->rows[0].value;
  double lo = 1e300, hi = -1e300;
  for (const PlotPoint& q : eccentric->plots[0].points) {
    ASSERT_TRUE(std::isfinite(q.y));
    lo = std::min(lo, q.y / k);
    hi = std::max(hi, q.y / k);
  }
  EXPECT_TRUE(matches_printed(lo, "-0.01"));
  EXPECT_TRUE(matches_printed(hi, "1.99"));
}

TEST(LightTools, OwnChecksAndTheirOrder) {
  struct Case {
    const char* id;
    std::vector<double> in;
    const char* error;
  };
  const Case cases[] = {
      {"blackbody", {5772, 1e7, 1e-8}, "Observer distance must exceed the stellar radius for an external flux calculation."},
      // Size, then orbital radius, then speed.
      {"transit_geometry", {200, 1, 1e-8, 1e-8}, "This planet-transit tool requires a planet smaller than its host star."},
      {"transit_geometry", {1, 1, 0.004, 1e-8}, "The orbital radius must exceed the combined stellar and planetary radii."},
      {"transit_geometry", {1, 1, 1, 0.1},
       "This nonrelativistic circular transit model requires an orbital speed below 0.1c; check period and semimajor "
       "axis."},
      {"angular_diameter", {149597870.7, 1}, "Observer distance must exceed the spherical object's radius."},
      {"telescope_optics", {100, 1000, 1e9, 5},
       "The small-angle diffraction approximation requires wavelength much smaller than aperture."},
      {"telescope_optics", {100, 0.1, 550, 100000},
       "Pixel pitch must be much smaller than focal length for this small-angle plate scale."},
      {"radial_velocity", {1e-6, 1e10, 1e-7, 0, 90, 0},
       "This Newtonian approximation requires distances greater than 100 Schwarzschild radii. Use a relativistic "
       "model for compact objects."},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.id, c.in), c.error) << c.id;
}

}  // namespace
}  // namespace orvessa
