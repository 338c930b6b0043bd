// Orbits and planetary bodies in plain Newtonian physics.
#include <algorithm>
#include <cmath>

#include "science/astro_tools.h"
#include "science/calc_constants.h"

namespace orvessa {

using namespace calc;

// One Schwarzschild radius is 2 mu/c^2, so the threshold of 200 mu/c^2 is 100 of them. For one
// solar mass, mu/c^2 is about 1.48 km and the threshold about 295 km. A distance exactly on it, or
// NaN, is refused.
Status newtonian_guard(double distance_m, double mu) {
  if (distance_m > 200.0 * mu / C2) return {};
  return fail(
      "This Newtonian approximation requires distances greater than 100 Schwarzschild radii. Use a relativistic "
      "model for compact objects.");
}

// Takes Earth masses and a mean radius in km. One Earth mass at 6371 km gives about 9.82 m/s^2 and
// an escape speed of 11.19 km/s.
Result<CalcOutput> surface_gravity_tool(std::span<const double> x) {
  const double r = x[1] * 1000.0;
  const double m = x[0] * EARTH_MASS;
  // Gravity and escape speed come straight from GM; the mass in kg is needed only for the density.
  const double mu = x[0] * EARTH_GM;
  // For a positive mass this also stops a zero radius before the divisions below.
  if (Status s = newtonian_guard(r, mu); !s) return std::move(s).take_error();
  const double g = mu / (r * r);
  return build_tool_output(
      {{"Surface gravity", g, "m/s^2"},
       {"Surface gravity / standard g", g / STANDARD_GRAVITY, "g"},
       {"Mean density", m / (FOUR_PI * r * r * r / 3.0), "kg/m^3"},
       {"Escape speed", std::sqrt(2.0 * mu / r) / 1000.0, "km/s"},
       {"Gravitational parameter", mu, "m^3/s^2"},
       {"Surface escape energy per mass", mu / r, "J/kg"}},
      "Calculated from the supplied mass and mean radius; not an atmosphere or interior-composition measurement.");
}

// Takes the central mass in solar masses, the semimajor axis in AU and the eccentricity.
Result<CalcOutput> orbit_tool(std::span<const double> x) {
  const double a = x[1] * AU;
  const double e = x[2];
  // Periapsis is the closest point, so guarding it covers the whole orbit. With positive mass and
  // axis, an eccentricity of 1 or more makes q zero or negative, which the guard refuses too.
  const double q = (1.0 - e) * a;
  const double mu = x[0] * SUN_GM;
  if (Status s = newtonian_guard(q, mu); !s) return std::move(s).take_error();
  // Kepler's third law: 1 AU around one solar mass gives about 365.26 days.
  const double period = TWO_PI * std::sqrt(a * a * a / mu);
  const double period_days = period / DAY;
  const double apoapsis = a * (1.0 + e);
  // Vis-viva speed at r metres; the rows and the plot share it, so they agree at the apsides.
  const auto speed_km_s = [a, mu](double r) { return std::sqrt((2.0 / r - 1.0 / a) * mu) / 1000.0; };

  CalcOutput out;
  out.rows = {make_result_row("Orbital period", period_days, "days"),
              make_result_row("Orbital period", period / JULIAN_YEAR, "Julian years"),
              make_result_row("Periapsis", q / AU, "AU"),
              make_result_row("Apoapsis", apoapsis / AU, "AU"),
              make_result_row("Periapsis speed", speed_km_s(q), "km/s"),
              make_result_row("Apoapsis speed", speed_km_s(apoapsis), "km/s"),
              make_result_row("Mean angular motion", 360.0 / period_days, "degrees/day")};

  CalcPlot plot{"Calculated orbital speed", "True anomaly (degrees)", "Speed (km/s)", {}};
  plot.points.reserve(241);
  // Semi-latus rectum: p / (1 + e cos nu) is the distance at true anomaly nu. At i = 120, nu is
  // 180 degrees and the distance becomes a(1 + e), the apoapsis.
  const double p = a * (1.0 - e * e);
  for (int i = 0; i < 240; ++i) {
    const double nu = TWO_PI * i / 240.0;
    plot.points.push_back({nu * DEG_PER_RAD, speed_km_s(p / (1.0 + e * std::cos(nu)))});
  }
  // The closing point repeats the start exactly rather than trusting cos(2 pi).
  plot.points.push_back({360.0, speed_km_s(p / (1.0 + e))});
  out.plots.push_back(std::move(plot));
  return out;
}

Result<CalcOutput> circular_orbit_tool(std::span<const double> x) {
  const double mu = x[0] * SUN_GM;
  // Seconds per radian, the reciprocal of the mean motion, so a^3 = n^2 mu. A period of 365.25
  // days around one solar mass gives about 1 AU.
  const double n = x[1] * DAY / TWO_PI;
  const double a = std::cbrt(n * n * mu);
  if (Status s = newtonian_guard(a, mu); !s) return std::move(s).take_error();
  return build_tool_output({{"Semimajor axis", a / AU, "AU"},
                            {"Semimajor axis", a / 1000.0, "km"},
                            {"Circular reference speed", std::sqrt(mu / a) / 1000.0, "km/s"}});
}

Result<CalcOutput> vis_viva_tool(std::span<const double> x) {
  const double e = x[2];
  const double r = x[3] * AU;
  const double a = x[1] * AU;
  const double q = (1.0 - e) * a;
  // The tolerance of a part in 10^12 lets a distance typed as the apsis itself pass.
  if (!(r >= 0.999999999999 * q && r <= (1.0 + e) * a * 1.000000000001)) {
    // With a = 1 AU and e = 0.5 the accepted range is 0.5 to 1.5 AU. The negated test also sends
    // NaN here.
    return fail("The distance must lie between this ellipse's periapsis and apoapsis.");
  }
  const double mu = x[0] * SUN_GM;
  // Checks periapsis rather than the current distance, since the body passes there on the same
  // orbit.
  if (Status s = newtonian_guard(q, mu); !s) return std::move(s).take_error();
  return build_tool_output({{"Orbital speed", std::sqrt((2.0 / r - 1.0 / a) * mu) / 1000.0, "km/s"},
                            {"Local circular speed", std::sqrt(mu / r) / 1000.0, "km/s"},
                            {"Local escape speed", std::sqrt(2.0 * mu / r) / 1000.0, "km/s"},
                            {"Specific orbital energy", -mu / (2.0 * a), "J/kg"}});
}

Result<CalcOutput> hohmann_transfer_tool(std::span<const double> x) {
  const double r1 = x[1] * AU;
  const double r2 = x[2] * AU;
  // The tolerance is relative, so it works at any orbit size; two zero radii are refused as well.
  if (!(std::fabs(r1 - r2) > std::max(r1, r2) * 1e-12)) {
    return fail("Choose two different circular orbit radii; identical orbits need no Hohmann transfer.");
  }
  const double mu = x[0] * SUN_GM;
  if (Status s = newtonian_guard(std::min(r1, r2), mu); !s) return std::move(s).take_error();
  // Signed burns: an outward-to-inward transfer gives negative (retrograde) ones.
  const double dv1 = (std::sqrt(2.0 * r2 / (r1 + r2)) - 1.0) * std::sqrt(mu / r1);
  // From 1 to 1.524 AU around the Sun the burns are about 2.95 and 2.65 km/s, and the coast takes
  // about 259 days.
  const double dv2 = (1.0 - std::sqrt(2.0 * r1 / (r1 + r2))) * std::sqrt(mu / r2);
  // The coast is half the period of this ellipse, hence PI rather than TWO_PI in its row.
  const double at = (r1 + r2) / 2.0;
  return build_tool_output(
      {{"First tangential burn", dv1 / 1000.0, "km/s"},
       {"Second tangential burn", dv2 / 1000.0, "km/s"},
       {"Total absolute delta-v", (std::fabs(dv1) + std::fabs(dv2)) / 1000.0, "km/s"},
       {"Coast time", PI * std::sqrt(at * at * at / mu) / DAY, "days"},
       {"Transfer semimajor axis", at / AU, "AU"}},
      "Negative burns are retrograde. Planetary departure, arrival capture and launch-window geometry are not "
      "included.");
}

Result<CalcOutput> hill_radius_tool(std::span<const double> x) {
  // The mass ratio is the ratio of the mass parameters: G cancels.
  const double mu_secondary = x[0] * EARTH_GM;
  const double mu_primary = x[1] * SUN_GM;
  const double ratio = mu_secondary / mu_primary;
  // Negating the comparison also refuses the NaN that two zero masses produce.
  if (!(ratio < 0.01)) return fail("The Hill approximation requires a secondary-to-primary mass ratio below 0.01.");
  // Uses the periapsis distance, where the Hill radius is smallest.
  const double d = (1.0 - x[3]) * x[2] * AU;
  if (Status s = newtonian_guard(d, mu_primary); !s) return std::move(s).take_error();
  // For Earth and the Sun the ratio is about 3.0e-6 and k about 0.01, so d = 0.983 AU gives about
  // 1.47 million km.
  const double k = std::cbrt(ratio / 3.0);
  return build_tool_output({{"Periapsis Hill radius", d * k / 1000.0, "km"},
                            {"Periapsis Hill radius", d * k / AU, "AU"},
                            {"Secondary / primary mass", ratio, ""}},
                           "This is an approximate tidal scale, not a guaranteed stable satellite-orbit boundary.");
}

Result<CalcOutput> roche_limit_tool(std::span<const double> x) {
  const double r = x[0] * 1000.0;
  const double rho_primary = x[1];
  const double rho_satellite = x[2];
  const double m = FOUR_PI * r * r * r * rho_primary / 3.0;
  if (Status s = newtonian_guard(r, G * m); !s) return std::move(s).take_error();
  // Equal densities give k = 1 and limits of 2.44 and 1.26 radii; a primary eight times denser
  // doubles both.
  const double k = std::cbrt(rho_primary / rho_satellite);
  return build_tool_output({{"Fluid Roche distance", 2.44 * r * k / 1000.0, "km"},
                            {"Rigid Roche distance", 1.26 * r * k / 1000.0, "km"},
                            {"Fluid limit / primary radius", 2.44 * k, ""}},
                           "Distances are measured from the primary's centre. Coefficients are idealized and do not "
                           "predict disruption of every real moon.");
}

Result<CalcOutput> equilibrium_temperature_tool(std::span<const double> x) {
  const double d = x[1] * AU;
  const double flux = x[0] * SUN_LUMINOSITY / (FOUR_PI * d * d);
  const double absorbed = (1.0 - x[2]) * flux / x[3];
  // At 1 AU from one solar luminosity, with x[2] = 0.3 and x[3] = 4, the flux is about 1361 W/m^2,
  // the absorbed part about 238 W/m^2 and the temperature about 255 K.
  const double t = std::pow(absorbed / STEFAN_BOLTZMANN, 0.25);
  return build_tool_output({{"Incident stellar flux", flux, "W/m^2"},
                            {"Redistributed absorbed flux", absorbed, "W/m^2"},
                            {"Equilibrium temperature", t, "K"}},
                           "Equilibrium temperature alone does not establish surface temperature, liquid water, "
                           "habitability or life.");
}

}  // namespace orvessa
