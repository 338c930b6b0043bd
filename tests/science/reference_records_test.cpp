// The reference records: spot checks of every category against the published
// table, and the Reference tab's category choice and filter.
#include "science/reference_records.h"

#include <gtest/gtest.h>

#include <map>

namespace orvessa {
namespace {

// 1-based row numbers of the records the workbench's filter lets through.
std::vector<size_t> rows_for(std::string filter, size_t category = 0) {
  // A new workbench for each call keeps one filter or category from carrying over into the next,
  // so the cases below can run in whatever order. The other fields keep their initial values.
  ScienceWorkbench wb;
  wb.reference_filter = std::move(filter);
  wb.reference_category = category;
  std::vector<size_t> out;
  // The filter hands back pointers, and subtracting the table's start from one gives its 0-based
  // index; adding 1 turns element 20 into row 21, the numbering used in the trailing comments of
  // the published table below. The subtraction is defined only while the pointers lead into
  // REFERENCE_RECORDS itself, so a filter that returned copies would break this helper.
  for (const ReferenceRecord* r : constants_reference_rows(wb))
    out.push_back(static_cast<size_t>(r - REFERENCE_RECORDS.data()) + 1);
  return out;
}

// Both ends are included, so span_of(13, 17) gives 13, 14, 15, 16 and 17. A first number above the
// last gives an empty list.
std::vector<size_t> span_of(size_t first, size_t last) {
  std::vector<size_t> out;
  for (size_t i = first; i <= last; ++i) out.push_back(i);
  return out;
}

// at() checks the range, so a number past the table throws and gtest reports a failed test instead
// of reading beyond the end. Number 0 throws as well, because 0 - 1 wraps round to the largest
// size_t.
const ReferenceRecord& row(size_t number) { return REFERENCE_RECORDS.at(number - 1); }

// Folds the table into runs of neighbouring records that share a category, then compares names,
// order and lengths in one step. A record placed away from its group would open a second run with
// the same name, so the groups are also held together. The sizes add up to 12 + 5 + 10 + 53 + 13 +
// 5 + 12 = 110.
TEST(ReferenceRecords, TheCategoriesComeInTheirOrderAndSizes) {
  std::vector<std::pair<std::string_view, size_t>> runs;
  for (const ReferenceRecord& r : REFERENCE_RECORDS) {
    // The emptiness test has to come first, because back() on an empty vector is undefined. A new
    // run starts at 0 since the next statement counts the current record as well.
    if (runs.empty() || runs.back().first != r.category) runs.push_back({r.category, 0});
    ++runs.back().second;
  }
  // Adding a record means raising a count here, adding its row to the published table below, and
  // moving the row numbers that the spot checks and filter tests use for everything after it.
  const std::vector<std::pair<std::string_view, size_t>> expected = {
      {"Constants", 12}, {"Units", 5},          {"IAU nominal", 10}, {"Solar System", 53},
      {"Cosmology", 13}, {"Cosmic history", 5}, {"Wavebands", 12}};
  EXPECT_EQ(runs, expected);
  // Slot 0 of REFERENCE_CATEGORIES is not one of the runs: it is the choice rows_for takes by
  // default, and with it an empty filter yields all 110 rows. Hence the shift by one, which puts
  // Constants at index 1 and Wavebands at index 7, the numbers the filter tests pass in.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(REFERENCE_CATEGORIES[i + 1], expected[i].first);
  for (const ReferenceRecord& r : REFERENCE_RECORDS) {
    // This looks at the scheme of the address and no further. The row-by-row comparison below
    // leaves source_url out, so a wrong page under the right scheme would pass.
    EXPECT_TRUE(r.source_url.starts_with("https://")) << r.source_url;
    EXPECT_FALSE(r.note.empty()) << r.subject;
  }
}

// Every row as the published table gives it: category, subject, quantity,
// unit, value (to the last digit) and source title, transcribed apart from the
// program's table.
TEST(ReferenceRecords, EveryRowMatchesThePublishedTable) {
  // Titles shared by several rows are written once. They are compared with the record's source
  // character by character, so a changed comma or space in the program's title fails each row that
  // cites it.
  constexpr std::string_view IAU_2012 = "IAU 2012 Resolution B2: astronomical unit";
  constexpr std::string_view IAU_2015 = "IAU 2015 Resolution B3 nominal solar and planetary constants";
  constexpr std::string_view JPL = "JPL Solar System Dynamics: astronomical constants";
  constexpr std::string_view SPECTRUM = "NASA Imagine the Universe: electromagnetic spectrum";
  constexpr std::string_view FIRAS = "NASA LAMBDA: COBE/FIRAS monopole spectrum";
  constexpr std::string_view HISTORY = "NASA Science: history and evolution of the universe";
  constexpr std::string_view FACT_SHEETS = "NASA/NSSDC Planetary Fact Sheets";
  constexpr std::string_view CODATA = "NIST CODATA 2022 / SI defining constants";
  constexpr std::string_view PLANCK = "Planck 2018 VI, base-LCDM TT,TE,EE+lowE+lensing";
  // Note and source_url have no place here; the spot checks sample the notes. Whole numbers in the
  // value column become doubles at compile time, and brace initialization rejects an integer
  // constant that a double cannot hold exactly. The light-year, 9460730472580800, lies above 2^53,
  // where doubles are 2 apart, but it is even and so passes.
  struct Row {
    std::string_view category, subject, quantity, unit;
    double value;
    std::string_view source;
  };
  // Position matters: entry i is compared with record i. Some entries depend on each other and
  // should change together. The light-year is the speed of light times the Julian year, 299792458
  // * 31557600 = 9460730472580800, and the density fractions in rows 82 and 85 give 0.3153 +
  // 0.6847 = 1. Neighbouring wavebands need not meet end to end: ultraviolet runs up to 4e-7 m
  // while visible light starts at 3.8e-7 m.
  const Row published[] = {
      {"Constants", "Speed of light", "c", "m/s", 299792458, CODATA},  // 1
      {"Constants", "Planck constant", "h", "J s", 6.62607015e-34, CODATA},  // 2
      {"Constants", "Boltzmann constant", "k_B", "J/K", 1.380649e-23, CODATA},  // 3
      {"Constants", "Elementary charge", "e", "C", 1.602176634e-19, CODATA},  // 4
      {"Constants", "Avogadro constant", "N_A", "1/mol", 6.02214076e+23, CODATA},  // 5
      {"Constants", "Newtonian gravitational constant", "G", "m^3/(kg s^2)", 6.6743e-11, CODATA},  // 6
      {"Constants", "Stefan-Boltzmann constant", "sigma", "W/(m^2 K^4)", 5.670374419e-08, CODATA},  // 7
      {"Constants", "Wien displacement constant", "b_lambda", "m K", 0.002897771955, CODATA},  // 8
      {"Constants", "Proton mass", "m_p", "kg", 1.67262192595e-27, CODATA},  // 9
      {"Constants", "Electron mass", "m_e", "kg", 9.1093837139e-31, CODATA},  // 10
      {"Constants", "Fine-structure constant", "alpha", "1", 0.0072973525643, CODATA},  // 11
      {"Constants", "Standard gravity", "g_n", "m/s^2", 9.80665, CODATA},  // 12
      {"Units", "Astronomical unit", "au", "m", 149597870700, IAU_2012},  // 13
      {"Units", "Day", "d", "s", 86400, JPL},  // 14
      {"Units", "Julian year", "a_J", "s", 31557600, JPL},  // 15
      {"Units", "Light-year", "ly", "m", 9460730472580800, JPL},  // 16
      {"Units", "Parsec", "pc", "m", 3.085677581491367e+16, JPL},  // 17
      {"IAU nominal", "Sun", "Nominal radius", "m", 695700000, IAU_2015},  // 18
      {"IAU nominal", "Sun", "Nominal luminosity", "W", 3.828e+26, IAU_2015},  // 19
      {"IAU nominal", "Sun", "Nominal effective temperature", "K", 5772, IAU_2015},  // 20
      {"IAU nominal", "Sun", "Nominal mass parameter GM", "m^3/s^2", 1.3271244e+20, IAU_2015},  // 21
      {"IAU nominal", "Earth", "Nominal equatorial radius", "m", 6378100, IAU_2015},  // 22
      {"IAU nominal", "Earth", "Nominal polar radius", "m", 6356800, IAU_2015},  // 23
      {"IAU nominal", "Earth", "Nominal mass parameter GM", "m^3/s^2", 398600400000000, IAU_2015},  // 24
      {"IAU nominal", "Jupiter", "Nominal equatorial radius", "m", 71492000, IAU_2015},  // 25
      {"IAU nominal", "Jupiter", "Nominal polar radius", "m", 66854000, IAU_2015},  // 26
      {"IAU nominal", "Jupiter", "Nominal mass parameter GM", "m^3/s^2", 1.2668653e+17, IAU_2015},  // 27
      {"Solar System", "Sun", "Mass", "kg", 1.9885e+30, FACT_SHEETS},  // 28
      {"Solar System", "Sun", "Mean radius", "km", 695700, FACT_SHEETS},  // 29
      {"Solar System", "Sun", "Effective temperature", "K", 5772, IAU_2015},  // 30
      {"Solar System", "Mercury", "Mass", "kg", 3.3011e+23, FACT_SHEETS},  // 31
      {"Solar System", "Mercury", "Mean radius", "km", 2439.7, FACT_SHEETS},  // 32
      {"Solar System", "Mercury", "Semimajor axis", "au", 0.387098, FACT_SHEETS},  // 33
      {"Solar System", "Mercury", "Sidereal orbital period", "d", 87.969, FACT_SHEETS},  // 34
      {"Solar System", "Mercury", "Orbital eccentricity", "1", 0.20563, FACT_SHEETS},  // 35
      {"Solar System", "Venus", "Mass", "kg", 4.8675e+24, FACT_SHEETS},  // 36
      {"Solar System", "Venus", "Mean radius", "km", 6051.8, FACT_SHEETS},  // 37
      {"Solar System", "Venus", "Semimajor axis", "au", 0.723332, FACT_SHEETS},  // 38
      {"Solar System", "Venus", "Sidereal orbital period", "d", 224.701, FACT_SHEETS},  // 39
      {"Solar System", "Venus", "Orbital eccentricity", "1", 0.006772, FACT_SHEETS},  // 40
      {"Solar System", "Earth", "Mass", "kg", 5.9722e+24, FACT_SHEETS},  // 41
      {"Solar System", "Earth", "Mean radius", "km", 6371, FACT_SHEETS},  // 42
      {"Solar System", "Earth", "Semimajor axis", "au", 1, FACT_SHEETS},  // 43
      {"Solar System", "Earth", "Sidereal orbital period", "d", 365.256, FACT_SHEETS},  // 44
      {"Solar System", "Earth", "Orbital eccentricity", "1", 0.016709, FACT_SHEETS},  // 45
      {"Solar System", "Mars", "Mass", "kg", 6.4171e+23, FACT_SHEETS},  // 46
      {"Solar System", "Mars", "Mean radius", "km", 3389.5, FACT_SHEETS},  // 47
      {"Solar System", "Mars", "Semimajor axis", "au", 1.523679, FACT_SHEETS},  // 48
      {"Solar System", "Mars", "Sidereal orbital period", "d", 686.98, FACT_SHEETS},  // 49
      {"Solar System", "Mars", "Orbital eccentricity", "1", 0.0934, FACT_SHEETS},  // 50
      {"Solar System", "Jupiter", "Mass", "kg", 1.89813e+27, FACT_SHEETS},  // 51
      {"Solar System", "Jupiter", "Mean radius", "km", 69911, FACT_SHEETS},  // 52
      {"Solar System", "Jupiter", "Semimajor axis", "au", 5.2044, FACT_SHEETS},  // 53
      {"Solar System", "Jupiter", "Sidereal orbital period", "d", 4332.589, FACT_SHEETS},  // 54
      {"Solar System", "Jupiter", "Orbital eccentricity", "1", 0.0489, FACT_SHEETS},  // 55
      {"Solar System", "Saturn", "Mass", "kg", 5.6834e+26, FACT_SHEETS},  // 56
      {"Solar System", "Saturn", "Mean radius", "km", 58232, FACT_SHEETS},  // 57
      {"Solar System", "Saturn", "Semimajor axis", "au", 9.5826, FACT_SHEETS},  // 58
      {"Solar System", "Saturn", "Sidereal orbital period", "d", 10759.22, FACT_SHEETS},  // 59
      {"Solar System", "Saturn", "Orbital eccentricity", "1", 0.0565, FACT_SHEETS},  // 60
      {"Solar System", "Uranus", "Mass", "kg", 8.681e+25, FACT_SHEETS},  // 61
      {"Solar System", "Uranus", "Mean radius", "km", 25362, FACT_SHEETS},  // 62
      {"Solar System", "Uranus", "Semimajor axis", "au", 19.2184, FACT_SHEETS},  // 63
      {"Solar System", "Uranus", "Sidereal orbital period", "d", 30685.4, FACT_SHEETS},  // 64
      {"Solar System", "Uranus", "Orbital eccentricity", "1", 0.0463, FACT_SHEETS},  // 65
      {"Solar System", "Neptune", "Mass", "kg", 1.02413e+26, FACT_SHEETS},  // 66
      {"Solar System", "Neptune", "Mean radius", "km", 24622, FACT_SHEETS},  // 67
      {"Solar System", "Neptune", "Semimajor axis", "au", 30.1104, FACT_SHEETS},  // 68
      {"Solar System", "Neptune", "Sidereal orbital period", "d", 60189, FACT_SHEETS},  // 69
      {"Solar System", "Neptune", "Orbital eccentricity", "1", 0.00946, FACT_SHEETS},  // 70
      {"Solar System", "Pluto", "Mass", "kg", 1.303e+22, FACT_SHEETS},  // 71
      {"Solar System", "Pluto", "Mean radius", "km", 1188.3, FACT_SHEETS},  // 72
      {"Solar System", "Pluto", "Semimajor axis", "au", 39.482, FACT_SHEETS},  // 73
      {"Solar System", "Pluto", "Sidereal orbital period", "d", 90560, FACT_SHEETS},  // 74
      {"Solar System", "Pluto", "Orbital eccentricity", "1", 0.2488, FACT_SHEETS},  // 75
      {"Solar System", "Moon", "Mass", "kg", 7.342e+22, FACT_SHEETS},  // 76
      {"Solar System", "Moon", "Mean radius", "km", 1737.4, FACT_SHEETS},  // 77
      {"Solar System", "Moon", "Geocentric semimajor axis", "km", 384400, FACT_SHEETS},  // 78
      {"Solar System", "Moon", "Sidereal orbital period", "d", 27.321661, FACT_SHEETS},  // 79
      {"Solar System", "Moon", "Orbital eccentricity", "1", 0.0549, FACT_SHEETS},  // 80
      {"Cosmology", "Planck 2018", "Hubble constant H0", "km/s/Mpc", 67.36, PLANCK},  // 81
      {"Cosmology", "Planck 2018", "Matter density fraction Omega_m", "1", 0.3153, PLANCK},  // 82
      {"Cosmology", "Planck 2018", "Baryon physical density Omega_b h^2", "1", 0.02237, PLANCK},  // 83
      {"Cosmology", "Planck 2018", "Cold-dark-matter physical density Omega_c h^2", "1", 0.12, PLANCK},  // 84
      {"Cosmology", "Planck 2018", "Dark-energy density fraction Omega_Lambda", "1", 0.6847, PLANCK},  // 85
      {"Cosmology", "Planck 2018", "Scalar spectral index n_s", "1", 0.9649, PLANCK},  // 86
      {"Cosmology", "Planck 2018", "Fluctuation amplitude sigma_8", "1", 0.8111, PLANCK},  // 87
      {"Cosmology", "Planck 2018", "Present cosmic age", "Gyr", 13.797, PLANCK},  // 88
      {"Cosmology", "Planck 2018", "Reionization optical depth tau", "1", 0.0544, PLANCK},  // 89
      {"Cosmology", "Planck 2018", "Model reionization redshift z_re", "1", 7.67, PLANCK},  // 90
      {"Cosmology", "Planck 2018", "Matter-radiation equality redshift z_eq", "1", 3402, PLANCK},  // 91
      {"Cosmology", "Planck 2018", "Photon last-scattering redshift z_star", "1", 1089.92, PLANCK},  // 92
      {"Cosmology", "COBE/FIRAS", "CMB monopole temperature", "K", 2.7255, FIRAS},  // 93
      {"Cosmic history", "Primordial nucleosynthesis", "Characteristic age after hot Big Bang", "s", 180, HISTORY},  // 94
      {"Cosmic history", "Matter-radiation equality", "Approximate cosmic age", "yr", 51000, HISTORY},  // 95
      {"Cosmic history", "CMB release / recombination", "Approximate cosmic age", "yr", 380000, HISTORY},  // 96
      {"Cosmic history", "First stars", "Illustrative early-star timescale", "yr", 200000000, HISTORY},  // 97
      {"Cosmic history", "Reionization mostly complete", "Approximate cosmic age", "Gyr", 1, HISTORY},  // 98
      {"Wavebands", "Gamma rays", "Approximate long-wavelength boundary", "m", 1e-11, SPECTRUM},  // 99
      {"Wavebands", "X-rays", "Approximate short-wavelength boundary", "m", 1e-11, SPECTRUM},  // 100
      {"Wavebands", "X-rays", "Approximate long-wavelength boundary", "m", 1e-08, SPECTRUM},  // 101
      {"Wavebands", "Ultraviolet", "Approximate short-wavelength boundary", "m", 1e-08, SPECTRUM},  // 102
      {"Wavebands", "Ultraviolet", "Approximate long-wavelength boundary", "m", 4e-07, SPECTRUM},  // 103
      {"Wavebands", "Visible", "Approximate short-wavelength boundary", "m", 3.8e-07, SPECTRUM},  // 104
      {"Wavebands", "Visible", "Approximate long-wavelength boundary", "m", 7.5e-07, SPECTRUM},  // 105
      {"Wavebands", "Infrared", "Approximate short-wavelength boundary", "m", 7.5e-07, SPECTRUM},  // 106
      {"Wavebands", "Infrared", "Approximate long-wavelength boundary", "m", 0.001, SPECTRUM},  // 107
      {"Wavebands", "Microwaves", "Approximate short-wavelength boundary", "m", 0.001, SPECTRUM},  // 108
      {"Wavebands", "Microwaves", "Approximate long-wavelength boundary", "m", 1, SPECTRUM},  // 109
      {"Wavebands", "Radio (including microwaves)", "Conventional short-wavelength boundary", "m", 0.001, SPECTRUM},  // 110
  };
  // This check is fatal because the loop indexes both tables with the same i. With a shorter
  // program table the loop would read past its end, and with a longer one the extra records would
  // go unnoticed.
  ASSERT_EQ(std::size(published), REFERENCE_RECORDS.size());
  for (size_t i = 0; i < std::size(published); ++i) {
    const Row& want = published[i];
    const ReferenceRecord& got = REFERENCE_RECORDS[i];
    // The field checks are not fatal, so one run reports every differing field of every row. A
    // record inserted in the middle therefore shows up as a long string of failures, and the first
    // row number listed is the place to look.
    EXPECT_EQ(got.category, want.category) << "row " << i + 1;
    EXPECT_EQ(got.subject, want.subject) << "row " << i + 1;
    EXPECT_EQ(got.quantity, want.quantity) << "row " << i + 1;
    EXPECT_EQ(got.unit, want.unit) << "row " << i + 1;
    // The values are compared without a tolerance. Both sides come from decimal constants, and the
    // same digits convert to the same double, so a difference means that a digit differs. Subject
    // and quantity join the message because the number alone does not tell which record is meant.
    EXPECT_EQ(got.value, want.value) << "row " << i + 1 << " " << want.subject << " " << want.quantity;
    EXPECT_EQ(got.source, want.source) << "row " << i + 1;
  }
}

// Rows of every category, as the published table gives them.
TEST(ReferenceRecords, SpotChecksOfEveryCategory) {
  // number is the 1-based row handed to row(). note_start needs to hold just the beginning of the
  // note, so the rest of a long note can be reworded without touching this test.
  struct Spot {
    size_t number;
    std::string_view subject, quantity, unit;
    double value;
    std::string_view note_start, source;
  };
  // These rows repeat values already compared above; what they add is the text of the notes, with
  // at least two rows taken from each of the seven categories. Rows 13, 81, 94 and 110 are the
  // first or last of their category, so a shift of the table by one record would show there.
  const std::vector<Spot> spots = {
      {1, "Speed of light", "c", "m/s", 299792458.0, "Exact SI defining constant.",
       "NIST CODATA 2022 / SI defining constants"},
      {2, "Planck constant", "h", "J s", 6.62607015e-34, "Exact SI defining constant.",
       "NIST CODATA 2022 / SI defining constants"},
      {6, "Newtonian gravitational constant", "G", "m^3/(kg s^2)", 6.6743e-11,
       "Measured CODATA 2022 value; standard uncertainty 0.00015e-11", "NIST CODATA 2022 / SI defining constants"},
      {11, "Fine-structure constant", "alpha", "1", 0.0072973525643, "Measured CODATA 2022 value; dimensionless",
       "NIST CODATA 2022 / SI defining constants"},
      {13, "Astronomical unit", "au", "m", 149597870700.0, "Exact IAU 2012 definition",
       "IAU 2012 Resolution B2: astronomical unit"},
      {17, "Parsec", "pc", "m", 3.085677581491367e16, "648000/pi astronomical units",
       "JPL Solar System Dynamics: astronomical constants"},
      {21, "Sun", "Nominal mass parameter GM", "m^3/s^2", 1.3271244e20, "Exact nominal GM. Solar mass in kg",
       "IAU 2015 Resolution B3 nominal solar and planetary constants"},
      {26, "Jupiter", "Nominal polar radius", "m", 66854000.0,
       "Exact nominal conversion constant, conventionally at the one-bar level.",
       "IAU 2015 Resolution B3 nominal solar and planetary constants"},
      {28, "Sun", "Mass", "kg", 1.9885e30, "Approximate solar mass in kg", "NASA/NSSDC Planetary Fact Sheets"},
      {30, "Sun", "Effective temperature", "K", 5772.0, "Rounded effective temperature scale",
       "IAU 2015 Resolution B3 nominal solar and planetary constants"},
      {43, "Earth", "Semimajor axis", "au", 1.0, "Rounded mean Earth-orbit scale.", "NASA/NSSDC Planetary Fact Sheets"},
      {52, "Jupiter", "Mean radius", "km", 69911.0,
       "Approximate volumetric mean radius near the one-bar level; differs", "NASA/NSSDC Planetary Fact Sheets"},
      {57, "Saturn", "Mean radius", "km", 58232.0,
       "Approximate volumetric mean radius near the one-bar level; excludes rings.",
       "NASA/NSSDC Planetary Fact Sheets"},
      {69, "Neptune", "Sidereal orbital period", "d", 60189.0, "Approximate sidereal orbital period",
       "NASA/NSSDC Planetary Fact Sheets"},
      {71, "Pluto", "Mass", "kg", 1.303e22, "Rounded dwarf-planet reference", "NASA/NSSDC Planetary Fact Sheets"},
      {79, "Moon", "Sidereal orbital period", "d", 27.321661, "Sidereal month", "NASA/NSSDC Planetary Fact Sheets"},
      {80, "Moon", "Orbital eccentricity", "1", 0.0549, "Rounded reference value", "NASA/NSSDC Planetary Fact Sheets"},
      {81, "Planck 2018", "Hubble constant H0", "km/s/Mpc", 67.36,
       "Base flat-LCDM fit, TT,TE,EE+lowE+lensing; approximately +/-0.54",
       "Planck 2018 VI, base-LCDM TT,TE,EE+lowE+lensing"},
      {89, "Planck 2018", "Reionization optical depth tau", "1", 0.0544, "Rounded Planck 2018 base flat-LCDM",
       "Planck 2018 VI, base-LCDM TT,TE,EE+lowE+lensing"},
      {90, "Planck 2018", "Model reionization redshift z_re", "1", 7.67, "Base-LCDM reionization-model parameter",
       "Planck 2018 VI, base-LCDM TT,TE,EE+lowE+lensing"},
      {93, "COBE/FIRAS", "CMB monopole temperature", "K", 2.7255, "Measured COBE/FIRAS monopole temperature",
       "NASA LAMBDA: COBE/FIRAS monopole spectrum"},
      {94, "Primordial nucleosynthesis", "Characteristic age after hot Big Bang", "s", 180.0,
       "Approximate start/characteristic BBN timescale (~3 minutes)",
       "NASA Science: history and evolution of the universe"},
      {97, "First stars", "Illustrative early-star timescale", "yr", 2e8, "Approximate educational scale",
       "NASA Science: history and evolution of the universe"},
      {98, "Reionization mostly complete", "Approximate cosmic age", "Gyr", 1.0, "Order-of-magnitude epoch",
       "NASA Science: history and evolution of the universe"},
      {104, "Visible", "Approximate short-wavelength boundary", "m", 3.8e-7,
       "Conventional approximate wavelength boundary", "NASA Imagine the Universe: electromagnetic spectrum"},
      {110, "Radio (including microwaves)", "Conventional short-wavelength boundary", "m", 0.001,
       "Radio includes the microwave sub-band", "NASA Imagine the Universe: electromagnetic spectrum"},
  };
  for (const Spot& s : spots) {
    // The trace adds the row number to each failure inside this pass of the loop, so the checks
    // below need no message of their own to say which row they belong to.
    SCOPED_TRACE(s.number);
    const ReferenceRecord& r = row(s.number);
    EXPECT_EQ(r.subject, s.subject);
    EXPECT_EQ(r.quantity, s.quantity);
    EXPECT_EQ(r.unit, s.unit);
    EXPECT_EQ(r.value, s.value);
    // On a mismatch the whole note is printed, since starts_with alone would report no more than
    // false.
    EXPECT_TRUE(r.note.starts_with(s.note_start)) << r.note;
    EXPECT_EQ(r.source, s.source);
  }
}

// Pins down what the text search covers. Blanks around the filter are dropped, case is ignored,
// and the text may sit anywhere in a word: "gm" finds "sigma" in rows 7 and 87. Subject, quantity,
// note and source title are searched, while unit, value and address are not. The rows are expected
// in table order.
TEST(ReferenceFilter, FindsTheRowsItsTextNames) {
  // Row 2 matches through its own name, the block 81 to 92 through subject and source, and row 93
  // through its note. The lambda is called on the spot so that the joined list can be const.
  const std::vector<size_t> planck = [] {
    std::vector<size_t> v = {2};
    for (size_t i : span_of(81, 93)) v.push_back(i);
    return v;
  }();
  // A map visits its keys in sorted order, not in the order written here, and a key entered twice
  // would lose its second entry without a word. Each filter text must therefore be listed once.
  // The blank and the empty filter are separate keys that have to give the same full list.
  const std::map<std::string, std::vector<size_t>> cases = {
      {"", span_of(1, 110)},
      {"   \t ", span_of(1, 110)},
      {"GM", {7, 21, 24, 27, 87}},  // the mass parameters, and "sigma"
      {"gm", {7, 21, 24, 27, 87}},
      {"SIGMA", {7, 87}},
      {"CODATA", span_of(1, 12)},  // through the source title
      {"kg", {21, 24, 27, 28}},    // notes that name kg; units are not searched
      {"planck", planck},          // row 93's note names Planck
      {"  Planck 2018 VI ", span_of(81, 92)},
      {"https", {}},      // nor are the addresses
      {"299792458", {}},  // nor the values
      {"no such thing", {}},
  };
  // The key is copied into the by-value parameter of rows_for, so moving it into the workbench
  // leaves the map untouched. The quotes in the message make leading and trailing blanks visible.
  for (const auto& [filter, expected] : cases) EXPECT_EQ(rows_for(filter), expected) << '"' << filter << '"';
}

// Category and text have to match together. The numbers passed in are positions in
// REFERENCE_CATEGORIES, so a reordering of that list has to be followed here.
TEST(ReferenceFilter, TheCategoryChoiceNarrowsTheList) {
  EXPECT_EQ(rows_for("radio", 7), (std::vector<size_t>{110}));  // Wavebands
  EXPECT_EQ(rows_for("", 2), span_of(13, 17));                  // Units
  // The Sun also has rows 28 to 30 under Solar System, and the category keeps them out.
  EXPECT_EQ(rows_for("sun", 3), span_of(18, 21));               // IAU nominal
  // Without a category "kg" finds 21, 24, 27 and 28; the first three are IAU nominal rows and drop
  // out here.
  EXPECT_EQ(rows_for("kg", 4), (std::vector<size_t>{28}));      // Solar System
  // size() is the first index without a category. It must give an empty list, neither falling back
  // to the whole table nor reading past the names.
  EXPECT_EQ(rows_for("", REFERENCE_CATEGORIES.size()), (std::vector<size_t>{})) << "an index past the list";
}

// Follows one cursor through three calls, so their order matters: each call starts where the one
// before it stopped. The cursor is a 0-based index into the table, not a row number, and the call
// moves it past the record it returns.
TEST(ReferenceFilter, TheStepWalksOnFromItsCursor) {
  ScienceWorkbench wb;
  wb.reference_category = 1;  // Constants
  size_t cursor = 10;
  // Starting at index 10, the record there already fits, so it is returned at once and the cursor
  // goes to 11. The search thus includes the position it starts from.
  const ReferenceRecord* r = find_constant(cursor, "Constants", "", wb);
  ASSERT_TRUE(r);
  // Comparing addresses shows that the step returns the table's own record, which the pointer
  // subtraction in rows_for depends on.
  EXPECT_EQ(r, &REFERENCE_RECORDS[10]);
  EXPECT_EQ(cursor, 11u);
  EXPECT_EQ(find_constant(cursor, "Constants", "", wb), &REFERENCE_RECORDS[11]);
  // The cursor now stands at 12, the first Units record. The remaining 98 records hold no
  // Constants row, so the search runs to the end and returns null.
  EXPECT_EQ(find_constant(cursor, "Constants", "", wb), nullptr) << "no Constants row after 12";
  // A failed search leaves the cursor at 110, the size of the table, and not at the last match.
  EXPECT_EQ(cursor, REFERENCE_RECORDS.size());
}

}  // namespace
}  // namespace orvessa
