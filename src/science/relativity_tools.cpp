// Light speed, special-relativistic motion and the static Schwarzschild geometry.
#include <cmath>

#include "science/astro_tools.h"
#include "science/calc_constants.h"

namespace orvessa {

using namespace calc;

namespace {

// The reduced Planck constant times the speed of light cubed, in SI units. Divided by a GM in
// m^3/s^2 it leaves joules, which the Boltzmann constant turns into kelvin.
constexpr double HBAR_C3 = 2.841438560395252e-9;
constexpr double EIGHT_PI = 25.132741228718345;

}  // namespace

Result<CalcOutput> black_hole_tool(std::span<const double> x) {
  const double radius_in_rs = x[1];
  // Written as a negated comparison so that NaN is refused too. At exactly 1 the clock rate would
  // be zero and the redshift below would divide by it.
  if (!(radius_in_rs > 1.0)) return fail("A static observer must be outside the event horizon.");
  // GM is used instead of G and M apart. For one solar mass it gives a horizon radius of about
  // 2.95 km.
  const double mu = x[0] * SUN_GM;
  const double rs = 2.0 * mu / C2;
  // At 4 horizon radii this is sqrt(0.75), about 0.866, so the redshift 1 / clock - 1 is about
  // 0.155.
  const double clock = std::sqrt(1.0 - 1.0 / radius_in_rs);
  return build_tool_output({{"Schwarzschild horizon radius", rs / 1000.0, "km"},
                            {"Photon-sphere radius", 1.5 * rs / 1000.0, "km"},
                            {"ISCO coordinate radius", 3.0 * rs / 1000.0, "km"},
                            {"Horizon light-crossing time", rs / C, "s"},
                            {"Static proper time / far time", clock, ""},
                            {"Static-source gravitational redshift", 1.0 / clock - 1.0, "z"},
                            {"Hawking temperature", HBAR_C3 / (mu * EIGHT_PI * BOLTZMANN), "K"}},
                           "Static clock rate excludes orbital motion. Radius is the Schwarzschild areal coordinate; "
                           "spinning black holes require a Kerr model.");
}

// The input is in astronomical units; 1 gives about 499 seconds. The rows restate that one
// distance in other units.
Result<CalcOutput> light_travel_tool(std::span<const double> x) {
  const double d = x[0] * AU;
  return build_tool_output({{"Vacuum light-travel time", d / C, "seconds"},
                            {"Vacuum light-travel time", d / C / DAY, "days"},
                            {"Static distance", d / LIGHT_YEAR, "light-years"},
                            {"Static distance", d / PARSEC, "pc"},
                            {"Static distance", d / 1000.0, "km"}});
}

// Needs 0 < beta < 1: the coasting time divides by beta, and s reaches zero at 1.
Result<CalcOutput> relativistic_coast_tool(std::span<const double> x) {
  const double distance_ly = x[0];
  const double beta = x[1];
  const double s = std::sqrt(1.0 - beta * beta);
  // Seconds in the rest frame. For 4 light-years at beta 0.8 this comes to 5 years; s is 0.6, so 3
  // years pass on board.
  const double t = LIGHT_YEAR * distance_ly / (C * beta);
  // gamma - 1 without the cancellation of 1/s - 1 at small speeds.
  const double gamma_minus_1 = beta * beta / ((s + 1.0) * s);
  // The energy row uses the rewritten form of gamma - 1: at beta 0.8 it is 0.64 / (1.6 x 0.6),
  // about 0.667, the same as 1 / 0.6 - 1.
  return build_tool_output({{"Rest-frame coasting time", t / JULIAN_YEAR, "Julian years"},
                            {"Onboard coasting proper time", t * s / JULIAN_YEAR, "Julian years"},
                            {"Lorentz factor", 1.0 / s, ""},
                            {"Kinetic energy per rest mass", gamma_minus_1 * C * C, "J/kg"}},
                           "Times describe only uniform-speed coasting, not a feasible mission or an "
                           "acceleration/deceleration profile.");
}

Result<CalcOutput> doppler_tool(std::span<const double> x) {
  // The input is in km/s, and a positive speed means receding, which lengthens the wavelength.
  const double beta = x[1] * 1000.0 / C;
  // Refuses NaN as well as both limits, where the ratio below would be zero or divide by zero.
  if (!(std::fabs(beta) < 1.0)) return fail("Radial speed must be strictly below the vacuum speed of light.");
  // At beta 0.6 this is sqrt(1.6 / 0.4) = 2: the wavelength doubles, z is 1 and the frequency
  // halves.
  const double factor = std::sqrt((1.0 + beta) / (1.0 - beta));
  return build_tool_output({{"Observed wavelength", x[0] * 1e-9 * factor * 1e9, "nm"},
                            {"Radial Doppler redshift", factor - 1.0, "z"},
                            {"Observed / emitted frequency", 1.0 / factor, ""},
                            {"Radial velocity / c", beta, ""}},
                           "An expanding-universe redshift must not be interpreted as this special-relativistic "
                           "radial velocity without an appropriate model.");
}

}  // namespace orvessa
