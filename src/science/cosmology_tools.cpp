// The six calculators of the Cosmology tab.
#include "science/cosmology_tools.h"

#include <algorithm>
#include <cmath>

#include "science/cosmology_model.h"

namespace orvessa {

namespace {

using namespace cosmo;

// Runs the cosmology calculators on plain lists of input values. Each one checks its values
// against the input specs in COSMOLOGY_TOOLS, applies the conditions its formula needs, and
// returns result rows with notes, or the first error. The FLRW and angular-scale calculators go
// through distances_at, which validates the model and integrates it; the other four are direct
// arithmetic. Values arrive in display units such as Mpc, nm and km/s/Mpc, so conversions are made
// here, beside the formulas.
constexpr double EIGHT_PI_G = 1.6774345478283484e-9;  // m^3 kg^-1 s^-2
constexpr double PROTON_MASS_KG = 1.67262192595e-27;
constexpr double BOLTZMANN = 1.380649e-23;  // J/K
// Planck's constant times the speed of light, so that k T / (h c) is an inverse length.
constexpr double PLANCK_HC = 1.9864458571489286e-25;  // J m
constexpr double SIXTEEN_PI_ZETA3 = 60.42197017860926;
constexpr double RADIATION_CONSTANT = 7.565733250280007e-16;  // J m^-3 K^-4
constexpr double WIEN_B = 0.002897771955;  // m K

// 97 samples make 96 equal steps; the 96.0 in append_flrw_curves is this count less one and must
// change with it.
constexpr int CURVE_SAMPLES = 97;

// The enumerators index COSMOLOGY_TOOLS, so their order must match the order of its entries.
// Otherwise a calculator would check its values against another one's inputs.
enum Tool : size_t { FLRW, ANGULAR_SCALE, SPECTRAL_REDSHIFT, HUBBLE_LAW, DENSITY_BUDGET, CMB };

Status validate_for(std::span<const double> x, Tool tool) {
  return validate_cosmology_inputs(x, COSMOLOGY_TOOLS[tool].inputs);
}

// The model checks, the present age and the distances at z, in the order the
// calculators share; the first failure is returned.
struct ModelAt {
  CosmologyModel model;
  // Kept dimensionless because cosmology_distances multiplies it by the Hubble time itself;
  // at_z.present_age is the same age in Gyr.
  double present_age = 0.0;  // in Hubble times
  CosmologyDistances at_z;
};

Result<ModelAt> distances_at(const CosmologyModel& model, double z) {
  // This must come first: the integrals do not check the parameter ranges or look for a bounce
  // themselves.
  if (Status s = validate_cosmology(model); !s) return std::move(s).take_error();
  Result<double> age = cosmology_integral(model, 1.0);
  if (!age) return std::move(age).take_error();
  Result<CosmologyDistances> d = cosmology_distances(model, z, *age);
  if (!d) return std::move(d).take_error();
  return ModelAt{model, *age, *d};
}

// The five curves over z from 0 to max(z, 3), evenly spaced in ln(1 + z).
// Returns whether they stopped early at a failing sample.
bool append_flrw_curves(const ModelAt& m, double z, CalcOutput& out) {
  const char* titles[5] = {"Radial comoving distance", "Angular-diameter distance", "Luminosity distance",
                           "Cosmic age at emission", "Lookback time"};
  const char* y_labels[5] = {"Distance (Mpc)", "Distance (Mpc)", "Distance (Mpc)", "Age (Gyr)", "Time (Gyr)"};
  // New plots are addressed from this index, so plots already in the output are left alone.
  const size_t first = out.plots.size();
  for (int k = 0; k < 5; ++k) {
    out.plots.push_back(CalcPlot{titles[k], "Redshift z", y_labels[k], {}});
    out.plots.back().points.reserve(CURVE_SAMPLES);
  }
  // The span reaches at least z = 3, so a small z still gets a useful curve. For z = 1 it is ln 4,
  // and sample 48 of 96 falls at exp(ln 2) - 1 = 1.
  const double log_span = std::log(1.0 + std::max(z, 3.0));
  for (int i = 0; i < CURVE_SAMPLES; ++i) {
    // For z = 10000 the exponential of the logarithm can round to just above the limit, which
    // cosmology_distances refuses; the cap keeps the last sample valid.
    const double zi = std::min(std::exp(i * log_span / 96.0) - 1.0, 10000.0);
    Result<CosmologyDistances> d = cosmology_distances(m.model, zi, m.present_age);
    // Points are added only after a sample succeeds, so the five curves stay equally long and keep
    // what was computed before the stop.
    if (!d) return true;
    const double ys[5] = {d->radial_comoving, d->angular_diameter, d->luminosity, d->age_at_emission,
                          d->lookback_time};
    for (int k = 0; k < 5; ++k) out.plots[first + k].points.push_back({zi, ys[k]});
  }
  return false;
}

}  // namespace

Status validate_cosmology_inputs(std::span<const double> values, std::span<const InputSpec> inputs) {
  // The count is checked first because the range check pairs each value with the spec at the same
  // position.
  if (values.size() != inputs.size() || !std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
    return fail("Every cosmology input must be present and finite.");
  }
  if (auto bad = range_failure(values, inputs, RangeWording::OwnFamilies)) return fail(std::move(*bad));
  return {};
}

Result<CalcOutput> calc_flrw(std::span<const double> x) {
  if (Status s = validate_for(x, FLRW); !s) return std::move(s).take_error();
  const double z = x[0];
  // Inputs 1 to 4 are in the order of the model's fields: H0, Omega_m, Omega_L, Omega_r. Changing
  // either order would swap parameters without a compile error.
  const CosmologyModel model{x[1], x[2], x[3], x[4]};
  Result<ModelAt> m = distances_at(model, z);
  if (!m) return std::move(m).take_error();
  const CosmologyDistances& d = m->at_z;
  CalcOutput out;
  // The volume row divides by 1e9 because a Gpc is 1000 Mpc. Curvature goes through
  // shown_curvature so that a flat model shows 0 and not a rounding residue.
  out.rows = {make_result_row("Radial comoving distance", d.radial_comoving, "Mpc"),
              make_result_row("Transverse comoving distance", d.transverse_comoving, "Mpc"),
              make_result_row("Angular-diameter distance", d.angular_diameter, "Mpc"),
              make_result_row("Luminosity distance", d.luminosity, "Mpc"),
              make_result_row("Lookback time", d.lookback_time, "Gyr"),
              make_result_row("Cosmic age at emission", d.age_at_emission, "Gyr"),
              make_result_row("Present cosmic age", d.present_age, "Gyr"),
              make_result_row("Expansion H(z)", d.expansion_rate, "km/s/Mpc"),
              make_result_row("Scale factor at emission", 1.0 / (1.0 + z), ""),
              make_result_row("Proper transverse scale", d.proper_scale, "kpc/arcsec"),
              make_result_row("Full-sky comoving volume", d.comoving_volume / 1e9, "Gpc^3"),
              make_result_row("Ideal CMB temperature", CMB_TODAY_K * (1.0 + z), "K"),
              make_result_row("Curvature Omega_k", shown_curvature(model), "")};
  // The modulus is 5 log10(d / 10 pc); with d in Mpc that is 5 log10(d) + 25, so 1000 Mpc gives
  // 40. At z = 0 the distance is zero and the logarithm has no finite value, so the row is left
  // out and a note is added instead.
  if (d.luminosity > 0.0) out.rows.push_back(make_result_row("Distance modulus", 5.0 * std::log10(d.luminosity) + 25.0, "mag"));
  out.notes = {
      "Calculated from the supplied FLRW parameters. Planck-like defaults are rounded reference values, not a new "
      "measurement or a fit to the selected object.",
      "Comoving volume is for the full sky. Divide by 4*pi for volume per steradian. Model age integrates to scale "
      "factor zero, with no finite-redshift cutoff."};
  if (!(d.luminosity > 0.0)) out.notes.emplace_back("Distance modulus is undefined at z=0 and is omitted.");
  // A curve that stops early does not fail the calculation. A closed model can have valid
  // distances at the requested z and still reach its antipode further along the curve.
  if (append_flrw_curves(*m, z, out)) out.notes.emplace_back("The optional curve ends at the valid closed-model distance range.");
  return out;
}

Result<CalcOutput> calc_angular_scale(std::span<const double> x) {
  if (Status s = validate_for(x, ANGULAR_SCALE); !s) return std::move(s).take_error();
  const double theta = x[0];
  const double z = x[1];
  // Redshift zero is refused because the angular-diameter distance is then zero and every angle
  // would convert to a size of zero.
  if (!(theta >= 0.0 && theta <= 3600.0 && z > 0.0)) {
    return fail("Supply an extent from 0 to 3600 arcseconds and a positive cosmological redshift.");
  }
  // The model parameters start at index 2 here, after the angle and the redshift.
  Result<ModelAt> m = distances_at(CosmologyModel{x[2], x[3], x[4], x[5]}, z);
  if (!m) return std::move(m).take_error();
  const CosmologyDistances& d = m->at_z;
  CalcOutput out;
  // The angle stays in arcseconds because proper_scale is in kpc per arcsecond. At 8 kpc/arcsec
  // and z = 1, an extent of 2 arcsec is 16 kpc proper and 32 kpc comoving.
  out.rows = {make_result_row("Proper transverse size at emission", theta * d.proper_scale, "kpc"),
              make_result_row("Comoving transverse size", (1.0 + z) * theta * d.proper_scale, "kpc"),
              make_result_row("Proper scale", d.proper_scale, "kpc/arcsec"),
              make_result_row("Angular-diameter distance", d.angular_diameter, "Mpc"),
              make_result_row("Cosmic age at emission", d.age_at_emission, "Gyr")};
  out.notes.emplace_back(
      "The angular measurement is supplied. These sizes are calculated using the chosen cosmology; no lensing "
      "correction is made.");
  return out;
}

Result<CalcOutput> calc_spectral_redshift(std::span<const double> x) {
  if (Status s = validate_for(x, SPECTRAL_REDSHIFT); !s) return std::move(s).take_error();
  if (!(x[0] > 0.0 && x[1] > 0.0)) return fail("Both wavelengths must be positive.");
  // Both wavelengths are in the same unit, so it cancels. 1000 over 500 gives r = 2, z = 1 and
  // scale factor 0.5; 400 over 500 gives r = 0.8 and z = -0.2, a blueshift that is reported and
  // not refused.
  const double r = x[0] / x[1];
  CalcOutput out;
  out.rows = {make_result_row("Spectral redshift z", r - 1.0, ""), make_result_row("Observed / rest wavelength", r, ""),
              make_result_row("Scale factor if cosmological", 1.0 / r, "")};
  out.notes.emplace_back(
      "No velocity or distance follows without additional physical assumptions. A negative result is a blueshift; "
      "FLRW past-distance tools accept nonnegative cosmological redshift.");
  return out;
}

Result<CalcOutput> calc_hubble_law(std::span<const double> x) {
  if (Status s = validate_for(x, HUBBLE_LAW); !s) return std::move(s).take_error();
  const double d = x[0];
  const double h0 = x[1];
  if (d < 0.0 || !(h0 >= 10.0 && h0 <= 200.0)) return fail("Supply a nonnegative distance and H0 from 10 to 200 km/s/Mpc.");
  // Speed as a fraction of c, which also serves as the low-z redshift. 50 Mpc at H0 = 67.4 gives
  // 0.0112; at that H0 the 0.1 limit is reached near 445 Mpc.
  const double beta = d * h0 / SPEED_OF_LIGHT_KM_S;
  if (beta > 0.1) {
    return fail(
        "The linear Hubble-law estimate is restricted to H0*d/c <= 0.1. Use the FLRW distance calculator for larger "
        "distances.");
  }
  CalcOutput out;
  out.rows = {make_result_row("Approximate recession speed H0*d", h0 * d, "km/s"),
              make_result_row("Approximate low-z redshift", beta, ""),
              make_result_row("Hubble time 1/H0", MPC_M / (1000.0 * h0) / GYR_S, "Gyr"),
              make_result_row("Hubble radius c/H0", SPEED_OF_LIGHT_KM_S / h0, "Mpc")};
  out.notes.emplace_back(
      "A low-redshift approximation. Peculiar velocities can dominate nearby sources; the Hubble radius is not the "
      "radius or age of the observable universe.");
  return out;
}

Result<CalcOutput> calc_density_budget(std::span<const double> x) {
  if (Status s = validate_for(x, DENSITY_BUDGET); !s) return std::move(s).take_error();
  const double h0 = x[0];
  const double om = x[1];
  const double ob = x[2];
  const double ol = x[3];
  const double orad = x[4];
  // The condition Omega_b <= Omega_m ties two inputs together, so the separate range checks cannot
  // cover it. The model is not integrated here, so a budget is also given for models without a
  // finite age.
  if (!(h0 >= 10.0 && h0 <= 200.0 && om >= 0.0 && ob >= 0.0 && ol >= 0.0 && orad >= 0.0 && ob <= om)) {
    return fail(
        "H0 must be 10-200 km/s/Mpc; density fractions must be nonnegative and Omega_b cannot exceed total Omega_m.");
  }
  // H0 in 1/s: 67.4 km/s/Mpc is about 2.184e-18, which makes the critical density about 8.53e-27
  // kg/m^3.
  const double h = 1000.0 * h0 / MPC_M;
  const double critical = 3.0 * h * h / EIGHT_PI_G;
  CalcOutput out;
  // Baryons are part of Omega_m, so the baryon and nonbaryonic rows add up to the total matter row
  // and must not be added to it. For the same reason Omega_b is not passed to the curvature.
  out.rows = {make_result_row("Critical density", critical, "kg/m^3"),
              make_result_row("Total matter density", critical * om, "kg/m^3"),
              make_result_row("Baryon mass density", critical * ob, "kg/m^3"),
              make_result_row("Nonbaryonic matter density", critical * (om - ob), "kg/m^3"),
              make_result_row("Dark-energy mass-equivalent density", critical * ol, "kg/m^3"),
              make_result_row("Radiation mass-equivalent density", critical * orad, "kg/m^3"),
              make_result_row("Baryon hydrogen-mass equivalent", critical * ob / PROTON_MASS_KG, "per m^3"),
              make_result_row("Curvature density Omega_k", shown_curvature({h0, om, ol, orad}), "")};
  out.notes.emplace_back(
      "Present-day densities computed from supplied fractions. Nonbaryonic matter includes whatever nonbaryonic, "
      "nonrelativistic matter is counted in Omega_m; this is not a dark-matter detection.");
  return out;
}

Result<CalcOutput> calc_cmb(std::span<const double> x) {
  if (Status s = validate_for(x, CMB); !s) return std::move(s).take_error();
  const double z = x[0];
  const double t0 = x[1];
  // The temperature must be positive because the Wien peak divides by it.
  if (!(z >= 0.0 && z <= 10000.0 && t0 > 0.0)) {
    return fail("Supply a nonnegative redshift up to 10,000 and a positive present CMB temperature.");
  }
  const double t = t0 * (1.0 + z);
  // Its cube is a number per cubic metre, and the 1e6 in the density row turns that into per cm^3.
  // At 2.7255 K the scale is about 189.4 per metre, which gives about 411 photons per cm^3.
  const double photon_scale = BOLTZMANN * t / PLANCK_HC;  // per metre
  CalcOutput out;
  // Photon number grows as (1 + z)^3 and energy density as (1 + z)^4, while the peak wavelength
  // shrinks as 1 / (1 + z). For T0 = 2.7255 K and z = 1100, T is about 3001 K and the peak about
  // 0.966 um.
  out.rows = {make_result_row("Ideal background temperature", t, "K"),
              make_result_row("Scale factor", 1.0 / (1.0 + z), ""),
              make_result_row("Blackbody photon number density",
                              SIXTEEN_PI_ZETA3 * (photon_scale * photon_scale * photon_scale) / 1e6, "per cm^3"),
              make_result_row("Blackbody energy density", RADIATION_CONSTANT * (t * t * t * t), "J/m^3"),
              make_result_row("Wavelength-spectrum Wien peak", WIEN_B / t * 1e6, "um")};
  out.notes.emplace_back(
      "Ideal photon-background values from a chosen T0 and redshift. These are calculated thermal quantities, not a "
      "new CMB measurement or a detailed recombination history.");
  return out;
}

}  // namespace orvessa
