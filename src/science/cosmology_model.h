#pragma once
// A homogeneous FLRW universe of pressureless matter, radiation and a
// cosmological constant, with curvature fixed by closure: its validity
// checks, age and distance integrals, and the distances at one redshift.
#include "base/result.h"

namespace orvessa {

// Units shared by the model and the cosmology calculators.
namespace cosmo {
inline constexpr double SPEED_OF_LIGHT_KM_S = 299792.458;
inline constexpr double MPC_M = 3.085677581491367e22;
inline constexpr double GYR_S = 3.15576e16;
inline constexpr double CMB_TODAY_K = 2.7255;  // ideal background temperature today
}  // namespace cosmo

struct CosmologyModel {
  double h0 = 0.0;  // km/s/Mpc
  double omega_m = 0.0;
  double omega_lambda = 0.0;
  double omega_r = 0.0;
};

struct CosmologyDistances {
  double z = 0.0;
  double scale_factor = 0.0;
  double expansion_rate = 0.0;         // H(z), km/s/Mpc
  double radial_comoving = 0.0;        // D_C, Mpc
  double transverse_comoving = 0.0;    // D_M, Mpc
  double angular_diameter = 0.0;       // D_A, Mpc
  double luminosity = 0.0;             // D_L, Mpc
  double lookback_time = 0.0;          // Gyr
  double age_at_emission = 0.0;        // Gyr
  double present_age = 0.0;            // Gyr
  double comoving_volume = 0.0;        // full sky, Mpc^3
  double proper_scale = 0.0;           // kpc/arcsec
  double cmb_temperature = 0.0;        // K
};

// Curvature fraction 1 - Omega_m - Omega_L - Omega_r.
double curvature_fraction(const CosmologyModel& m);
// Below this magnitude the curvature fraction is taken as flat: distances use
// S(chi) = chi.
inline constexpr double FLAT_CURVATURE = 1e-12;
// The curvature fraction as the tools show it: 0 where the model is flat, so
// the rounding left over from 1 - Omega_m - Omega_L - Omega_r (9.2e-17 for
// 0.315, 0.684908 and 9.2e-05) never reads as a curvature.
double shown_curvature(const CosmologyModel& m);
// The Hubble distance c / H0 in Mpc and the Hubble time 1 / H0 in Gyr.
double hubble_distance_mpc(double h0);
double hubble_time_gyr(double h0);

Status validate_cosmology(const CosmologyModel& m);
// H0 times the age at scale factor a (the present age at a = 1).
Result<double> cosmology_integral(const CosmologyModel& m, double a);
// present_age is cosmology_integral(m, 1), computed once by the caller.
Result<CosmologyDistances> cosmology_distances(const CosmologyModel& m, double z, double present_age);

}  // namespace orvessa
