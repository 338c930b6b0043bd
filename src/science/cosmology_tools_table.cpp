// The registry of the six cosmology calculators: inputs, sources and assumptions.
#include "science/cosmology_model.h"
#include "science/cosmology_tools.h"
#include "science/reference_table.h"

namespace orvessa {

namespace {

using cosmo::MPC_M;
// km/s/Mpc to 1/s.
constexpr double HUBBLE_SI = 3.240779289444365e-20;

// Declares, as compile-time data, what each cosmology calculator accepts and which function runs
// it. An input gives its key, label and display unit, then the default, the lowest and highest
// value, and the factor from display unit to SI. Inputs shared by several calculators are defined
// once and placed in per-calculator arrays. The position of an input in its array is the index at
// which the run function reads it, so an array and its function must change together.
constexpr InputSpec H0{"hubble_si", "Hubble constant H0", "km/s/Mpc", 67.4, 10, 200, HUBBLE_SI};
constexpr InputSpec OMEGA_M{"omega_m", "Matter density Omega_m", "", 0.315, 0, 2, 1};
// The three density defaults add up to 1, so the default model is flat.
constexpr InputSpec OMEGA_L{"omega_lambda", "Dark energy Omega_L", "", 0.684908, 0, 2, 1};
// The limits of H0 and the three densities equal those in validate_cosmology; a wider limit here
// would only move the refusal to that later check.
constexpr InputSpec OMEGA_R{"omega_r", "Radiation density Omega_r", "", 9.2e-05, 0, 0.1, 1};
constexpr InputSpec REDSHIFT{"redshift", "Redshift z", "", 1, 0, 10000, 1};

// calc_flrw reads the redshift at index 0 and builds the model from indices 1 to 4.
constexpr std::array<InputSpec, 5> FLRW{{REDSHIFT, H0, OMEGA_M, OMEGA_L, OMEGA_R}};
// Redshift has its own entry with a minimum of 1e-06 instead of the shared one, because
// calc_angular_scale refuses zero. The 3600 arcsec limit is one degree, the same bound that
// function checks.
constexpr std::array<InputSpec, 6> ANGULAR_SCALE{{
    {"angular_extent_rad", "Angular extent", "arcsec", 1, 0, 3600, 4.84813681109536e-06},
    {"redshift", "Redshift z", "", 1, 1e-06, 10000, 1},
    H0,
    OMEGA_M,
    OMEGA_L,
    OMEGA_R,
}};
// The positive minimum keeps the rest wavelength, the divisor, away from zero. The defaults, 1000
// and 500 nm, give z = 1.
constexpr std::array<InputSpec, 2> SPECTRAL_REDSHIFT{{
    {"observed_wavelength_m", "Observed wavelength", "nm", 1000, 0.0001, 1e9, 1e-09},
    {"rest_wavelength_m", "Rest wavelength", "nm", 500, 0.0001, 1e9, 1e-09},
}};
// The range alone does not guarantee a result: 1000 Mpc at H0 = 67.4 gives H0 d / c of about 0.22,
// above the 0.1 that calc_hubble_law accepts.
constexpr std::array<InputSpec, 2> HUBBLE_LAW{{
    {"distance_m", "Present-day distance", "Mpc", 50, 0, 1000, MPC_M},
    H0,
}};
// Omega_b may go up to 2 like Omega_m; that it must not exceed the chosen Omega_m is checked in
// calc_density_budget.
constexpr std::array<InputSpec, 5> DENSITY_BUDGET{{
    H0,
    OMEGA_M,
    {"omega_b", "Baryon density Omega_b", "", 0.0493, 0, 2, 1},
    OMEGA_L,
    OMEGA_R,
}};
// Redshift is declared separately to start at 1100 instead of 1. The 0.1 K minimum keeps the
// temperature positive for the Wien division.
constexpr std::array<InputSpec, 2> CMB{{
    {"redshift", "Redshift z", "", 1100, 0, 10000, 1},
    {"cmb_temperature_k", "Present CMB temperature", "K", 2.7255, 0.1, 10, 1},
}};

constexpr std::array<SourceRef, 2> DISTANCES_PLANCK{refs::DISTANCE_MEASURES, refs::PLANCK_2018};
constexpr std::array<SourceRef, 2> NIST_PLANCK{refs::NIST_CONSTANTS_COSMOLOGY, refs::PLANCK_2018};
constexpr std::array<SourceRef, 2> LAMBDA_NIST{refs::NASA_LAMBDA, refs::NIST_CONSTANTS_COSMOLOGY};

}  // namespace

// The order must follow the Tool enumeration in the calculators' source, which indexes this array.
// Swapping the FLRW and density-budget entries would still compile, and since both take five
// inputs the count check would pass too, with values tested against the wrong ranges. constinit
// makes the build fail if an entry would need run-time initialization, so the table is ready
// before any dynamic initializer runs.
constinit const std::array<CalculatorSpec, 6> COSMOLOGY_TOOLS{{
    {"cosmology.flrw", "FLRW distances and cosmic ages", "Cosmology",
     "Calculate cosmological distances, lookback time, cosmic age, expansion and volume from redshift and a supplied "
     "background model.",
     FLRW, DISTANCES_PLANCK,
     "Homogeneous FLRW background: pressureless matter, radiation proportional to a^-4, Lambda with w=-1, curvature "
     "from density closure. Values are calculated model outputs, not observations or parameter fits. No evolving dark "
     "energy, structure, lensing, peculiar velocity or massive-neutrino transition. Closed-model distances stop at the "
     "first antipode.",
     calc_flrw},
    {"cosmology.angular_scale", "Angular scale at redshift", "Cosmology",
     "Convert an observed angular extent into proper transverse and comoving size at a cosmological redshift.",
     ANGULAR_SCALE, DISTANCES_PLANCK,
     "Small-angle approximation (up to one degree), FLRW angular-diameter distance, no lensing or peculiar-velocity "
     "correction. Proper size is at the emission epoch; comoving size multiplies it by 1+z. Not suitable for local "
     "solar-system objects.",
     calc_angular_scale},
    {"cosmology.spectral_redshift", "Spectral wavelength redshift", "Cosmology",
     "Measure a wavelength ratio and spectral shift; no cosmological distance or velocity is inferred automatically.",
     SPECTRAL_REDSHIFT, DISTANCES_PLANCK,
     "z = lambda_observed/lambda_rest - 1. Expansion, Doppler motion, gravity and calibration can all shift a spectral "
     "line. The scale factor 1/(1+z) applies only if the shift is cosmological; the tool does not identify the line or "
     "measure a distance.",
     calc_spectral_redshift},
    {"cosmology.hubble_law", "Nearby Hubble-law estimate", "Cosmology",
     "Estimate the low-redshift relation v = H0 d, plus the Hubble time and Hubble radius.", HUBBLE_LAW,
     DISTANCES_PLANCK,
     "Linear nearby-universe approximation only: the result is limited to H0*d/c <= 0.1. Distance is a supplied "
     "present-day distance. Peculiar motion is ignored, and recession speed is not a special-relativistic Doppler "
     "measurement. Use FLRW distances at larger redshift.",
     calc_hubble_law},
    {"cosmology.density_budget", "Cosmic density budget", "Cosmology",
     "Calculate present critical, baryonic, dark-matter and dark-energy mass-equivalent densities from supplied "
     "density fractions.",
     DENSITY_BUDGET, NIST_PLANCK,
     "rho_critical = 3 H0^2/(8 pi G). Omega_b is part of Omega_m, which also includes cold dark matter and any "
     "supplied nonrelativistic matter. The baryon number is a hydrogen-mass equivalent, not an actual count of free "
     "protons. Dark-energy density is expressed as a mass equivalent; fractions are supplied, not measured here.",
     calc_density_budget},
    {"cosmology.cmb", "CMB temperature and photon density", "Cosmology",
     "Explore the adiabatic blackbody photon background as the universe expands.", CMB, LAMBDA_NIST,
     "An ideal blackbody photon background with adiabatic T(z)=T0*(1+z), without foregrounds, spectral distortions or "
     "an early-universe entropy history. Peak wavelength uses the B_lambda form of Wien's law, not the "
     "frequency-spectrum peak. The example near z=1100 is an approximate epoch, not a recombination calculation.",
     calc_cmb},
}};

}  // namespace orvessa
