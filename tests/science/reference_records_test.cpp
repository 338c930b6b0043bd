// The reference records: spot checks of every category against the published
// table, and the Reference tab's category choice and filter.
#include "science/reference_records.h"

#include <gtest/gtest.h>

#include <map>

namespace orvessa {
namespace {

// 1-based row numbers of the records the workbench's filter lets through.
std::vector<size_t> rows_for(std::string filter, size_t category = 0) {
  ScienceWorkbench wb;
  wb.reference_filter = std::move(filter);
  wb.reference_category = category;
  std::vector<size_t> out;
  for (const ReferenceRecord* r : constants_reference_rows(wb))
    out.push_back(static_cast<size_t>(r - REFERENCE_RECORDS.data()) + 1);
  return out;
}

std::vector<size_t> span_of(size_t first, size_t last) {
  std::vector<size_t> out;
  for (size_t i = first; i <= last; ++i) out.push_back(i);
  return out;
}

const ReferenceRecord& row(size_t number) { return REFERENCE_RECORDS.at(number - 1); }

TEST(ReferenceRecords, TheCategoriesComeInTheirOrderAndSizes) {
  std::vector<std::pair<std::string_view, size_t>> runs;
  for (const ReferenceRecord& r : REFERENCE_RECORDS) {
    if (runs.empty() || runs.back().first != r.category) runs.push_back({r.category, 0});
    ++runs.back().second;
  }
  const std::vector<std::pair<std::string_view, size_t>> expected = {
      {"Constants", 12}, {"Units", 5},          {"IAU nominal", 10}, {"Solar System", 53},
      {"Cosmology", 13}, {"Cosmic history", 5}, {"Wavebands", 12}};
  EXPECT_EQ(runs, expected);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(REFERENCE_CATEGORIES[i + 1], expected[i].first);
  for (const ReferenceRecord& r : REFERENCE_RECORDS) {
    EXPECT_TRUE(r.source_url.starts_with("https://")) << r.source_url;
    EXPECT_FALSE(r.note.empty()) << r.subject;
  }
}

// Rows of every category, as the published table gives them.
TEST(ReferenceRecords, SpotChecksOfEveryCategory) {
  struct Spot {
    size_t number;
    std::string_view subject, quantity, unit;
    double value;
    std::string_view note_start, source;
  };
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
    SCOPED_TRACE(s.number);
    const ReferenceRecord& r = row(s.number);
    EXPECT_EQ(r.subject, s.subject);
    EXPECT_EQ(r.quantity, s.quantity);
    EXPECT_EQ(r.unit, s.unit);
    EXPECT_EQ(r.value, s.value);
    EXPECT_TRUE(r.note.starts_with(s.note_start)) << r.note;
    EXPECT_EQ(r.source, s.source);
  }
}

TEST(ReferenceFilter, FindsTheRowsItsTextNames) {
  const std::vector<size_t> planck = [] {
    std::vector<size_t> v = {2};
    for (size_t i : span_of(81, 93)) v.push_back(i);
    return v;
  }();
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
  for (const auto& [filter, expected] : cases) EXPECT_EQ(rows_for(filter), expected) << '"' << filter << '"';
}

TEST(ReferenceFilter, TheCategoryChoiceNarrowsTheList) {
  EXPECT_EQ(rows_for("radio", 7), (std::vector<size_t>{110}));  // Wavebands
  EXPECT_EQ(rows_for("", 2), span_of(13, 17));                  // Units
  EXPECT_EQ(rows_for("sun", 3), span_of(18, 21));               // IAU nominal
  EXPECT_EQ(rows_for("kg", 4), (std::vector<size_t>{28}));      // Solar System
  EXPECT_EQ(rows_for("", REFERENCE_CATEGORIES.size()), (std::vector<size_t>{})) << "an index past the list";
}

TEST(ReferenceFilter, TheStepWalksOnFromItsCursor) {
  ScienceWorkbench wb;
  wb.reference_category = 1;  // Constants
  size_t cursor = 10;
  const ReferenceRecord* r = find_constant(cursor, "Constants", "", wb);
  ASSERT_TRUE(r);
  EXPECT_EQ(r, &REFERENCE_RECORDS[10]);
  EXPECT_EQ(cursor, 11u);
  EXPECT_EQ(find_constant(cursor, "Constants", "", wb), &REFERENCE_RECORDS[11]);
  EXPECT_EQ(find_constant(cursor, "Constants", "", wb), nullptr) << "no Constants row after 12";
  EXPECT_EQ(cursor, REFERENCE_RECORDS.size());
}

}  // namespace
}  // namespace orvessa
