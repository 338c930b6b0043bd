// The six cosmology calculators against the worked values published with them
// and against values worked out apart in calculator_values.py (the FLRW
// integrals by mpmath quadrature, the photon gas from h, c and k).
#include "science/cosmology_tools.h"

#include <gtest/gtest.h>

#include "science/calc_expect.h"

namespace orvessa {
namespace {

using testing::error_of;
using testing::matches_printed;
using testing::run_on;

// Runs each calculator by its id with a positional list of inputs and checks the rows, notes and
// plots it returns, or the exact text of its refusal. Rows are addressed by index, so their order
// is part of what is pinned here. Leaving out the inputs runs a tool on its defaults, which for
// the FLRW tool means z = 1. Where two tools share a quantity, one result is compared with the
// other for exact equality.
const std::string MODULUS_NOTE = "Distance modulus is undefined at z=0 and is omitted.";
const std::string CURVE_NOTE = "The optional curve ends at the valid closed-model distance range.";

TEST(CosmologyTools, FlrwDefaults) {
  Result<CalcOutput> out = run_on("cosmology.flrw");
  ASSERT_TRUE(out.ok()) << out.error();
  // The same output is compared twice, first with the coarser published figures and then with more
  // digits. At z = 1 the factor 1 + z is 2, so the luminosity distance 6801.872 is twice the
  // comoving 3400.936 and the angular-diameter distance 1700.468 is half of it. Lookback time
  // 7.949946 and age at emission 5.840747 add up to the present age 13.790693.
  testing::expect_rows(*out, {"3401", "3401", "1700", "6802", "7.95", "", "13.79", "", "0.5", "", "", "5.451"}, "flrw");
  testing::expect_rows(*out,
                       {"3400.936", "3400.936", "1700.468", "6801.872", "7.949946", "5.840747", "13.790693",
                        "120.68892", "0.5", "8.244101", "164.7722", "5.451", "", "44.163142"},
                       "flrw, apart");
  // Asserted rather than expected, because a shorter list would make the index 12 below read past
  // its end.
  ASSERT_EQ(out->rows.size(), 14u);
  // Flat to within the rounding of the decimal inputs (1 - sum = 9.2e-17): 0.
  EXPECT_EQ(out->rows[12].label, "Curvature Omega_k");
  EXPECT_EQ(out->rows[12].value, 0.0);
  EXPECT_EQ(out->rows.back().label, "Distance modulus");
  // 5 log10(6801.87 Mpc) + 25, worked out apart.
  EXPECT_TRUE(matches_printed(out->rows.back().value, "44.1631"));
  EXPECT_EQ(out->notes.size(), 2u);
  const char* titles[] = {"Radial comoving distance", "Angular-diameter distance", "Luminosity distance",
                          "Cosmic age at emission", "Lookback time"};
  ASSERT_EQ(out->plots.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    const CalcPlot& p = out->plots[k];
    EXPECT_EQ(p.title, titles[k]);
    EXPECT_EQ(p.x_label, "Redshift z");
    ASSERT_EQ(p.points.size(), 97u) << p.title;
    EXPECT_EQ(p.points.front().x, 0.0);
    EXPECT_NEAR(p.points.back().x, 3.0, 1e-12);
  }
  // Samples are even in ln(1 + z): sample 48 lies at z = 1.
  EXPECT_NEAR(out->plots[0].points[48].x, 1.0, 1e-12);
  // The default curve spans ln 4 in 96 steps, so step 48 is at ln 2, which is z = 1. That is the
  // default redshift, so the curve must agree there with the first row.
  EXPECT_NEAR(out->plots[0].points[48].y, out->rows[0].value, 1e-9);
  EXPECT_EQ(out->plots[3].y_label, "Age (Gyr)");
  EXPECT_EQ(out->plots[4].y_label, "Time (Gyr)");
}

TEST(CosmologyTools, FlrwAtTheEdges) {
  Result<CalcOutput> now = run_on("cosmology.flrw", {0, 67.4, 0.315, 0.684908, 9.2e-05});
  ASSERT_TRUE(now.ok());
  // The four distances and the lookback time vanish at z = 0. The loop stops before row 5, the age
  // at emission, which is then the full present age.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(now->rows[i].value, 0.0) << now->rows[i].label;
  // One row fewer than the default 14: the modulus needs the logarithm of a zero distance, so its
  // row is dropped and the curvature becomes the last.
  EXPECT_EQ(now->rows.size(), 13u);
  EXPECT_EQ(now->rows.back().label, "Curvature Omega_k");
  EXPECT_EQ(now->notes.back(), MODULUS_NOTE);

  // Closed: the result at z 1 stands, the curves stop near z 2.6 at the antipode.
  Result<CalcOutput> closed = run_on("cosmology.flrw", {1, 70, 0.2, 1.5, 0});
  ASSERT_TRUE(closed.ok()) << closed.error();
  EXPECT_EQ(closed->notes.back(), CURVE_NOTE);
  ASSERT_EQ(closed->plots.size(), 5u);
  const std::vector<PlotPoint>& curve = closed->plots[0].points;
  ASSERT_LT(curve.size(), 97u);
  // The age and lookback curves are cut at the same sample count as the distances, although only
  // the distances meet the antipode.
  for (const CalcPlot& p : closed->plots) EXPECT_EQ(p.points.size(), curve.size());
  EXPECT_GT(curve.back().x, 2.5);
  EXPECT_LT(curve.back().x, 2.7);
  // Omega_k is 1 - (0.2 + 1.5 + 0) = -0.7, and a negative value means a closed model.
  EXPECT_NEAR(closed->rows[12].value, -0.7, 1e-12);

  // The curves reach the asked redshift when it is past 3.
  Result<CalcOutput> deep = run_on("cosmology.flrw", {10000, 67.4, 0.315, 0.684908, 9.2e-05});
  ASSERT_TRUE(deep.ok());
  // The end point must be exactly the requested redshift, with no rounding left from the
  // logarithmic spacing. The count stays at 97, so each step now covers ln(10001) / 96, about
  // 0.096 in ln(1 + z).
  EXPECT_EQ(deep->plots[0].points.back().x, 10000.0);
  EXPECT_EQ(deep->plots[0].points.size(), 97u);

  // With only a cosmological constant the expansion rate never changes, so the age integral grows
  // like ln(1 + z) without limit.
  EXPECT_EQ(error_of("cosmology.flrw", {1, 70, 0, 1, 0}),
            "This model has no finite Big-Bang age. Supply positive matter/radiation or an expanding Milne branch.");
}

TEST(CosmologyTools, OtherToolsGiveThePublishedValues) {
  // Several rows sit on a limit or show a sign. Baryons equal to all matter (0.315 and 0.315) are
  // accepted and leave 0 for the fourth row. Observing 400 nm for a 500 nm line gives 400 / 500 -
  // 1 = -0.2, a blueshift.
  testing::check_edge_cases({
      {"cosmology.hubble_law", {400, 67.4}, {"26960", "0.0899"}},
      // x = 0.1 exactly is still linear enough.
      {"cosmology.hubble_law", {299.792458, 100}, {"29979.2458", "0.1"}},
      {"cosmology.density_budget", {67.4, 0.315, 0.315, 0.684908, 9.2e-05}, {"", "", "", "0"}},
      {"cosmology.density_budget",
       {},
       {"8.5328552e-27", "2.6878494e-27", "4.2066976e-28", "2.2671796e-27", "5.8442208e-27", "7.8502268e-31",
        "0.25150320"}},
      {"cosmology.hubble_law", {}, {"3370", "0.011241110", "14.507303", "4447.9593"}},
      {"cosmology.cmb", {}, {"3000.7755", "0.000908265", "5.4816973e11", "0.061345830", "0.96567436"}},
      // One arcsecond at z = 1: proper and comoving (1 + z times larger) size.
      {"cosmology.angular_scale", {1, 1, 67.4, 0.315, 0.684908, 9.2e-05}, {"8.244101", "16.488203", "8.244101"}},
      {"cosmology.spectral_redshift", {400, 500}, {"-0.2", "0.8", "1.25"}},
      {"cosmology.cmb", {1100, 2.7255}, {"3000.7755", "0.000908265"}},
  });
  Result<CalcOutput> budget = run_on("cosmology.density_budget");
  ASSERT_TRUE(budget.ok());
  EXPECT_EQ(budget->rows.at(7).value, 0.0);  // flat within rounding shows as 0
  Result<CalcOutput> curved = run_on("cosmology.density_budget", {67.4, 0.3, 0.05, 0.6, 0});
  ASSERT_TRUE(curved.ok());
  // Baryons are already part of the matter fraction, so the curvature is 1 - (0.3 + 0.6) = 0.1.
  // Adding the 0.05 again would give 0.05.
  EXPECT_NEAR(curved->rows.at(7).value, 0.1, 1e-15);
  Result<CalcOutput> cmb = run_on("cosmology.cmb", {1100, 2.7255});
  ASSERT_TRUE(cmb.ok());
  EXPECT_EQ(cmb->rows[0].value, 2.7255 * 1101);

  // A zero extent has zero size at the usual proper scale.
  Result<CalcOutput> point = run_on("cosmology.angular_scale", {0, 1, 67.4, 0.315, 0.684908, 9.2e-05});
  Result<CalcOutput> flrw = run_on("cosmology.flrw");
  ASSERT_TRUE(point.ok());
  ASSERT_TRUE(flrw.ok());
  EXPECT_EQ(point->rows[0].value, 0.0);
  EXPECT_EQ(point->rows[1].value, 0.0);
  // The scale per arcsecond cannot come from size divided by angle, which would be 0 / 0 here. It
  // must equal the FLRW row bit for bit, which also ties the inputs above to that tool's defaults.
  EXPECT_EQ(point->rows[2].value, flrw->rows[9].value);
  EXPECT_EQ(point->rows[3].value, flrw->rows[2].value);
}

TEST(CosmologyTools, Refusals) {
  struct Case {
    const char* id;
    std::vector<double> in;
    const char* error;
  };
  // Several inputs lie just past a limit: 299.7925 x 100 / c is about 0.10000001, while the
  // accepted 299.792458 gives 0.1. A list of four values and a NaN get the same sentence, and z =
  // 0 is refused for the angular scale though the FLRW tool accepts it.
  const Case cases[] = {
      {"cosmology.hubble_law", {299.7925, 100},
       "The linear Hubble-law estimate is restricted to H0*d/c <= 0.1. Use the FLRW distance calculator for larger "
       "distances."},
      {"cosmology.hubble_law", {1000, 67.4},
       "The linear Hubble-law estimate is restricted to H0*d/c <= 0.1. Use the FLRW distance calculator for larger "
       "distances."},
      {"cosmology.density_budget", {67.4, 0.315, 0.4, 0.684908, 9.2e-05},
       "H0 must be 10-200 km/s/Mpc; density fractions must be nonnegative and Omega_b cannot exceed total Omega_m."},
      {"cosmology.flrw", {1, 67.4, 0.315, std::nan(""), 0}, "Every cosmology input must be present and finite."},
      {"cosmology.flrw", {1, 67.4, 0.315, 0.7}, "Every cosmology input must be present and finite."},
      {"cosmology.flrw", {10001, 67.4, 0.315, 0.7, 0}, "Redshift z must be between 0 and 10000."},
      {"cosmology.flrw", {1, 200.0000001, 0.315, 0.7, 0}, "Hubble constant H0 must be between 10 and 200 km/s/Mpc."},
      {"cosmology.angular_scale", {1, 0, 67.4, 0.315, 0.684908, 9.2e-05}, "Redshift z must be between 0.000001 and 10000."},
      {"cosmology.cmb", {1, 0}, "Present CMB temperature must be between 0.1 and 10 K."},
      {"cosmology.spectral_redshift", {0, 500}, "Observed wavelength must be between 0.0001 and 1000000000 nm."},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.id, c.in), c.error) << c.id;
}

}  // namespace
}  // namespace orvessa
