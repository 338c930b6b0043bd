// Stars, exoplanet signals, photometry and telescopes.
#include <algorithm>
#include <cmath>

#include "science/astro_tools.h"
#include "science/calc_constants.h"

namespace orvessa {

using namespace calc;

namespace {

// Computes properties of stars, transits, radial velocities, distances and telescopes from inputs
// in customary units, refuses input outside some of the simple models, and returns labelled result
// rows. Inputs are read from the span by position without a size check here, so the caller must
// pass a full set in the expected order. Three tools also plot a curve: they work out their scale
// values first, then call a helper for each of 241 points, and the helpers rely on limits the tool
// has already settled, such as a planet smaller than its star. No state is kept between calls.
constexpr double PLANCK_HC = 1.9864458571489286e-25;  // J m
constexpr double WIEN_B = 0.002897771955;            // m K
constexpr double LN_20 = 2.995732273553991;
constexpr double LN_400 = 5.991464547107982;  // the grid spans peak / 20 to 20 x peak
// One tenth of c, in m/s: the transit model ignores light-travel effects below it.
constexpr double TENTH_C = 29979245.8;

// Normalised B_lambda at one wavelength of the blackbody plot.
PlotPoint planck_point(double lambda, double lambda_peak, double temperature) {
  // The temperature cancels out here because lambda_peak is itself WIEN_B / T, so x_peak is about
  // 4.965 for any star.
  const double x_peak = PLANCK_HC / (BOLTZMANN * lambda_peak * temperature);
  const double x = PLANCK_HC / (lambda * BOLTZMANN * temperature);
  const double ratio = lambda_peak / lambda;
  const double ratio5 = ratio * ratio * ratio * ratio * ratio;
  // Dividing B_lambda by its peak value cancels the 2 h c^2 prefactor and leaves 1 at the peak.
  // expm1 keeps precision at long wavelengths, where x is small: at 20 x peak it is about 0.25.
  return {lambda * 1e6, std::expm1(x_peak) * ratio5 / std::expm1(x)};
}

// Stellar reflex velocity at one mean anomaly: Newton's method on Kepler's
// equation from the given start (the start at pi keeps e near 1 convergent).
double reflex_velocity(double mean_anomaly, double start, double e, double k, double omega) {
  // Needs 0 <= e < 1: the Newton denominator then stays positive and the square roots below are
  // real. If 40 steps do not reach the tolerance, the last estimate is used without a signal to
  // the caller.
  double ecc_anomaly = start;
  for (int step = 0; step < 40; ++step) {
    const double delta =
        (ecc_anomaly - e * std::sin(ecc_anomaly) - mean_anomaly) / (1.0 - e * std::cos(ecc_anomaly));
    ecc_anomaly -= delta;
    if (std::fabs(delta) < 1e-13) break;
  }
  // Half-angle form of the true anomaly. atan2 avoids dividing by cos(E / 2), which vanishes at E
  // = pi, where the result is nu = pi.
  const double nu = 2.0 * std::atan2(std::sqrt(1.0 + e) * std::sin(ecc_anomaly / 2.0),
                                     std::sqrt(1.0 - e) * std::cos(ecc_anomaly / 2.0));
  // The e cos(omega) term shifts the curve, so it runs from k (e cos(omega) - 1) to k (e
  // cos(omega) + 1) and is centred on zero only when that term vanishes.
  return k * (std::cos(nu + omega) + e * std::cos(omega));
}

}  // namespace

Result<CalcOutput> luminosity_tool(std::span<const double> x) {
  const double t = x[0];
  const double r = x[1] * SUN_RADIUS;
  const double d = x[2] * PARSEC;
  // The negated comparison also refuses a NaN. Inside the star, the inverse-square flux below
  // would have no meaning.
  if (!(d > r)) return fail("Observer distance must exceed the stellar radius for an external flux calculation.");
  const double surface_flux = t * t * (t * t) * STEFAN_BOLTZMANN;
  const double lum = FOUR_PI * r * r * surface_flux;
  // Wien's law in metres: 5772 K gives about 5.02e-7 m, reported as 502 nm.
  const double peak = WIEN_B / t;
  CalcOutput out = build_tool_output(
      {{"Bolometric luminosity", lum, "W"},
       {"Luminosity / nominal Sun", lum / SUN_LUMINOSITY, "Sun luminosities"},
       {"Surface radiant flux", surface_flux, "W/m^2"},
       {"Observer bolometric flux", lum / (FOUR_PI * d * d), "W/m^2"},
       {"B_lambda peak wavelength", 1e9 * peak, "nm"}},
      "The plotted curve is a theoretical blackbody normalized at the B_lambda peak; it contains no molecular or "
      "atomic spectral lines.");
  CalcPlot plot{"Calculated normalized Planck B_lambda", "Wavelength (micrometres)", "B_lambda / peak", {}};
  plot.points.reserve(241);
  for (int i = 0; i < 240; ++i) {
    // Samples are evenly spaced in the logarithm of wavelength, each about 1.025 times the one
    // before. At i = 0 the exponent is -ln 20, and at i = 120 it is zero, so the curve passes
    // through its maximum halfway.
    plot.points.push_back(planck_point(peak * std::exp(i * LN_400 / 240.0 - LN_20), peak, t));
  }
  // The last point is 20 x peak as exp(ln 20) rounds it.
  plot.points.push_back(planck_point(19.999999999999996 * peak, peak, t));
  out.plots.push_back(std::move(plot));
  return out;
}

// Adds point i (0 to 240) by finding how much of the star's disk the planet covers at that time.
// Limb darkening is left out, so flux lost is simply covered area over disk area. With a 4 hour
// duration the points run from -3 to +3 hours.
void transit_light_curve(const TransitGeometry& g, int i, CalcPlot& plot) {
  // The curve spans 1.5 transit durations centred on mid-transit.
  const double t = (i / 240.0 - 0.5) * g.duration_s * 1.5;
  const double phase = TWO_PI * t / g.period_s;
  const double rs = g.star_radius_m;
  const double rp = g.planet_radius_m;
  double blocked = 0.0;
  // The projected distance z is equally small when the planet is behind the star, so without this
  // test an occultation would be drawn as a transit.
  if (std::cos(phase) > 0.0) {  // the planet is on the near side
    // For an edge-on circular orbit the centres are this far apart on the sky; z is 0 at
    // mid-transit.
    const double z = std::fabs(std::sin(phase)) * g.orbit_m;
    double area = 0.0;
    if (z >= rs + rp) {
      area = 0.0;
    } else if (z <= rs - rp) {
      // The whole planet lies in front of the star, which gives the flat bottom of the curve with
      // depth (rp / rs)^2.
      area = PI * rp * rp;
    } else {
      // Partial overlap: cs and cp are the cosines of the half-angles that the shared chord spans
      // at the two centres. The clamps keep rounding near the contacts from pushing acos out of
      // its domain. Dividing by z is possible because this branch has z > rs - rp, which is
      // positive once transit_tool has checked the radii.
      const double cs = std::clamp((z * z + rs * rs - rp * rp) / (2.0 * z * rs), -1.0, 1.0);
      const double cp = std::clamp((z * z + rp * rp - rs * rs) / (2.0 * z * rp), -1.0, 1.0);
      const double k = (z - rp + rs) * (z + rp - rs) * (rp - z + rs) * (rs + z + rp);
      // Two circular sectors minus the kite they count twice. k is 16 times the squared area of
      // the triangle with sides z, rs and rp, so half its root is the kite's area; the max absorbs
      // a slightly negative k at a contact.
      area = rs * rs * std::acos(cs) + rp * rp * std::acos(cp) - 0.5 * std::sqrt(std::max(0.0, k));
    }
    blocked = area / (PI * rs * rs);
  }
  plot.points.push_back({t / 3600.0, std::clamp(1.0 - blocked, 0.0, 1.0)});
}

Result<CalcOutput> transit_tool(std::span<const double> x) {
  const double rp = x[0] * EARTH_RADIUS;
  const double rs = x[1] * SUN_RADIUS;
  const double a = x[2] * AU;
  const double period = x[3] * DAY;
  if (!(rp < rs)) return fail("This planet-transit tool requires a planet smaller than its host star.");
  // Keeps the asin argument below 1 and the two bodies from touching.
  if (!(a > rp + rs)) return fail("The orbital radius must exceed the combined stellar and planetary radii.");
  if (!(TWO_PI * a / period < TENTH_C)) {
    return fail(
        "This nonrelativistic circular transit model requires an orbital speed below 0.1c; check period and "
        "semimajor axis.");
  }
  const double s = (rp + rs) / a;
  // Outer contact happens when a sin(phase) = rs + rp, so half the transit lasts asin(s) P / (2
  // pi) and the whole lasts twice that. An Earth and Sun pair at 1 AU with a 365.25 day period
  // gives about 13.1 hours and a depth near 84 ppm.
  const double duration = std::asin(s) * period / PI;
  const double ratio = rp / rs;
  CalcOutput out = build_tool_output(
      {{"Uniform-disk transit depth", ratio * ratio * 1e6, "ppm"},
       {"Central first-to-fourth duration", duration / 3600.0, "hours"},
       {"Random-orientation transit probability", 100.0 * s, "percent"},
       {"Planet / star radius", ratio, ""}},
      "The light curve is a noiseless circular central transit calculation, not an observed light curve or "
      "detection probability.");
  CalcPlot plot{"Calculated uniform-disk central transit", "Time from centre (hours)", "Relative flux", {}};
  plot.points.reserve(241);
  const TransitGeometry g{duration, period, a, rs, rp};
  for (int i = 0; i <= 240; ++i) transit_light_curve(g, i, plot);
  out.plots.push_back(std::move(plot));
  return out;
}

Result<CalcOutput> radial_velocity_tool(std::span<const double> x) {
  // Mass parameters G M and G m; their ratios are the mass ratios.
  const double star = x[0] * SUN_GM;
  const double companion = x[1] * JUPITER_GM;
  const double period = x[2] * DAY;
  const double e = x[3];
  const double incl = x[4] * RAD_PER_DEG;
  const double omega = x[5] * RAD_PER_DEG;
  const double mu = star + companion;
  // Kepler's third law in the form a^3 = mu (P / 2 pi)^2, where mu is the sum of both mass
  // parameters.
  const double n = period / TWO_PI;
  const double a = std::cbrt(n * n * mu);  // relative orbit
  // The guard gets the periapsis distance, the smallest separation on the orbit, where the bodies
  // move fastest.
  if (Status s = newtonian_guard((1.0 - e) * a, mu); !s) return std::move(s).take_error();
  // cbrt(2 pi G / P) m / (M + m)^(2/3) with G folded into the mass parameters.
  const double k = std::cbrt(TWO_PI / period) * companion * std::fabs(std::sin(incl)) /
                   std::pow(mu, 0.6666666666666666) / std::sqrt(1.0 - e * e);
  CalcOutput out = build_tool_output(
      {{"Stellar RV semi-amplitude K", k, "m/s"},
       {"Relative semimajor axis", a / AU, "AU"},
       {"Star barycentric semimajor axis", companion * a / (star + companion) / 1000.0, "km"},
       {"Companion / stellar mass", companion / star, ""}},
      "The curve is a calculated one-companion Keplerian signal; it is not a detection or a fit to radial-velocity "
      "observations.");
  CalcPlot plot{"Calculated stellar reflex velocity", "Mean orbital phase", "Radial velocity (m/s)", {}};
  plot.points.reserve(241);
  for (int j = 0; j < 240; ++j) {
    const double mean_anomaly = TWO_PI * j / 240.0;
    // Phase is mean anomaly over 2 pi, so the points are equally spaced in time and phase 0 is
    // periapsis.
    plot.points.push_back({j / 240.0, reflex_velocity(mean_anomaly, e < 0.8 ? mean_anomaly : PI, e, k, omega)});
  }
  // The closing point solves at the double just below 2 pi.
  constexpr double last = 6.283185307179585;
  plot.points.push_back({1.0, reflex_velocity(last, e < 0.8 ? last : PI, e, k, omega)});
  out.plots.push_back(std::move(plot));
  return out;
}

Result<CalcOutput> parallax_distance_tool(std::span<const double> x) {
  // The parallax is in milliarcseconds and must be positive: 10 gives 100 pc and a distance
  // modulus of 5.
  const double d = 1000.0 / x[0];
  return build_tool_output({{"Inverse-parallax distance", d, "pc"},
                            {"Inverse-parallax distance", d * PARSEC / LIGHT_YEAR, "light-years"},
                            {"Unextinguished distance modulus", 5.0 * std::log10(d / 10.0), "mag"}},
                           "No parallax uncertainty or zero-point correction is supplied; this simple inverse is "
                           "not a statistical distance estimate.");
}

Result<CalcOutput> photometric_distance_tool(std::span<const double> x) {
  // Apparent minus absolute magnitude minus extinction. A modulus of 5 gives 10^(10 / 5) = 100 pc;
  // more extinction brings the object nearer.
  const double modulus = x[0] - x[1] - x[2];
  const double d = std::pow(10.0, (modulus + 5.0) / 5.0);
  return build_tool_output({{"Extinction-corrected distance modulus", modulus, "mag"},
                            {"Photometric distance", d, "pc"},
                            {"Photometric distance", PARSEC * d / LIGHT_YEAR, "light-years"}});
}

Result<CalcOutput> magnitude_difference_tool(std::span<const double> x) {
  const double delta = x[0] - x[1];
  // Smaller magnitudes are brighter, hence the minus sign: a delta of 5 gives a flux ratio of 0.01
  // and an inverse of 100.
  const double r = std::pow(10.0, -0.4 * delta);
  return build_tool_output({{"First minus second magnitude", delta, "mag"},
                            {"First flux / second flux", r, ""},
                            {"Second flux / first flux", 1.0 / r, ""}});
}

Result<CalcOutput> angular_size_tool(std::span<const double> x) {
  const double r_km = x[0];
  const double d = x[1] * AU;
  if (!(d > 1000.0 * r_km)) return fail("Observer distance must exceed the spherical object's radius.");
  // asin rather than atan, because the line of sight to the limb is tangent to the sphere. A
  // radius of 695700 km at 1 AU gives a diameter of about 1918 arcseconds.
  const double theta = std::asin(1000.0 * r_km / d);
  const double diameter_arcsec = ARCSEC_PER_RAD * (2.0 * theta);
  return build_tool_output({{"Angular diameter", diameter_arcsec, "arcseconds"},
                            {"Angular diameter", 2.0 * theta * DEG_PER_RAD, "degrees"},
                            {"Angular radius", diameter_arcsec / 2.0, "arcseconds"}});
}

Result<CalcOutput> telescope_tool(std::span<const double> x) {
  const double lambda = x[2] * 1e-9;
  const double aperture = x[0] * 0.001;
  if (!(lambda / aperture < 0.1)) {
    return fail("The small-angle diffraction approximation requires wavelength much smaller than aperture.");
  }
  const double focal = x[1] * 0.001;
  // Pixel pitch over focal length is an angle in radians: 4 um at 1000 mm is 4e-6, or about 0.83
  // arcseconds per pixel.
  const double pixel = x[3] * 1e-6 / focal;
  if (!(pixel < 0.1)) return fail("Pixel pitch must be much smaller than focal length for this small-angle plate scale.");
  // 550 nm through a 200 mm aperture gives about 0.69 arcseconds.
  const double rayleigh = 1.22 * lambda / aperture * ARCSEC_PER_RAD;
  const double scale = pixel * ARCSEC_PER_RAD;
  const double half = aperture / 2.0;
  // The area is that of the full circle, with no central obstruction subtracted; 10000 turns m^2
  // into cm^2.
  return build_tool_output({{"Rayleigh angular separation", rayleigh, "arcseconds"},
                            {"Angular pixel scale", scale, "arcseconds/pixel"},
                            {"Focal ratio", focal / aperture, "f/"},
                            {"Geometric collecting area", PI * half * half * 10000.0, "cm^2"},
                            {"Pixels per Rayleigh separation", rayleigh / scale, "pixels"}},
                           "Rayleigh separation is 1.22 lambda/D, not the full Airy-disk diameter. Real observing "
                           "resolution is often set by atmospheric seeing.");
}

}  // namespace orvessa
