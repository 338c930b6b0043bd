// The registry of the twenty general astronomy tools: inputs, sources and
// assumptions. Sections: orbits and planetary bodies; stars, exoplanets and
// observing; relativity; the registry.
#include "science/astro_tools.h"
#include "science/calc_constants.h"
#include "science/reference_table.h"

namespace orvessa {

namespace {

// Each tool runs its compute function through the shared runner with the
// same input list as its registry entry.
template <const auto& INPUTS, ComputeFn COMPUTE>
Result<CalcOutput> run_astro_tool(std::span<const double> values) {
  // INPUTS and COMPUTE are template arguments, so each tool gets a plain function of its own with
  // both built in. A registry entry must name the same array here as in its input field: another
  // one would still compile, but would check the typed values against the wrong count or ranges.
  return run_validated_tool(INPUTS, values, COMPUTE);
}

using Refs2 = std::array<SourceRef, 2>;

using namespace calc;

// The twenty entries share five pairs of sources, so a change to one pair shows in each tool that
// names it: this one serves five tools, DYNAMICS_JPL six.
constexpr Refs2 NIST_JPL{refs::NIST_CONSTANTS, refs::JPL_PARAMETERS};
constexpr Refs2 DYNAMICS_JPL{refs::DYNAMICS_TEXTBOOK, refs::JPL_PARAMETERS};
constexpr Refs2 IAU_NIST{refs::IAU_NOMINAL, refs::NIST_CONSTANTS};
constexpr Refs2 TRANSIT_ARCHIVE{refs::TRANSIT_REVIEW, refs::EXOPLANET_ARCHIVE};
constexpr Refs2 RELATIVITY_NIST{refs::RELATIVITY_NOTES, refs::NIST_CONSTANTS};

// Where a typed mass meets G, the tools use the nominal mass parameters; the
// assumptions say so, with their source.
#define GM_SOURCE " enter as the IAU 2015 Resolution B3 nominal GM"
// These have to be macros: the notes are joined from adjacent string literals, and a constexpr
// string cannot take part in that.
#define SUN_GM_TEXT "GM_Sun = 1.3271244e20 m^3/s^2"
// Starts with a space because it follows a finished sentence. It expands to " Sun masses enter as
// the IAU 2015 Resolution B3 nominal GM: GM_Sun = 1.3271244e20 m^3/s^2."
#define SUN_GM_NOTE " Sun masses" GM_SOURCE ": " SUN_GM_TEXT "."

// ---- orbits and planetary bodies ----

constexpr std::array<InputSpec, 2> PLANET_PHYSICS{{
    {"body_mass_kg", "Body mass", "Earth masses", 1, 1e-12, 1e12, EARTH_MASS},
    {"body_radius_m", "Body radius", "km", 6371, 0.001, 1e12, 1000},
}};
// A row holds key, label, display unit, default, lowest and highest accepted value, and the factor
// from the display unit to SI. The bounds are in display units. Row order is the order in which
// the compute function finds its values, so swapping rows changes their meaning without a compile
// error. Eccentricity stops at 0.999 because an ellipse needs less than 1; the defaults give a
// periapsis of 0.9833 AU and an apoapsis of 1.0167 AU.
constexpr std::array<InputSpec, 3> KEPLER_ORBIT{{
    {"total_mass_kg", "Total system mass", "Sun masses", 1, 1e-12, 1e12, SUN_MASS},
    {"orbit_a_m", "Semimajor axis", "AU", 1, 1e-9, 1e12, AU},
    {"eccentricity", "Eccentricity", "", 0.0167, 0, 0.999, 1},
}};
// The reverse of the tool above: by Kepler's third law the default 365.256 days around one Sun
// mass comes back as about 1 AU. The period must stay above zero, as a zero period would mean an
// orbit of no size.
constexpr std::array<InputSpec, 2> KEPLER_INVERSE{{
    {"total_mass_kg", "Total system mass", "Sun masses", 1, 1e-12, 1e12, SUN_MASS},
    {"orbit_period_s", "Orbital period", "days", 365.256, 1e-9, 1e14, DAY},
}};
// The range of the last row cannot express the rule that the distance lies between a(1-e) and
// a(1+e), since that depends on two other rows. The defaults allow 0.9833 to 1.0167 AU, so 1 AU
// fits; with the axis raised to 2 AU the same distance would lie outside the ellipse.
constexpr std::array<InputSpec, 4> VIS_VIVA{{
    {"total_mass_kg", "Total system mass", "Sun masses", 1, 1e-12, 1e12, SUN_MASS},
    {"orbit_a_m", "Semimajor axis", "AU", 1, 1e-9, 1e12, AU},
    {"eccentricity", "Eccentricity", "", 0.0167, 0, 0.999, 1},
    {"orbital_radius_m", "Distance from focus", "AU", 1, 1e-9, 1e12, AU},
}};
// Both radii have the same bounds, so the transfer may go outward or inward, and the sign of the
// burns tells which. By default the transfer ellipse has a semimajor axis of (1 + 1.524) / 2 =
// 1.262 AU, and half its period is about 259 days.
constexpr std::array<InputSpec, 3> HOHMANN{{
    {"parent_mass_kg", "Central mass", "Sun masses", 1, 1e-12, 1e12, SUN_MASS},
    {"orbit_a_m", "Initial circular radius", "AU", 1, 1e-9, 1e12, AU},
    {"transfer_radius_m", "Final circular radius", "AU", 1.524, 1e-9, 1e12, AU},
}};
// The two masses are typed in different units, so the required m/M below 0.01 has to be judged
// after conversion: beside one Sun mass it allows about 3,330 Earth masses, far less than the
// row's own maximum. The defaults give a radius of about 0.00984 AU, or 1.47 million km.
constexpr std::array<InputSpec, 4> HILL_SPHERE{{
    {"body_mass_kg", "Secondary mass", "Earth masses", 1, 1e-12, 1e10, EARTH_MASS},
    {"parent_mass_kg", "Primary mass", "Sun masses", 1, 1e-12, 1e12, SUN_MASS},
    {"orbit_a_m", "Semimajor axis", "AU", 1, 1e-9, 1e12, AU},
    {"eccentricity", "Eccentricity", "", 0.0167, 0, 0.999, 1},
}};
// No mass is typed, so the note on nominal GM is absent from this entry. The classical limits grow
// with the cube root of primary over satellite density, by default 5513.4 / 3344 = 1.65 and so a
// factor of 1.18. A satellite more than twice as dense as the primary has its rigid limit inside
// the primary.
constexpr std::array<InputSpec, 3> ROCHE_LIMIT{{
    {"body_radius_m", "Primary radius", "km", 6371, 0.001, 1e12, 1000},
    {"body_density_kg_m3", "Primary density", "kg/m^3", 5513.4, 0.001, 1e12, 1},
    {"secondary_density_kg_m3", "Satellite density", "kg/m^3", 3344, 0.001, 1e12, 1},
}};
// Temperature goes with the fourth root of (1 - albedo) / f, so an albedo of 1 is accepted and
// means no absorbed light and 0 K. The divisor stays at 1 or more, which keeps it off zero: the
// defaults give about 255 K, and f = 1 gives the square root of 2 times that, about 360 K.
constexpr std::array<InputSpec, 4> EQUILIBRIUM_TEMPERATURE{{
    {"star_lum_w", "Stellar luminosity", "Sun luminosities", 1, 1e-12, 1e14, SUN_LUMINOSITY},
    {"star_distance_m", "Star-planet distance", "AU", 1, 1e-8, 1e12, AU},
    {"bond_albedo", "Bond albedo", "", 0.3, 0, 1, 1},
    {"redistribution_divisor", "Redistribution divisor f", "", 4, 1, 4, 1},
}};

// ---- stars, exoplanets and observing ----

constexpr std::array<InputSpec, 3> BLACKBODY{{
    {"star_temp_k", "Effective temperature", "K", 5772, 2, 1e8, 1},
    {"star_radius_m", "Stellar radius", "Sun radii", 1, 1e-7, 1e7, SUN_RADIUS},
    {"distance_m", "Observer distance", "pc", 10, 1e-8, 1e12, PARSEC},
}};
// Semimajor axis and period are typed separately and no stellar mass ties them together, so each
// can be in range while the pair describes no real orbit; the speed limit of 0.1c in the
// assumptions concerns that pair. The default radii give a depth of (planet / star) squared, about
// 84 parts per million.
constexpr std::array<InputSpec, 4> TRANSIT_GEOMETRY{{
    {"body_radius_m", "Planet radius", "Earth radii", 1, 1e-6, 10000, EARTH_RADIUS},
    {"star_radius_m", "Stellar radius", "Sun radii", 1, 1e-5, 100000, SUN_RADIUS},
    {"star_orbit_a_m", "Semimajor axis", "AU", 1, 1e-8, 1e12, AU},
    {"star_orbit_period_s", "Period", "days", 365.256, 1e-8, 1e14, DAY},
}};
// Inclinations of 0 and 180 degrees are face-on orbits with no radial signal, and 90 gives the
// full one. The periastron angle takes both signs, so -90 and 270 are equally valid. The defaults,
// Jupiter's orbit around the Sun, give a semi-amplitude of about 12.5 m/s.
constexpr std::array<InputSpec, 6> RADIAL_VELOCITY{{
    {"star_mass_kg", "Stellar mass", "Sun masses", 1, 1e-6, 1e10, SUN_MASS},
    {"body_mass_kg", "Companion mass", "Jupiter masses", 1, 1e-10, 1e10, JUPITER_MASS},
    {"star_orbit_period_s", "Period", "days", 4332.59, 1e-7, 1e14, DAY},
    {"eccentricity", "Eccentricity", "", 0.0489, 0, 0.99, 1},
    {"inclination_rad", "Inclination", "degrees", 90, 0, 180, RAD_PER_DEG},
    {"periastron_rad", "Argument of periastron", "degrees", 0, -360, 360, RAD_PER_DEG},
}};
// The factor is radians per milliarcsecond, pi / (180 x 3600 x 1000). Distance in parsecs is 1000
// over the typed value, so 100 gives 10 pc and the maximum, one arcsecond, gives 1 pc. The lower
// bound keeps zero and negative parallaxes out of that division.
constexpr std::array<InputSpec, 1> PARALLAX_DISTANCE{{
    {"parallax_rad", "Parallax", "milliarcseconds", 100, 1e-6, 1000, 4.8481368110953594e-9},
}};
// Magnitudes need no conversion, hence the factors of 1. Equal magnitudes without extinction mean
// 10 pc, the distance that defines absolute magnitude; one magnitude of extinction brings that
// down to 6.31 pc. Extinction starts at 0 because it can only dim.
constexpr std::array<InputSpec, 3> DISTANCE_MODULUS{{
    {"apparent_mag", "Apparent magnitude", "mag", 5, -50, 100, 1},
    {"absolute_mag", "Absolute magnitude", "mag", 5, -50, 100, 1},
    {"extinction_mag", "Band extinction", "mag", 0, 0, 100, 1},
}};
// A lower magnitude is brighter, and five magnitudes are a factor of 100 in flux, which is what
// the defaults 1 and 6 show. Even the widest allowed gap, 150 magnitudes, is a ratio of 1e60 and
// fits a double.
constexpr std::array<InputSpec, 2> MAGNITUDE_RATIO{{
    {"first_mag", "First magnitude", "mag", 1, -50, 100, 1},
    {"second_mag", "Second magnitude", "mag", 6, -50, 100, 1},
}};
// Radius is in km but distance in AU, so the rows' bounds cannot guarantee an observer outside the
// sphere; with R above d the arcsine has no real value. The defaults, the Sun from 1 AU, give
// about 0.533 degrees.
constexpr std::array<InputSpec, 2> ANGULAR_DIAMETER{{
    {"body_radius_m", "Physical radius", "km", 695700, 1e-6, 1e16, 1000},
    {"distance_m", "Observer distance", "AU", 1, 1e-12, 1e16, AU},
}};
constexpr std::array<InputSpec, 4> TELESCOPE_OPTICS{{
    {"aperture_m", "Aperture diameter", "mm", 100, 0.1, 1e7, 0.001},
    {"focal_length_m", "Focal length", "mm", 1000, 0.1, 1e10, 0.001},
    {"wavelength_m", "Wavelength", "nm", 550, 0.01, 1e9, 1e-9},
    {"pixel_pitch_m", "Pixel pitch", "micrometres", 5, 0.001, 100000, 1e-6},
}};

// ---- relativity ----

constexpr std::array<InputSpec, 2> SCHWARZSCHILD{{
    {"body_mass_kg", "Black-hole mass", "Sun masses", 1, 1e-12, 1e14, SUN_MASS},
    {"radius_in_rs", "Static observer radius", "horizon radii", 10, 1.000001, 1e12, 1},
}};
// The one distance that may be 0: it is only scaled here, so zero simply means no travel time. The
// default 1 AU takes about 499 seconds.
constexpr std::array<InputSpec, 1> LIGHT_TRAVEL{{
    {"distance_m", "Static distance", "AU", 1, 0, 1e18, AU},
}};
// The speed stays below 1 because the Lorentz factor has no finite value at light speed; at the
// maximum it is about 2,236. It also stays above 0, as the travel time divides by it. The defaults
// take 42.44 years in the rest frame and about 42.23 on board.
constexpr std::array<InputSpec, 2> RELATIVISTIC_TRAVEL{{
    {"distance_m", "Rest-frame distance", "light-years", 4.244, 1e-12, 1e15, LIGHT_YEAR},
    {"speed_fraction_c", "Coasting speed / c", "", 0.1, 1e-8, 0.9999999, 1},
}};
// The speed bounds are whole km/s just inside light speed, 299792.458 km/s, so the root of (1 +
// v/c) / (1 - v/c) stays finite and above zero: about 1,144 at the upper end. The default 30 km/s
// shifts 656.28 nm to about 656.346 nm.
constexpr std::array<InputSpec, 2> DOPPLER_SHIFT{{
    {"rest_wavelength_m", "Rest wavelength", "nm", 656.28, 1e-6, 1e12, 1e-9},
    {"radial_speed_m_s", "Radial velocity", "km/s", 30, -299792, 299792, 1000},
}};

}  // namespace

// ---- the registry ----

constinit const std::array<CalculatorSpec, 20> ASTRO_TOOLS{{
    {"planet_physics", "Gravity, density and escape", "Planetary",
     "Derive surface gravity, density, escape speed and escape energy per mass from mass and radius.",
     PLANET_PHYSICS, NIST_JPL,
     "Spherical, non-rotating Newtonian body; ignores atmosphere and terrain. Requires radius greater than 100 "
     "Schwarzschild radii. Earth masses" GM_SOURCE ": GM_Earth = 3.986004e14 m^3/s^2; the density takes 5.9722e24 kg "
     "per Earth mass.",
     run_astro_tool<PLANET_PHYSICS, surface_gravity_tool>},
    {"kepler_orbit", "Kepler orbit and speeds", "Orbits",
     "Period, periapsis, apoapsis and orbital speeds for an elliptic two-body orbit.", KEPLER_ORBIT, DYNAMICS_JPL,
     "Newtonian isolated two-body orbit; the mass input is the combined mass. No perturbations, relativity or orbit "
     "fitting." SUN_GM_NOTE,
     run_astro_tool<KEPLER_ORBIT, orbit_tool>},
    {"kepler_inverse", "Period to orbital size", "Orbits", "Find the semimajor axis implied by period and total mass.",
     KEPLER_INVERSE, DYNAMICS_JPL,
     "Isolated Newtonian two-body orbit. Circular speed is a reference at the semimajor-axis distance, not a measured "
     "velocity." SUN_GM_NOTE,
     run_astro_tool<KEPLER_INVERSE, circular_orbit_tool>},
    {"vis_viva", "Vis-viva orbital speed", "Orbits", "Speed and specific energy at a distance within an elliptic orbit.",
     VIS_VIVA, DYNAMICS_JPL,
     "Newtonian two-body ellipse. Distance must lie between periapsis and apoapsis. No direction of velocity is "
     "inferred." SUN_GM_NOTE,
     run_astro_tool<VIS_VIVA, vis_viva_tool>},
    {"hohmann", "Hohmann transfer", "Orbits",
     "Ideal two-impulse transfer between circular coplanar orbits about one primary.", HOHMANN, DYNAMICS_JPL,
     "Impulsive burns; no plane change, atmosphere, finite-thrust effects, departure capture or third bodies. Signed "
     "burns are tangential." SUN_GM_NOTE,
     run_astro_tool<HOHMANN, hohmann_transfer_tool>},
    {"hill_sphere", "Hill sphere estimate", "Orbits",
     "Estimate a small secondary's sphere of gravitational influence near periapsis.", HILL_SPHERE, DYNAMICS_JPL,
     "Restricted three-body approximation r_H=a(1-e)(m/3M)^(1/3). Requires m/M below 0.01. Stable satellite regions "
     "are smaller. Sun and Earth masses" GM_SOURCE ": " SUN_GM_TEXT " and GM_Earth = 3.986004e14 m^3/s^2.",
     run_astro_tool<HILL_SPHERE, hill_radius_tool>},
    {"roche_limit", "Fluid and rigid Roche limits", "Planetary",
     "Compare ideal tidal-disruption distances for fluid and rigid satellites.", ROCHE_LIMIT, DYNAMICS_JPL,
     "Classical strength-free Newtonian approximations; material strength, rotation, shape and orbital history "
     "matter. A limit inside the primary is not an accessible orbit.",
     run_astro_tool<ROCHE_LIMIT, roche_limit_tool>},
    {"blackbody", "Blackbody star and spectrum", "Stars",
     "Bolometric luminosity, flux and a normalized per-wavelength Planck spectrum.", BLACKBODY, IAU_NIST,
     "Perfect spherical blackbody; no spectral lines, extinction, limb darkening, variability or instrument response. "
     "The B_lambda peak differs from B_nu.",
     run_astro_tool<BLACKBODY, luminosity_tool>},
    {"equilibrium_temperature", "Planet equilibrium temperature", "Planetary",
     "Radiative equilibrium under stellar illumination for an assumed Bond albedo.", EQUILIBRIUM_TEMPERATURE, IAU_NIST,
     "No greenhouse effect, internal heat or atmosphere retrieval. Redistribution divisor f=4 is uniform, f=2 is "
     "day-side average, f=1 is substellar.",
     run_astro_tool<EQUILIBRIUM_TEMPERATURE, equilibrium_temperature_tool>},
    {"transit_geometry", "Transit depth and geometry", "Exoplanets",
     "Central transit depth, duration, geometric probability and an idealized light curve.", TRANSIT_GEOMETRY,
     TRANSIT_ARCHIVE,
     "Dark planet, uniform stellar disk, circular edge-on central transit with speed below 0.1c. Period and size must "
     "describe the same orbit. No limb darkening, noise or detections.",
     run_astro_tool<TRANSIT_GEOMETRY, transit_tool>},
    {"radial_velocity", "Stellar radial-velocity signal", "Exoplanets",
     "Two-body stellar reflex semi-amplitude and an eccentric Keplerian velocity curve.", RADIAL_VELOCITY,
     TRANSIT_ARCHIVE,
     "Single companion with no stellar activity, instrument noise or systemic velocity. Argument of periastron refers "
     "to the star's radial-velocity orbit. Sun and Jupiter masses" GM_SOURCE ": " SUN_GM_TEXT " and GM_Jupiter = "
     "1.2668653e17 m^3/s^2.",
     run_astro_tool<RADIAL_VELOCITY, radial_velocity_tool>},
    {"parallax_distance", "Parallax to distance", "Observing",
     "Convert a positive high-signal-to-noise stellar parallax to distance.", PARALLAX_DISTANCE, NIST_JPL,
     "Small-angle stellar parallax, limited to at most one arcsecond; unreliable for noisy or biased astrometry. "
     "Negative parallaxes require statistical inference, not inversion.",
     run_astro_tool<PARALLAX_DISTANCE, parallax_distance_tool>},
    {"distance_modulus", "Photometric distance modulus", "Observing",
     "Distance from apparent and absolute magnitude with an explicit extinction correction.", DISTANCE_MODULUS,
     IAU_NIST,
     "Both magnitudes and extinction must use the same photometric band. Absolute magnitude is an assumption unless "
     "independently calibrated.",
     run_astro_tool<DISTANCE_MODULUS, photometric_distance_tool>},
    {"magnitude_ratio", "Magnitude and brightness ratio", "Observing",
     "Compare two apparent magnitudes on a common photometric scale.", MAGNITUDE_RATIO, IAU_NIST,
     "Same band and magnitude zero point; no colour or extinction correction. Flux ratios are not bolometric "
     "luminosity ratios.",
     run_astro_tool<MAGNITUDE_RATIO, magnitude_difference_tool>},
    {"angular_diameter", "Angular diameter of a sphere", "Observing",
     "Exact angular disk diameter from physical radius and centre-to-observer distance.", ANGULAR_DIAMETER, NIST_JPL,
     "Spherical geometry: 2 asin(R/d), with the observer outside the sphere. No lensing, oblateness or atmospheric "
     "refraction.",
     run_astro_tool<ANGULAR_DIAMETER, angular_size_tool>},
    {"telescope_optics", "Telescope diffraction and sampling", "Observing",
     "Rayleigh resolution, angular pixel sampling, focal ratio and collecting area.", TELESCOPE_OPTICS, NIST_JPL,
     "Unobstructed circular aperture; monochromatic diffraction limit. Seeing, tracking, detector effects and "
     "throughput are omitted.",
     run_astro_tool<TELESCOPE_OPTICS, telescope_tool>},
    {"schwarzschild", "Schwarzschild black hole", "Black holes",
     "Horizon, photon sphere, ISCO, light time and static-observer clock rate.", SCHWARZSCHILD, RELATIVITY_NIST,
     "Uncharged non-rotating Schwarzschild spacetime. Static time dilation is not the clock rate of an orbiting "
     "observer. Hawking temperature is a semiclassical prediction." SUN_GM_NOTE,
     run_astro_tool<SCHWARZSCHILD, black_hole_tool>},
    {"light_travel", "Light-travel time and units", "Distances",
     "Convert a static distance to light-travel time, parsecs and light-years.", LIGHT_TRAVEL, NIST_JPL,
     "Flat static geometry, vacuum light speed and a Julian year of 365.25 days. For expanding-universe lookback time "
     "use Cosmology.",
     run_astro_tool<LIGHT_TRAVEL, light_travel_tool>},
    {"relativistic_travel", "Relativistic coasting journey", "Relativity",
     "Compare rest-frame travel time and onboard proper time for constant speed.", RELATIVISTIC_TRAVEL, RELATIVITY_NIST,
     "Special relativity in flat spacetime; acceleration, turnaround, gravity, propulsion and cosmological expansion "
     "are omitted.",
     run_astro_tool<RELATIVISTIC_TRAVEL, relativistic_coast_tool>},
    {"doppler_shift", "Relativistic radial Doppler shift", "Relativity",
     "Observed wavelength and redshift for a purely radial source velocity.", DOPPLER_SHIFT, RELATIVITY_NIST,
     "Special-relativistic radial motion: positive velocity recedes. This is not a cosmological distance or a "
     "peculiar-velocity measurement.",
     run_astro_tool<DOPPLER_SHIFT, doppler_tool>},
}};

#undef SUN_GM_NOTE
#undef SUN_GM_TEXT
#undef GM_SOURCE

}  // namespace orvessa
