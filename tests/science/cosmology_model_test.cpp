// The FLRW model against an independent quadrature (adaptive Gauss-Kronrod in
// long double, in ln a rather than a), closed forms and its refusals.
#include "science/cosmology_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace orvessa {
namespace {

using Real = long double;

// ---- the independent quadrature ----

constexpr Real GK_NODES[8] = {0.991455371120812639206854697526329L, 0.949107912342758524526189684047851L,
                              0.864864423359769072789712788640926L, 0.741531185599394439863864773280788L,
                              0.586087235467691130294144845693013L, 0.405845151377397166906606412076961L,
                              0.207784955007898467600689403773245L, 0.0L};
constexpr Real KRONROD_WEIGHTS[8] = {0.022935322010529224963732008058970L, 0.063092092629978553290700663189204L,
                                     0.104790010322250183839876322541518L, 0.140653259715525918745189590510238L,
                                     0.169004726639267902826583426598550L, 0.190350578064785409913256402421014L,
                                     0.204432940075298892414161999234649L, 0.209482141084727828012999174891714L};
// The 7-point Gauss weights of the odd-indexed nodes (1, 3, 5 and the centre).
constexpr Real GAUSS_WEIGHTS[4] = {0.129484966168869693270611432679082L, 0.279705391489276667901467771423780L,
                                   0.381830050505118944950369775488975L, 0.417959183673469387755102040816327L};

// Integrates f from lo to hi with 15 Kronrod points and, from 7 of the same nodes, a Gauss
// estimate. The gap between the two serves as the error: if it is small enough the Kronrod value
// is returned, otherwise the interval is halved.
Real gauss_kronrod(const std::function<Real(Real)>& f, Real lo, Real hi, Real tol, int depth = 0) {
  const Real c = (lo + hi) / 2, h = (hi - lo) / 2;
  Real kronrod = KRONROD_WEIGHTS[7] * f(c);
  Real gauss = GAUSS_WEIGHTS[3] * f(c);
  for (int i = 0; i < 7; ++i) {
    const Real pair = f(c - h * GK_NODES[i]) + f(c + h * GK_NODES[i]);
    kronrod += KRONROD_WEIGHTS[i] * pair;
    // Seven symmetric pairs plus the centre already added make the 15 points; i / 2 maps the nodes
    // 1, 3 and 5 to Gauss weights 0, 1 and 2.
    if (i % 2 == 1) gauss += GAUSS_WEIGHTS[i / 2] * pair;
  }
  kronrod *= h;
  gauss *= h;
  // The depth limit bounds the recursion when the gap stays above the tolerance; the value is then
  // returned as it is. Halving tol keeps the sum of both halves' allowances within the caller's.
  if (std::fabs(kronrod - gauss) <= tol || depth >= 40) return kronrod;
  return gauss_kronrod(f, lo, c, tol / 2, depth + 1) + gauss_kronrod(f, c, hi, tol / 2, depth + 1);
}

// Works in units of the Hubble distance and Hubble time, and takes nothing from the tested model
// but its four parameters. ok is the curvature fraction, what is left of 1 after the densities: 1
// - 2 - 2 = -3 for the closed, Lambda-rich model. It must be declared last, because members are
// initialised in declaration order and it reads om, ol and orad.
struct Reference {
  Real h0, om, ol, orad, ok;
  explicit Reference(const CosmologyModel& m)
      : h0(m.h0), om(m.omega_m), ol(m.omega_lambda), orad(m.omega_r), ok(1.0L - om - ol - orad) {}
  // F(a) is a^4 times (H / H0)^2, which stays finite at a = 0. The curvature term makes F(1) equal
  // 1, and a model whose F falls below zero in the past has no real expansion rate there.
  Real f(Real a) const { return ol * a * a * a * a + ok * a * a + om * a + orad; }
  // With x = ln a: d(chi) = a / sqrt(F) dx and H0 dt = a^2 / sqrt(F) dx.
  Real chi(Real a) const {
    return gauss_kronrod([this](Real x) { const Real a = std::exp(x); return a / std::sqrt(f(a)); }, std::log(a), 0, 1e-17L);
  }
  Real lookback(Real a) const {
    return gauss_kronrod([this](Real x) { const Real a = std::exp(x); return a * a / std::sqrt(f(a)); }, std::log(a), 0,
                         1e-17L);
  }
  // Below a = e^-120 the age integrand is far below any tolerance.
  Real age(Real a) const {
    // The lower limit replaces a = 0, whose logarithm is minus infinity. In the Milne model F =
    // a^2, so the integrand there is a itself, about 8e-53; with matter or radiation it falls
    // faster. A model of Lambda alone would not converge, as its integrand is 1 throughout, but
    // validation refuses it.
    return gauss_kronrod([this](Real x) { const Real a = std::exp(x); return a * a / std::sqrt(f(a)); }, -120,
                         std::log(a), 1e-17L);
  }
  Real hubble_distance() const { return 299792.458L / h0; }
  // 1 / H0 in Gyr: a megaparsec in km over H0, in units of 3.15576e16 s.
  Real hubble_time() const { return 3.085677581491367e19L / h0 / 3.15576e16L; }
  Real transverse(Real chi) const {
    // Curvature this small is treated as flat. The Planck-like fractions add up to 1 apart from
    // rounding, so they take this branch rather than a curved one with a k made of rounding error.
    if (std::fabs(ok) < 1e-12L) return chi;
    const Real k = std::sqrt(std::fabs(ok));
    return ok > 0 ? std::sinh(chi * k) / k : std::sin(chi * k) / k;
  }
  Real volume(Real chi) const {
    // The volume is the integral of transverse(chi)^2, without the factor 4 pi that the caller
    // adds. The curved forms tend to chi^3 / 3 as k goes to 0, but by a near cancellation that
    // this branch avoids.
    if (std::fabs(ok) < 1e-12L) return chi * chi * chi / 3;
    const Real k = std::sqrt(std::fabs(ok));
    const Real x = chi * k;
    return ok > 0 ? (std::sinh(2 * x) - 2 * x) / (4 * k * k * k) : (2 * x - std::sin(2 * x)) / (4 * k * k * k);
  }
};

::testing::AssertionResult close(double actual, Real expected, Real relative, Real absolute = 0) {
  const Real diff = std::fabs(static_cast<Real>(actual) - expected);
  // Either limit is enough. With the default absolute limit of 0 an expected value of exactly
  // zero, as for the distances at z 0, accepts nothing but zero.
  if (diff <= relative * std::fabs(expected) || diff <= absolute) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << static_cast<double>(expected) << ", got " << actual
                                       << " (relative " << static_cast<double>(diff / std::fabs(expected)) << ")";
}

struct NamedModel {
  const char* name;
  CosmologyModel model;
};

const NamedModel MODELS[] = {
    {"flat, Planck-like", {67.4, 0.315, 0.684908, 9.2e-05}},
    {"open, matter only", {70, 0.3, 0, 0}},
    {"open with Lambda", {50, 0.2, 0.3, 0.0001}},
    {"closed", {70, 1.5, 0.2, 0}},
    {"closed, Lambda-rich", {100, 2, 2, 0}},
    {"Milne", {70, 0, 0, 0}},
    {"Einstein-de Sitter", {70, 1, 0, 0}},
    {"radiation-rich", {60, 0.3, 0.6, 0.1}},
    {"flat, lowest H0", {10, 0.3, 0.7, 0}},
    {"flat, highest H0", {200, 0.3, 0.7, 0}},
};

const double REDSHIFTS[] = {0, 0.001, 0.01, 0.1, 0.5, 1, 2, 5, 10, 100, 1000, 10000};

TEST(CosmologyModel, AgreesWithIndependentQuadrature) {
  for (const NamedModel& nm : MODELS) {
    const CosmologyModel& m = nm.model;
    const Reference ref(m);
    ASSERT_TRUE(validate_cosmology(m).ok()) << nm.name;
    // cosmology_integral answers in Hubble times, so it is compared with age(1) without t_h. The
    // result is then handed to cosmology_distances for every redshift.
    Result<double> present = cosmology_integral(m, 1.0);
    ASSERT_TRUE(present.ok()) << nm.name << ": " << present.error();
    const Real t_h = ref.hubble_time();
    const Real d_h = ref.hubble_distance();
    const Real present_age = ref.age(1);
    EXPECT_TRUE(close(*present, present_age, 1e-8)) << nm.name << " present age";

    for (double z : REDSHIFTS) {
      const std::string where = std::string(nm.name) + " at z " + std::to_string(z);
      const Real a = 1 / (1 + static_cast<Real>(z));
      const Real chi = z == 0 ? 0 : ref.chi(a);
      Result<CosmologyDistances> d = cosmology_distances(m, z, *present);
      // In a closed model the transverse distance goes as sin(chi k), which is back at zero when
      // chi k reaches pi. With ok = -3 that is at chi = 1.814, and from there on the model must
      // refuse instead of returning a distance.
      if (ref.ok < 0 && chi * std::sqrt(-ref.ok) >= M_PI) {
        ASSERT_FALSE(d.ok()) << where;
        EXPECT_EQ(d.error(),
                  "Closed-model distance reaches the first antipode; a unique angular distance is no longer supported.");
        continue;
      }
      ASSERT_TRUE(d.ok()) << where << ": " << d.error();
      const Real dm = ref.transverse(chi) * d_h;
      EXPECT_TRUE(close(d->expansion_rate, ref.h0 * std::sqrt(ref.f(a)) / (a * a), 1e-8)) << where << " H(z)";
      EXPECT_TRUE(close(d->radial_comoving, chi * d_h, 1e-8)) << where << " D_C";
      EXPECT_TRUE(close(d->transverse_comoving, dm, 1e-8)) << where << " D_M";
      EXPECT_TRUE(close(d->angular_diameter, a * dm, 1e-8)) << where << " D_A";
      EXPECT_TRUE(close(d->luminosity, dm / a, 1e-8)) << where << " D_L";
      EXPECT_TRUE(close(d->lookback_time, z == 0 ? 0 : ref.lookback(a) * t_h, 1e-8)) << where << " lookback";
      // The absolute limit takes over once the age is below 0.01 Hubble times. In the Einstein-de
      // Sitter model at z 10000 it is about 6.7e-7, where 1e-8 relative would allow only 6.7e-15.
      EXPECT_TRUE(close(d->age_at_emission, ref.age(a) * t_h, 1e-8, 1e-10 * t_h)) << where << " age at emission";
      EXPECT_TRUE(close(d->present_age, present_age * t_h, 1e-8)) << where << " present age";
      EXPECT_TRUE(close(d->comoving_volume, 4 * M_PI * d_h * d_h * d_h * ref.volume(chi), 1e-8)) << where << " volume";
      EXPECT_TRUE(close(d->proper_scale, 1000 * a * dm * 4.84813681109536e-6L, 1e-8)) << where << " proper scale";
      EXPECT_TRUE(close(d->cmb_temperature, 2.7255L / a, 1e-12)) << where << " CMB";
    }
  }
}

TEST(CosmologyModel, ClosedForms) {
  // Einstein-de Sitter: the age is two thirds of the Hubble time; at H0 70
  // the Hubble time is 13.968460 Gyr and the age 9.312306873 Gyr.
  const CosmologyModel eds{70, 1, 0, 0};
  Result<double> age = cosmology_integral(eds, 1.0);
  ASSERT_TRUE(age.ok());
  // With matter alone F = a, so the age is the integral of sqrt(a) from 0 to 1, which is 2/3.
  EXPECT_NEAR(*age, 2.0 / 3.0, 1e-12);
  Result<CosmologyDistances> now = cosmology_distances(eds, 0, *age);
  ASSERT_TRUE(now.ok());
  EXPECT_NEAR(now->present_age, 9.312306873, 5e-10);
  // ... and the age at emission scales as a^(3/2).
  Result<CosmologyDistances> z3 = cosmology_distances(eds, 3, *age);
  ASSERT_TRUE(z3.ok());
  // z 3 means a = 1/4, and (1/4)^(3/2) = 1/8.
  EXPECT_NEAR(z3->age_at_emission, 9.312306873 / 8, 1e-9);

  // Milne: D_C = D_H ln(1 + z), the age is the Hubble time.
  const CosmologyModel milne{70, 0, 0, 0};
  Result<double> milne_age = cosmology_integral(milne, 1.0);
  ASSERT_TRUE(milne_age.ok());
  // Here F = a^2 and the integrand over a is 1 throughout, giving an age of 1 Hubble time.
  EXPECT_NEAR(*milne_age, 1.0, 1e-12);
  Result<CosmologyDistances> d = cosmology_distances(milne, 1, *milne_age);
  ASSERT_TRUE(d.ok());
  EXPECT_NEAR(d->radial_comoving, 299792.458 / 70 * std::log(2.0), 1e-7);
}

TEST(CosmologyModel, PresentDayAndPlanckLikeDefaults) {
  const CosmologyModel planck{67.4, 0.315, 0.684908, 9.2e-05};
  Result<double> age = cosmology_integral(planck, 1.0);
  ASSERT_TRUE(age.ok());
  Result<CosmologyDistances> now = cosmology_distances(planck, 0, *age);
  ASSERT_TRUE(now.ok());
  EXPECT_EQ(now->scale_factor, 1.0);
  EXPECT_EQ(now->radial_comoving, 0.0);
  EXPECT_EQ(now->transverse_comoving, 0.0);
  EXPECT_EQ(now->angular_diameter, 0.0);
  EXPECT_EQ(now->luminosity, 0.0);
  EXPECT_EQ(now->lookback_time, 0.0);
  EXPECT_EQ(now->comoving_volume, 0.0);
  EXPECT_NEAR(now->expansion_rate, 67.4, 1e-12);
  EXPECT_EQ(now->age_at_emission, now->present_age);
  EXPECT_EQ(now->cmb_temperature, 2.7255);
  EXPECT_NEAR(now->present_age, 13.79, 0.005);

  Result<CosmologyDistances> z1 = cosmology_distances(planck, 1, *age);
  ASSERT_TRUE(z1.ok());
  EXPECT_EQ(z1->transverse_comoving, z1->radial_comoving);  // flat within 1e-12
  EXPECT_NEAR(z1->radial_comoving, 3401, 0.5);
  EXPECT_NEAR(z1->angular_diameter, 1700, 0.5);
  EXPECT_NEAR(z1->luminosity, 6802, 0.5);
}

TEST(CosmologyModel, RefusalsAndLimits) {
  const std::string no_big_bang =
      "This model has no finite Big-Bang age. Supply positive matter/radiation or an expanding Milne branch.";
  const std::string bounce =
      "This model has a non-expanding or nearly singular past branch; its Big-Bang age is not supported.";
  const std::string range = "Supported model range: H0 10-200 km/s/Mpc; Omega_m and Omega_L 0-2; Omega_r 0-0.1.";
  struct Case {
    CosmologyModel m;
    std::string error;  // empty: accepted
  };
  // The bounce case has curvature -1.01, so F / a = 2a^3 - 1.01a + 0.01, which is -0.266 at a =
  // 0.4. With Omega_L 1.2, F / a = 1.2a^3 - 0.5a + 0.3 has its minimum near a = 0.37 and is still
  // 0.176 there.
  const Case cases[] = {
      {{70, 0, 0, 0}, ""},
      {{70, 0, 1, 0}, no_big_bang},
      {{70, 0, 0.5, 0}, ""},  // an open empty model with Lambda still starts from a = 0
      {{70, 0.01, 2, 0}, bounce},
      {{70, 0.3, 1.2, 0}, ""},  // closed, with its minimum of F well above zero
      {{200, 0.3, 0.7, 0}, ""},
      {{200.0000001, 0.3, 0.7, 0}, range},
      {{9.9999999, 0.3, 0.7, 0}, range},
      {{70, 2.0000001, 0, 0}, range},
      {{70, 0.3, 0.7, 0.1000001}, range},
      {{70, -1e-9, 0.7, 0}, range},
      {{NAN, 0.3, 0.7, 0}, "Cosmological parameters must be finite."},
      {{70, 0.3, INFINITY, 0}, "Cosmological parameters must be finite."},
  };
  for (const Case& c : cases) {
    Status s = validate_cosmology(c.m);
    EXPECT_EQ(s.ok() ? "" : s.error(), c.error) << c.m.h0 << " " << c.m.omega_m << " " << c.m.omega_lambda;
  }

  // Closed and Lambda-rich: distances at z 100, the antipode by z 1000.
  const CosmologyModel closed{70, 2, 2, 0};
  Result<double> age = cosmology_integral(closed, 1.0);
  ASSERT_TRUE(age.ok());
  EXPECT_TRUE(cosmology_distances(closed, 100, *age).ok());
  Result<CosmologyDistances> far = cosmology_distances(closed, 1000, *age);
  ASSERT_FALSE(far.ok());
  EXPECT_EQ(far.error(),
            "Closed-model distance reaches the first antipode; a unique angular distance is no longer supported.");

  // The casts keep this a list of doubles, since NAN and INFINITY are floats.
  for (double z : {-0.001, 10000.001, double(NAN), double(INFINITY)}) {
    Result<CosmologyDistances> d = cosmology_distances(closed, z, *age);
    ASSERT_FALSE(d.ok()) << z;
    EXPECT_EQ(d.error(), "Redshift must be finite and between 0 and 10,000.");
  }
  // z 10000 is the inclusive upper limit. The flat model is used because the closed one has
  // already reached its antipode by z 1000.
  EXPECT_TRUE(cosmology_distances(CosmologyModel{67.4, 0.315, 0.684908, 9.2e-05}, 10000, *age).ok());
}

TEST(CosmologyModel, UncheckedModelsFailWithASentence) {
  // A model that skipped validation: F turns negative before today.
  const CosmologyModel dips{70, 0.01, 2, 0};
  Result<double> age = cosmology_integral(dips, 1.0);
  ASSERT_FALSE(age.ok());
  EXPECT_EQ(age.error(), "Expansion becomes nonpositive or undefined for this model.");
  // At z 2, a = 1/3 and F / a is about -0.25. The present age is given as 1.0 because the integral
  // above returned none.
  Result<CosmologyDistances> d = cosmology_distances(dips, 2, 1.0);
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error(), "Expansion becomes nonpositive or undefined for this model.");
}

}  // namespace
}  // namespace orvessa
