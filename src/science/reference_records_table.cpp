// REFERENCE_RECORDS: the 110 reference values of the science workbench's
// Reference tab and its export, grouped by category in the order the tab's
// category list shows them. Values are in each record's own unit.
#include "science/reference_records.h"

namespace orvessa {

namespace {

// Sources: title and address.
struct Source {
  // Becomes the record's `source`, which find_constant searches in lower case. Rewording a title
  // therefore changes which rows a typed filter finds: "lambda" matches the COBE/FIRAS row only
  // through its source title, beside the two rows that have the word in their quantity, b_lambda
  // and Omega_Lambda.
  std::string_view title;
  // Becomes the record's `source_url`. The filter does not look at it, so text that occurs only in
  // an address, such as "https", finds no rows. It can be updated without changing any search
  // result.
  std::string_view url;
};

// Cited by the 12 rows of "Constants" and by no others. They are not equally exact: rows 1 to 5
// are defining constants, 7 and 8 are rounded values derived from exact ones, 6 and 9 to 11 are
// measured, and 12 is conventional. The title cannot tell these apart, so each row's note has to.
constexpr Source CODATA{"NIST CODATA 2022 / SI defining constants", "https://physics.nist.gov/cuu/Constants/"};
// Cited by the astronomical unit row alone; the other four "Units" rows cite JPL_CONSTANTS. With
// all categories shown, the filter "iau" finds 14 rows: this one, the ten nominal ones, and the
// first three Solar System rows for the Sun, two of them through their notes and one through its
// source.
constexpr Source IAU_2012{"IAU 2012 Resolution B2: astronomical unit",
                          "https://www.iau.org/static/resolutions/IAU2012_English.pdf"};
// Cited by rows 14 to 17, whose values depend on one another and on other rows. The Julian year is
// 365.25 times 86400 s, or 31557600 s. The light-year is 299792458 times that, 9460730472580800 m,
// which a double holds exactly because it is even and below 2^54. The parsec is 648000/pi times
// the astronomical unit in row 13. A change to one of these values must be carried through to the
// rest.
constexpr Source JPL_CONSTANTS{"JPL Solar System Dynamics: astronomical constants",
                               "https://ssd.jpl.nasa.gov/astro_par.html"};
// Cited by 11 rows in two categories: the ten of "IAU nominal" and the Sun's effective temperature
// in "Solar System", row 30. The filter "iau 2015" therefore finds 11 rows under all categories,
// ten under "IAU nominal" and one under "Solar System". Rows 20 and 30 hold the same 5772 K and
// should be changed together.
constexpr Source IAU_2015{"IAU 2015 Resolution B3 nominal solar and planetary constants",
                          "https://arxiv.org/abs/1510.07674"};
// Cited by 52 of the 53 "Solar System" rows, the exception being the Sun's effective temperature,
// so an edit to this title shows up in nearly half the table. The word "planetary" also occurs in
// the IAU_2015 title, so that filter finds 63 rows: these 52 and the 11 that cite the other
// source.
constexpr Source FACT_SHEETS{"NASA/NSSDC Planetary Fact Sheets", "https://nssdc.gsfc.nasa.gov/planetary/factsheet/"};
// Cited by the 12 "Planck 2018" rows, 81 to 92. The filter "planck" finds 14 rows under all
// categories: these, the Planck constant, and the COBE/FIRAS temperature, whose note mentions a
// Planck fit. To get just the 12, a user can type "planck 2018".
constexpr Source PLANCK{"Planck 2018 VI, base-LCDM TT,TE,EE+lowE+lensing", "https://arxiv.org/abs/1807.06209"};
// Cited by the CMB temperature row alone. That row sits in "Cosmology" after the Planck rows but
// is a direct measurement with its own source, so it must not be switched to PLANCK for the sake
// of uniformity; its note says that it is not a fit parameter.
constexpr Source FIRAS{"NASA LAMBDA: COBE/FIRAS monopole spectrum",
                       "https://lambda.gsfc.nasa.gov/product/cobe/firas_monopole_get.html"};
// Cited by the five "Cosmic history" rows, which run from early to late although their units
// change: 180 s, 51000 yr, 380000 yr, 200000000 yr, then 1.0 Gyr. The raw numbers are not in
// ascending order, so code that sorts or compares these rows has to convert the units first.
constexpr Source COSMIC_HISTORY{"NASA Science: history and evolution of the universe",
                                "https://science.nasa.gov/universe/overview/"};
// Cited by the 12 "Wavebands" rows. Because titles are searched, the filter "spectrum" finds 13
// rows under all categories: these and the COBE/FIRAS row, whose source title also contains the
// word.
constexpr Source SPECTRUM{"NASA Imagine the Universe: electromagnetic spectrum",
                          "https://imagine.gsfc.nasa.gov/science/toolbox/emspectrum1.html"};

// Notes shared by several rows.
constexpr std::string_view EXACT_SI = "Exact SI defining constant.";
// Used by 19 "Solar System" rows: nine masses and ten eccentricities. The masses of the Sun and
// Pluto have notes of their own. The wording must stay true of both quantities and of the Moon as
// well as the planets, so a caveat about a single body belongs in that body's row.
constexpr std::string_view ROUNDED =
    "Rounded reference value; real orbits and adopted physical parameters vary by epoch and source.";
// Used by six rows: Mercury, Venus, Earth, Mars, Pluto and the Moon. Notes are searched too, so
// the filter "equatorial radius" returns these six although they are mean radii, along with the
// two nominal equatorial radii and Jupiter's mean radius. These values are in km, while the "IAU
// nominal" radii are in m.
constexpr std::string_view MEAN_RADIUS =
    "Approximate mean radius, not the equatorial radius; rounded literature value.";
// Used by eight rows, Mercury to Pluto without Earth. Earth has a separate note because its 1.0 au
// invites confusion with the exact unit. The Moon's row must not use this text: its axis is
// measured from Earth and given in km, 384400, not in au.
constexpr std::string_view HELIOCENTRIC_A =
    "Approximate heliocentric semimajor axis; a mean orbital element, not an instantaneous distance.";
// Used by nine rows, Mercury to Pluto; the Moon's period has its own note. Periods and axes are
// entered separately, not computed from each other, but Kepler's third law offers a check on an
// edit. For Mars, 1.523679^1.5 is about 1.8808, and times 365.256 d that is about 686.97 d,
// against 686.98 in the table.
constexpr std::string_view SIDEREAL_PERIOD =
    "Approximate sidereal orbital period; rounded reference, not an ephemeris prediction.";
// Used by Uranus and Neptune only. The Jupiter and Saturn rows spell out the same sentence with an
// added clause, about the equatorial radius and the rings, so a change of wording here has to be
// repeated in those two rows by hand.
constexpr std::string_view ONE_BAR_RADIUS = "Approximate volumetric mean radius near the one-bar level.";
// Used by six of the 12 Planck rows; the other six carry notes with an interval or a caveat of
// their own. The values belong to one flat model: the matter fraction 0.3153 and the dark-energy
// fraction 0.6847 add up to 1. Replacing one number from a different fit would break that sum and
// make this note untrue.
constexpr std::string_view PLANCK_FIT =
    "Rounded Planck 2018 base flat-LCDM TT,TE,EE+lowE+lensing fit; model/data-combination dependent, not a "
    "universal exact constant.";
// Used by rows 99 to 109; the radio row has its own note because it overlaps the microwaves on
// purpose. Since the text names gamma and X-rays, the filter "gamma" finds all 11 of these rows,
// not just the gamma-ray one. Neighbouring bands mostly share a boundary, such as 1e-08 m between
// X-rays and ultraviolet. Ultraviolet and visible overlap instead, from 3.8e-07 to 4e-07 m, so a
// wavelength there belongs to two bands.
constexpr std::string_view WAVEBAND =
    "Conventional approximate wavelength boundary; definitions overlap and vary. Gamma/X-ray classification can "
    "depend on emission mechanism.";

// Builds one table row from arguments in reading order, with the value next to its unit and the
// source as a single object, so that a title cannot be paired with the wrong address. Five of the
// arguments are string views, and the compiler cannot notice two of them swapped. As a constexpr
// function given constant arguments, it lets the table be initialized before any dynamic
// initializer runs, so other static objects can read it.
constexpr ReferenceRecord record(std::string_view category, std::string_view subject, std::string_view quantity,
                                 std::string_view unit, double value, std::string_view note, const Source& source) {
  // Aggregate initialization goes by position and must follow the member order of ReferenceRecord,
  // where the value comes last although it is passed before the note. Reordering the string
  // members there would still compile and silently put texts in the wrong fields. Only views are
  // stored; they point at string literals, which live as long as the program, so the record does
  // not depend on the Source object.
  return {category, subject, quantity, unit, note, source.title, source.url, value};
}

}  // namespace

// The header's extern declaration gives this const array external linkage; without it the array
// would be private to this unit. The size is fixed: a 111th row does not compile, while a missing
// one leaves an empty record at the end, which would appear as a blank row under "All categories".
// Category strings must match REFERENCE_CATEGORIES exactly, or the row shows only under that first
// choice. By category the rows number 12, 5, 10, 53, 13, 5 and 12, and a new row also shifts the
// running numbers after it.
const std::array<ReferenceRecord, 110> REFERENCE_RECORDS{{
    // Constants
    record("Constants", "Speed of light", "c", "m/s", 299792458.0, EXACT_SI, CODATA),            // 1
    record("Constants", "Planck constant", "h", "J s", 6.62607015e-34, EXACT_SI, CODATA),        // 2
    record("Constants", "Boltzmann constant", "k_B", "J/K", 1.380649e-23, EXACT_SI, CODATA),     // 3
    record("Constants", "Elementary charge", "e", "C", 1.602176634e-19, EXACT_SI, CODATA),       // 4
    record("Constants", "Avogadro constant", "N_A", "1/mol", 6.02214076e+23, EXACT_SI, CODATA),  // 5
    record("Constants", "Newtonian gravitational constant", "G", "m^3/(kg s^2)", 6.6743e-11,
           "Measured CODATA 2022 value; standard uncertainty 0.00015e-11 in these units. Not exact.", CODATA),  // 6
    record("Constants", "Stefan-Boltzmann constant", "sigma", "W/(m^2 K^4)", 5.670374419e-08,
           "Derived from exact SI constants; decimal shown is rounded.", CODATA),  // 7
    record("Constants", "Wien displacement constant", "b_lambda", "m K", 0.002897771955,
           "Wavelength-form blackbody peak constant; decimal shown is rounded.", CODATA),  // 8
    record("Constants", "Proton mass", "m_p", "kg", 1.67262192595e-27, "Measured CODATA 2022 value; not exact.",
           CODATA),  // 9
    record("Constants", "Electron mass", "m_e", "kg", 9.1093837139e-31, "Measured CODATA 2022 value; not exact.",
           CODATA),  // 10
    record("Constants", "Fine-structure constant", "alpha", "1", 0.0072973525643,
           "Measured CODATA 2022 value; dimensionless and not exact.", CODATA),  // 11
    record("Constants", "Standard gravity", "g_n", "m/s^2", 9.80665,
           "Conventional exact standard acceleration; actual local gravity differs.", CODATA),  // 12
    // Units
    record("Units", "Astronomical unit", "au", "m", 149597870700.0,
           "Exact IAU 2012 definition; not a current measurement of Earth's orbit.", IAU_2012),  // 13
    record("Units", "Day", "d", "s", 86400.0,
           "Exact conventional day; Earth's observed rotation is not exactly uniform.", JPL_CONSTANTS),  // 14
    record("Units", "Julian year", "a_J", "s", 31557600.0,
           "Exactly 365.25 days; a unit, not a measured orbital period.", JPL_CONSTANTS),  // 15
    record("Units", "Light-year", "ly", "m", 9460730472580800.0,
           "c times one Julian year; exact under these definitions.", JPL_CONSTANTS),  // 16
    record("Units", "Parsec", "pc", "m", 3.085677581491367e+16,
           "648000/pi astronomical units; displayed decimal is rounded.", JPL_CONSTANTS),  // 17
    // IAU nominal
    record("IAU nominal", "Sun", "Nominal radius", "m", 695700000.0,
           "Exact nominal conversion constant, not a measured instantaneous photospheric radius.", IAU_2015),  // 18
    record("IAU nominal", "Sun", "Nominal luminosity", "W", 3.828e+26,
           "Exact nominal conversion constant, not a measured time-variable luminosity.", IAU_2015),  // 19
    record("IAU nominal", "Sun", "Nominal effective temperature", "K", 5772.0,
           "Exact nominal conversion constant, not a new solar temperature measurement.", IAU_2015),  // 20
    record("IAU nominal", "Sun", "Nominal mass parameter GM", "m^3/s^2", 1.3271244e+20,
           "Exact nominal GM. Solar mass in kg is not exact because G is measured.", IAU_2015),  // 21
    record("IAU nominal", "Earth", "Nominal equatorial radius", "m", 6378100.0,
           "Exact nominal conversion constant; distinct from mean radius.", IAU_2015),  // 22
    record("IAU nominal", "Earth", "Nominal polar radius", "m", 6356800.0,
           "Exact nominal conversion constant; distinct from mean radius.", IAU_2015),  // 23
    record("IAU nominal", "Earth", "Nominal mass parameter GM", "m^3/s^2", 398600400000000.0,
           "Exact nominal GM; not an exact mass in kg.", IAU_2015),  // 24
    record("IAU nominal", "Jupiter", "Nominal equatorial radius", "m", 71492000.0,
           "Exact nominal conversion constant, conventionally at the one-bar level.", IAU_2015),  // 25
    record("IAU nominal", "Jupiter", "Nominal polar radius", "m", 66854000.0,
           "Exact nominal conversion constant, conventionally at the one-bar level.", IAU_2015),  // 26
    record("IAU nominal", "Jupiter", "Nominal mass parameter GM", "m^3/s^2", 1.2668653e+17,
           "Exact nominal GM for Jupiter itself, not an exact mass in kg.", IAU_2015),  // 27
    // Solar System
    record("Solar System", "Sun", "Mass", "kg", 1.9885e+30,
           "Approximate solar mass in kg; inferred using measured G, not an exact IAU nominal constant.",
           FACT_SHEETS),  // 28
    record("Solar System", "Sun", "Mean radius", "km", 695700.0,
           "Rounded photospheric scale matching the IAU nominal solar radius.", FACT_SHEETS),  // 29
    record("Solar System", "Sun", "Effective temperature", "K", 5772.0,
           "Rounded effective temperature scale; not the temperature of the corona or core.", IAU_2015),      // 30
    record("Solar System", "Mercury", "Mass", "kg", 3.3011e+23, ROUNDED, FACT_SHEETS),                        // 31
    record("Solar System", "Mercury", "Mean radius", "km", 2439.7, MEAN_RADIUS, FACT_SHEETS),                 // 32
    record("Solar System", "Mercury", "Semimajor axis", "au", 0.387098, HELIOCENTRIC_A, FACT_SHEETS),         // 33
    record("Solar System", "Mercury", "Sidereal orbital period", "d", 87.969, SIDEREAL_PERIOD, FACT_SHEETS),  // 34
    record("Solar System", "Mercury", "Orbital eccentricity", "1", 0.20563, ROUNDED, FACT_SHEETS),            // 35
    record("Solar System", "Venus", "Mass", "kg", 4.8675e+24, ROUNDED, FACT_SHEETS),                          // 36
    record("Solar System", "Venus", "Mean radius", "km", 6051.8, MEAN_RADIUS, FACT_SHEETS),                   // 37
    record("Solar System", "Venus", "Semimajor axis", "au", 0.723332, HELIOCENTRIC_A, FACT_SHEETS),           // 38
    record("Solar System", "Venus", "Sidereal orbital period", "d", 224.701, SIDEREAL_PERIOD, FACT_SHEETS),   // 39
    record("Solar System", "Venus", "Orbital eccentricity", "1", 0.006772, ROUNDED, FACT_SHEETS),             // 40
    record("Solar System", "Earth", "Mass", "kg", 5.9722e+24, ROUNDED, FACT_SHEETS),                          // 41
    record("Solar System", "Earth", "Mean radius", "km", 6371.0, MEAN_RADIUS, FACT_SHEETS),                   // 42
    record("Solar System", "Earth", "Semimajor axis", "au", 1.0,
           "Rounded mean Earth-orbit scale. The au is exact but the orbit is not exactly one au at every epoch.",
           FACT_SHEETS),                                                                                     // 43
    record("Solar System", "Earth", "Sidereal orbital period", "d", 365.256, SIDEREAL_PERIOD, FACT_SHEETS),  // 44
    record("Solar System", "Earth", "Orbital eccentricity", "1", 0.016709, ROUNDED, FACT_SHEETS),            // 45
    record("Solar System", "Mars", "Mass", "kg", 6.4171e+23, ROUNDED, FACT_SHEETS),                          // 46
    record("Solar System", "Mars", "Mean radius", "km", 3389.5, MEAN_RADIUS, FACT_SHEETS),                   // 47
    record("Solar System", "Mars", "Semimajor axis", "au", 1.523679, HELIOCENTRIC_A, FACT_SHEETS),           // 48
    record("Solar System", "Mars", "Sidereal orbital period", "d", 686.98, SIDEREAL_PERIOD, FACT_SHEETS),    // 49
    record("Solar System", "Mars", "Orbital eccentricity", "1", 0.0934, ROUNDED, FACT_SHEETS),               // 50
    record("Solar System", "Jupiter", "Mass", "kg", 1.89813e+27, ROUNDED, FACT_SHEETS),                      // 51
    record("Solar System", "Jupiter", "Mean radius", "km", 69911.0,
           "Approximate volumetric mean radius near the one-bar level; differs from equatorial radius.",
           FACT_SHEETS),                                                                                        // 52
    record("Solar System", "Jupiter", "Semimajor axis", "au", 5.2044, HELIOCENTRIC_A, FACT_SHEETS),             // 53
    record("Solar System", "Jupiter", "Sidereal orbital period", "d", 4332.589, SIDEREAL_PERIOD, FACT_SHEETS),  // 54
    record("Solar System", "Jupiter", "Orbital eccentricity", "1", 0.0489, ROUNDED, FACT_SHEETS),               // 55
    record("Solar System", "Saturn", "Mass", "kg", 5.6834e+26, ROUNDED, FACT_SHEETS),                           // 56
    record("Solar System", "Saturn", "Mean radius", "km", 58232.0,
           "Approximate volumetric mean radius near the one-bar level; excludes rings.", FACT_SHEETS),         // 57
    record("Solar System", "Saturn", "Semimajor axis", "au", 9.5826, HELIOCENTRIC_A, FACT_SHEETS),             // 58
    record("Solar System", "Saturn", "Sidereal orbital period", "d", 10759.22, SIDEREAL_PERIOD, FACT_SHEETS),  // 59
    record("Solar System", "Saturn", "Orbital eccentricity", "1", 0.0565, ROUNDED, FACT_SHEETS),               // 60
    record("Solar System", "Uranus", "Mass", "kg", 8.681e+25, ROUNDED, FACT_SHEETS),                           // 61
    record("Solar System", "Uranus", "Mean radius", "km", 25362.0, ONE_BAR_RADIUS, FACT_SHEETS),               // 62
    record("Solar System", "Uranus", "Semimajor axis", "au", 19.2184, HELIOCENTRIC_A, FACT_SHEETS),            // 63
    record("Solar System", "Uranus", "Sidereal orbital period", "d", 30685.4, SIDEREAL_PERIOD, FACT_SHEETS),   // 64
    record("Solar System", "Uranus", "Orbital eccentricity", "1", 0.0463, ROUNDED, FACT_SHEETS),               // 65
    record("Solar System", "Neptune", "Mass", "kg", 1.02413e+26, ROUNDED, FACT_SHEETS),                        // 66
    record("Solar System", "Neptune", "Mean radius", "km", 24622.0, ONE_BAR_RADIUS, FACT_SHEETS),              // 67
    record("Solar System", "Neptune", "Semimajor axis", "au", 30.1104, HELIOCENTRIC_A, FACT_SHEETS),           // 68
    record("Solar System", "Neptune", "Sidereal orbital period", "d", 60189.0, SIDEREAL_PERIOD, FACT_SHEETS),  // 69
    record("Solar System", "Neptune", "Orbital eccentricity", "1", 0.00946, ROUNDED, FACT_SHEETS),             // 70
    record("Solar System", "Pluto", "Mass", "kg", 1.303e+22,
           "Rounded dwarf-planet reference; not a ninth major planet.", FACT_SHEETS),                        // 71
    record("Solar System", "Pluto", "Mean radius", "km", 1188.3, MEAN_RADIUS, FACT_SHEETS),                  // 72
    record("Solar System", "Pluto", "Semimajor axis", "au", 39.482, HELIOCENTRIC_A, FACT_SHEETS),            // 73
    record("Solar System", "Pluto", "Sidereal orbital period", "d", 90560.0, SIDEREAL_PERIOD, FACT_SHEETS),  // 74
    record("Solar System", "Pluto", "Orbital eccentricity", "1", 0.2488, ROUNDED, FACT_SHEETS),              // 75
    record("Solar System", "Moon", "Mass", "kg", 7.342e+22, ROUNDED, FACT_SHEETS),                           // 76
    record("Solar System", "Moon", "Mean radius", "km", 1737.4, MEAN_RADIUS, FACT_SHEETS),                   // 77
    record("Solar System", "Moon", "Geocentric semimajor axis", "km", 384400.0,
           "Rounded geocentric mean element; lunar distance varies and is not heliocentric here.", FACT_SHEETS),  // 78
    record("Solar System", "Moon", "Sidereal orbital period", "d", 27.321661,
           "Sidereal month; differs from the roughly 29.53-day synodic phase cycle.", FACT_SHEETS),  // 79
    record("Solar System", "Moon", "Orbital eccentricity", "1", 0.0549, ROUNDED, FACT_SHEETS),       // 80
    // Cosmology
    record("Cosmology", "Planck 2018", "Hubble constant H0", "km/s/Mpc", 67.36,
           "Base flat-LCDM fit, TT,TE,EE+lowE+lensing; approximately +/-0.54 km/s/Mpc (68% interval). Other "
           "probes/fits differ.",
           PLANCK),                                                                                               // 81
    record("Cosmology", "Planck 2018", "Matter density fraction Omega_m", "1", 0.3153, PLANCK_FIT, PLANCK),       // 82
    record("Cosmology", "Planck 2018", "Baryon physical density Omega_b h^2", "1", 0.02237, PLANCK_FIT, PLANCK),  // 83
    record("Cosmology", "Planck 2018", "Cold-dark-matter physical density Omega_c h^2", "1", 0.12, PLANCK_FIT,
           PLANCK),  // 84
    record("Cosmology", "Planck 2018", "Dark-energy density fraction Omega_Lambda", "1", 0.6847, PLANCK_FIT,
           PLANCK),                                                                                    // 85
    record("Cosmology", "Planck 2018", "Scalar spectral index n_s", "1", 0.9649, PLANCK_FIT, PLANCK),  // 86
    record("Cosmology", "Planck 2018", "Fluctuation amplitude sigma_8", "1", 0.8111,
           "Model fit: RMS linear matter fluctuations in spheres of radius 8 h^-1 Mpc, not a density in SI units.",
           PLANCK),  // 87
    record("Cosmology", "Planck 2018", "Present cosmic age", "Gyr", 13.797,
           "Base flat-LCDM fit; approximately +/-0.023 Gyr. The age is inferred from a cosmological model, not "
           "directly timed.",
           PLANCK),                                                                                         // 88
    record("Cosmology", "Planck 2018", "Reionization optical depth tau", "1", 0.0544, PLANCK_FIT, PLANCK),  // 89
    record("Cosmology", "Planck 2018", "Model reionization redshift z_re", "1", 7.67,
           "Base-LCDM reionization-model parameter; reionization is extended, not an instantaneous event.",
           PLANCK),  // 90
    record("Cosmology", "Planck 2018", "Matter-radiation equality redshift z_eq", "1", 3402.0,
           "Rounded model-dependent epoch in the Planck base-LCDM fit.", PLANCK),  // 91
    record("Cosmology", "Planck 2018", "Photon last-scattering redshift z_star", "1", 1089.92,
           "Model-dependent characteristic last-scattering redshift; not a sharp physical surface.", PLANCK),  // 92
    record("Cosmology", "COBE/FIRAS", "CMB monopole temperature", "K", 2.7255,
           "Measured COBE/FIRAS monopole temperature, rounded; uncertainty about 0.0006 K. Not a Planck fit parameter.",
           FIRAS),  // 93
    // Cosmic history
    record("Cosmic history", "Primordial nucleosynthesis", "Characteristic age after hot Big Bang", "s", 180.0,
           "Approximate start/characteristic BBN timescale (~3 minutes); the process spans a range of times and "
           "depends on the model.",
           COSMIC_HISTORY),  // 94
    record("Cosmic history", "Matter-radiation equality", "Approximate cosmic age", "yr", 51000.0,
           "Approximate base-LCDM-era timescale; depends on adopted matter and radiation densities.",
           COSMIC_HISTORY),  // 95
    record("Cosmic history", "CMB release / recombination", "Approximate cosmic age", "yr", 380000.0,
           "Rounded educational epoch (~380,000 years). Recombination and photon last scattering are related, "
           "finite-duration processes.",
           COSMIC_HISTORY),  // 96
    record("Cosmic history", "First stars", "Illustrative early-star timescale", "yr", 200000000.0,
           "Approximate educational scale, not a directly measured date of the first star; formation spans a range of "
           "redshifts.",
           COSMIC_HISTORY),  // 97
    record("Cosmic history", "Reionization mostly complete", "Approximate cosmic age", "Gyr", 1.0,
           "Order-of-magnitude epoch (~one billion years); reionization was extended and spatially uneven.",
           COSMIC_HISTORY),  // 98
    // Wavebands
    record("Wavebands", "Gamma rays", "Approximate long-wavelength boundary", "m", 1e-11, WAVEBAND, SPECTRUM),    // 99
    record("Wavebands", "X-rays", "Approximate short-wavelength boundary", "m", 1e-11, WAVEBAND, SPECTRUM),       // 100
    record("Wavebands", "X-rays", "Approximate long-wavelength boundary", "m", 1e-08, WAVEBAND, SPECTRUM),        // 101
    record("Wavebands", "Ultraviolet", "Approximate short-wavelength boundary", "m", 1e-08, WAVEBAND, SPECTRUM),  // 102
    record("Wavebands", "Ultraviolet", "Approximate long-wavelength boundary", "m", 4e-07, WAVEBAND, SPECTRUM),   // 103
    record("Wavebands", "Visible", "Approximate short-wavelength boundary", "m", 3.8e-07, WAVEBAND, SPECTRUM),    // 104
    record("Wavebands", "Visible", "Approximate long-wavelength boundary", "m", 7.5e-07, WAVEBAND, SPECTRUM),     // 105
    record("Wavebands", "Infrared", "Approximate short-wavelength boundary", "m", 7.5e-07, WAVEBAND, SPECTRUM),   // 106
    record("Wavebands", "Infrared", "Approximate long-wavelength boundary", "m", 0.001, WAVEBAND, SPECTRUM),      // 107
    record("Wavebands", "Microwaves", "Approximate short-wavelength boundary", "m", 0.001, WAVEBAND, SPECTRUM),   // 108
    record("Wavebands", "Microwaves", "Approximate long-wavelength boundary", "m", 1.0, WAVEBAND, SPECTRUM),      // 109
    record("Wavebands", "Radio (including microwaves)", "Conventional short-wavelength boundary", "m", 0.001,
           "Radio includes the microwave sub-band in this convention; there is no finite universal long-wavelength "
           "boundary.",
           SPECTRUM),  // 110
}};

}  // namespace orvessa
