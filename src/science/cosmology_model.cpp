// The FLRW background. Everything goes through F(a) = a^4 E(a)^2, a
// polynomial that stays finite at a = 0, and through one adaptive Simpson
// routine over three integrands.
#include "science/cosmology_model.h"

#include <cmath>

namespace orvessa {

namespace {

using namespace cosmo;

// Turns a cosmology model into ages and distances by integrating over the scale factor a, in units
// of the Hubble time and Hubble distance. Curvature comes from closure, so F(1) is 1 apart from
// rounding. Callers run validate_cosmology first, then cosmology_integral at a = 1 for the present
// age, and pass that age to cosmology_distances. Physical units enter only at the end, when the
// dimensionless results are multiplied by c / H0 or 1 / H0. A failed integration is carried in the
// integrator's failure flag and becomes an error result.
constexpr double PI = 3.141592653589793;
constexpr double FOUR_PI = 12.566370614359172;
constexpr double RAD_PER_ARCSEC = 4.84813681109536e-6;

// Absolute error target for a whole integral, in Hubble units: for H0 = 67.4 the Hubble time is
// about 14.5 Gyr, so 1e-10 is about 1.5 years.
constexpr double TOLERANCE = 1e-10;
// After 24 halvings a piece is 2^-24 (about 6e-8) of the range; if it still misses its tolerance,
// the integral is given up.
constexpr int MAX_DEPTH = 24;

constexpr const char* NONPOSITIVE = "Expansion becomes nonpositive or undefined for this model.";
constexpr const char* NOT_CONVERGED =
    "Numerical integration did not converge; choose parameters farther from a singular expansion branch.";
constexpr const char* UNDEFINED = "The supplied model produces an undefined cosmological result.";

// F(a) = Omega_L a^4 + Omega_k a^2 + Omega_m a + Omega_r.
struct Expansion {
  double ol, ok, om, orad;
  explicit Expansion(const CosmologyModel& m)
      : ol(m.omega_lambda), ok(curvature_fraction(m)), om(m.omega_m), orad(m.omega_r) {}
  double f(double a) const {
    const double a2 = a * a;
    return ol * a2 * a2 + ok * a2 + om * a + orad;
  }
  double slope(double a) const { return 4.0 * ol * a * a * a + 2.0 * ok * a + om; }
};

// NaN fails the first comparison and infinity the second, so a valid value can be put under the
// square root and divided by.
bool valid(double f) { return f > 0.0 && std::isfinite(f); }

enum class Integrand { Age, Comoving, Lookback };
enum class Failure { None, Nonpositive, NotConverged };

// One adaptive Simpson integration of one integrand; the integrand is a
// template argument so the innermost evaluation inlines.
template <Integrand KIND>
struct Integrator {
  Expansion e;
  // Nothing resets this flag, so an Integrator serves one integral only.
  Failure failure = Failure::None;

  // The integrand at x (s = sqrt(a) for the age, a otherwise); a failure is
  // recorded and ends the integration.
  double at(double x) {
    const double a = KIND == Integrand::Age ? x * x : x;
    const double f = e.f(a);
    if (!valid(f)) {
      failure = Failure::Nonpositive;
      // The zero is a placeholder; the flag must be tested before the value is used.
      return 0.0;
    }
    // From dt = da / (a E) = a da / sqrt(F); substituting a = s^2 and da = 2 s ds gives 2 s^3 /
    // sqrt(F).
    if constexpr (KIND == Integrand::Age) return 2.0 * x * x * x / std::sqrt(f);
    if constexpr (KIND == Integrand::Comoving) return 1.0 / std::sqrt(f);
    return a / std::sqrt(f);
  }

  // The samples and the estimate for the whole piece are passed down, so each level evaluates just
  // two new points, the quarter points.
  double simpson(double lo, double mid, double hi, double flo, double fmid, double fhi, double whole, double eps,
                 int depth) {
    const double flq = at((lo + mid) / 2.0);
    const double frq = at((mid + hi) / 2.0);
    if (failure != Failure::None) return 0.0;
    const double left = (mid - lo) / 6.0 * (flo + 4.0 * flq + fmid);
    const double right = (hi - mid) / 6.0 * (fmid + 4.0 * frq + fhi);
    const double delta = left + right - whole;
    // Simpson's error falls about 16-fold when the step is halved, so delta is about 15 times the
    // error left in left + right. Adding delta / 15 cancels its leading term.
    if (std::fabs(delta) <= 15.0 * eps) return left + right + delta / 15.0;
    if (depth == 0) {
      failure = Failure::NotConverged;
      return 0.0;
    }
    // Each half gets half the tolerance, so the errors of all accepted pieces add up to no more
    // than the original eps.
    const double l = simpson(lo, (lo + mid) / 2.0, mid, flo, flq, fmid, left, eps / 2.0, depth - 1);
    if (failure != Failure::None) return 0.0;
    return l + simpson(mid, (mid + hi) / 2.0, hi, fmid, frq, fhi, right, eps / 2.0, depth - 1);
  }

  // Over [lo, hi] with the integrand's end values already known.
  Result<double> integrate(double lo, double hi, double flo, double fhi) {
    const double mid = (lo + hi) / 2.0;
    const double fmid = at(mid);
    if (failure != Failure::None) return fail(NONPOSITIVE);
    const double whole = (hi - lo) / 6.0 * (flo + 4.0 * fmid + fhi);
    const double v = simpson(lo, mid, hi, flo, fmid, fhi, whole, TOLERANCE, MAX_DEPTH);
    switch (failure) {
      case Failure::None: return v;
      case Failure::Nonpositive: return fail(NONPOSITIVE);
      case Failure::NotConverged: return fail(NOT_CONVERGED);
    }
    return v;
  }
};

template <Integrand KIND>
Result<double> integrate_over_a(const CosmologyModel& m, double a_e) {
  // Plain a is a good variable here because the range starts at emission, with a at least about
  // 1e-4, and not at the Big Bang.
  Integrator<KIND> in{Expansion(m)};
  const double flo = in.at(a_e);
  const double fhi = in.at(1.0);
  if (in.failure != Failure::None) return fail(NONPOSITIVE);
  return in.integrate(a_e, 1.0, flo, fhi);
}

bool nonnegative(double v) { return v >= 0.0 && std::isfinite(v); }

}  // namespace

double curvature_fraction(const CosmologyModel& m) { return 1.0 - m.omega_m - m.omega_lambda - m.omega_r; }

double shown_curvature(const CosmologyModel& m) {
  const double ok = curvature_fraction(m);
  return std::fabs(ok) < FLAT_CURVATURE ? 0.0 : ok;
}

double hubble_distance_mpc(double h0) { return SPEED_OF_LIGHT_KM_S / h0; }

double hubble_time_gyr(double h0) { return 1.0 / (h0 * 1000.0 / MPC_M * GYR_S); }

Status validate_cosmology(const CosmologyModel& m) {
  if (!std::isfinite(m.h0) || !std::isfinite(m.omega_m) || !std::isfinite(m.omega_lambda) ||
      !std::isfinite(m.omega_r)) {
    return fail("Cosmological parameters must be finite.");
  }
  if (!(m.h0 >= 10.0 && m.h0 <= 200.0 && m.omega_m >= 0.0 && m.omega_m <= 2.0 && m.omega_lambda >= 0.0 &&
        m.omega_lambda <= 2.0 && m.omega_r >= 0.0 && m.omega_r <= 0.1)) {
    return fail("Supported model range: H0 10-200 km/s/Mpc; Omega_m and Omega_L 0-2; Omega_r 0-0.1.");
  }
  const double ok = curvature_fraction(m);
  // Without matter and radiation F = a^2 (Omega_L a^2 + Omega_k). With Omega_k = 0 the age
  // integral diverges logarithmically, and with Omega_k < 0 F is negative near a = 0.
  if (m.omega_m == 0.0 && m.omega_r == 0.0 && ok <= 0.0) {
    return fail(
        "This model has no finite Big-Bang age. Supply positive matter/radiation or an expanding Milne branch.");
  }
  if (m.omega_lambda > 0.0 && ok < 0.0) {
    // F' is smallest at l; when it changes sign between l and today, F has a
    // minimum there, and a minimum at or near zero is a bounce.
    const Expansion e(m);
    // The zero of F'' = 12 Omega_L a^2 + 2 Omega_k. For Omega_m = 0.1, Omega_L = 2, Omega_r = 0,
    // Omega_k is -1.1 and l is 0.303; F' then vanishes at a = 0.5, where F = -0.1, so the model is
    // rejected.
    const double l = std::sqrt(ok / (-6.0 * m.omega_lambda));
    if (l < 1.0 && e.slope(l) < 0.0 && e.slope(1.0) > 0.0) {
      double lo = l;
      double hi = 1.0;
      double r = l;
      // Bisection keeps F' negative at lo and nonnegative at hi; 80 halvings exhaust double
      // precision.
      for (int i = 0; i < 80; ++i) {
        r = (lo + hi) / 2.0;
        (e.slope(r) < 0.0 ? lo : hi) = r;
      }
      if (e.f(r) <= 1e-10) {
        return fail(
            "This model has a non-expanding or nearly singular past branch; its Big-Bang age is not supported.");
      }
    }
  }
  return {};
}

Result<double> cosmology_integral(const CosmologyModel& m, double a) {
  if (a == 0.0) return 0.0;
  // In s = sqrt(a) the integrand 2 s^3 / sqrt(F(s^2)) is smooth at the Big
  // Bang, where da / (a E) behaves like sqrt(a).
  const double s = std::sqrt(a);
  Integrator<Integrand::Age> in{Expansion(m)};
  // The lower end is passed as 0 below, not evaluated: without radiation F(0) is 0 and at() would
  // report a failure, though the integrand itself tends to 0.
  const double fhi = in.at(s);
  if (in.failure != Failure::None) return fail(NONPOSITIVE);
  return in.integrate(0.0, s, 0.0, fhi);
}

Result<CosmologyDistances> cosmology_distances(const CosmologyModel& m, double z, double present_age) {
  if (!(std::isfinite(z) && z >= 0.0 && z <= 10000.0)) return fail("Redshift must be finite and between 0 and 10,000.");
  const Expansion e(m);
  const double a = 1.0 / (1.0 + z);
  double chi = 0.0;
  double lookback = 0.0;
  // At z = 0 the range is empty, and chi and lookback stay exactly zero.
  if (a != 1.0) {
    if (!valid(e.f(a)) || !valid(e.f((a + 1.0) / 2.0)) || !valid(e.f(1.0))) return fail(NONPOSITIVE);
    Result<double> c = integrate_over_a<Integrand::Comoving>(m, a);
    if (!c) return std::move(c).take_error();
    Result<double> l = integrate_over_a<Integrand::Lookback>(m, a);
    if (!l) return std::move(l).take_error();
    chi = *c;
    lookback = *l;
  }
  Result<double> age = cosmology_integral(m, a);
  if (!age) return std::move(age).take_error();

  const double ok = curvature_fraction(m);
  double transverse = chi;
  if (std::fabs(ok) >= FLAT_CURVATURE) {
    const double k = std::sqrt(std::fabs(ok));
    if (ok > 0.0) {
      transverse = std::sinh(chi * k) / k;
    } else {
      // At chi * k = pi the sine returns to zero and beyond it turns negative, so no distance
      // could be read from it.
      if (chi * k >= PI) {
        return fail("Closed-model distance reaches the first antipode; a unique angular distance is no longer supported.");
      }
      transverse = std::sin(chi * k) / k;
    }
  }
  double volume = 0.0;
  // The closed forms below subtract nearly equal numbers when curvature is slight. This series in
  // Omega_k chi^2 takes either sign and also covers zero curvature; at the 1e-5 limit the first
  // dropped term is about 1e-18 of the result.
  if (std::fabs(chi * chi * ok) < 1e-5) {
    const double c2 = chi * chi;
    volume = (c2 * chi / 3.0) * (1.0 + ok * c2 / 5.0 + 2.0 * ok * ok * c2 * c2 / 105.0);
  } else if (ok > 0.0) {
    const double x = chi * std::sqrt(ok);
    volume = (std::sinh(2.0 * x) - 2.0 * x) / (4.0 * std::pow(ok, 1.5));
  } else {
    const double x = chi * std::sqrt(-ok);
    volume = (2.0 * x - std::sin(2.0 * x)) / (4.0 * std::pow(-ok, 1.5));
  }
  const double f = e.f(a);
  if (!valid(f)) return fail(NONPOSITIVE);

  const double dh = hubble_distance_mpc(m.h0);
  const double th = hubble_time_gyr(m.h0);
  CosmologyDistances d;
  d.z = z;
  d.scale_factor = a;
  // E = sqrt(F) / a^2. With Omega_m = 0.315, Omega_L = 0.684908, Omega_r = 9.2e-05 and z = 1,
  // F(0.5) is about 0.2004, so H is 1.79 times H0.
  d.expansion_rate = m.h0 * std::sqrt(f) / (a * a);
  d.radial_comoving = chi * dh;
  d.transverse_comoving = transverse * dh;
  // Luminosity and angular-diameter distance differ by (1 + z)^2, a factor of 4 at z = 1.
  d.angular_diameter = a * d.transverse_comoving;
  d.luminosity = d.transverse_comoving / a;
  d.lookback_time = lookback * th;
  d.age_at_emission = *age * th;
  d.present_age = present_age * th;
  d.comoving_volume = FOUR_PI * (dh * dh * dh) * volume;
  d.proper_scale = 1000.0 * d.angular_diameter * RAD_PER_ARCSEC;
  d.cmb_temperature = CMB_TODAY_K / a;
  for (double v : {d.expansion_rate, d.radial_comoving, d.transverse_comoving, d.angular_diameter, d.luminosity,
                   d.lookback_time, d.age_at_emission, d.present_age, d.comoving_volume, d.proper_scale,
                   d.cmb_temperature}) {
    if (!nonnegative(v)) return fail(UNDEFINED);
  }
  return d;
}

}  // namespace orvessa
