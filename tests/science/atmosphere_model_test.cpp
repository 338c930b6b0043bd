// The reference compositions and the schematic synthetic spectrum. The
// expected values were worked out apart from the code, with this Python:
//
//   B = [("O2",0.76,0.015),("H2O",0.94,0.04),("H2O",1.4,0.09),("H2O",1.9,0.1),
//        ("H2O",2.7,0.13),("CH4",1.65,0.06),("CH4",2.3,0.09),("CH4",3.3,0.13),
//        ("CO2",2.0,0.06),("CO2",2.7,0.12),("CO2",4.3,0.16),("CO",4.67,0.09),
//        ("NH3",2.0,0.08),("NH3",3.0,0.1),("H2O",6.3,0.3),("CH4",7.7,0.3),
//        ("SO2",7.3,0.2),("O3",9.6,0.35),("NH3",10.5,0.4),("CO2",15.0,0.5)]
//   def spectrum(molecules):
//       bands = [b for b in B if b[0] in molecules]
//       return [(l, math.exp(-sum(0.45 * math.exp(-0.5 * ((l - c) / w) ** 2)
//                                 for m, c, w in bands)))
//               for l in (i * 15.5 / 999 + 0.5 for i in range(1000))]
//   spectrum({"N2","O2","Ar","CO2","H2O","O3"})   # Earth
#include "science/atmosphere_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orvessa {
namespace {

// Returns a reference into the spectrum's own samples, so the spectrum must outlive the result and
// must hold at least one sample. Among equal values the first, at the shortest wavelength, wins.
const SpectrumSample& lowest(const Spectrum& s) {
  return *std::min_element(s.samples.begin(), s.samples.end(),
                           [](const SpectrumSample& a, const SpectrumSample& b) { return a.value < b.value; });
}

// Exact comparisons are kept for values that come out exact in doubles; the rest get a tolerance
// for rounding in the exponentials and the grid.
TEST(SyntheticSpectrum, EarthAndIoMatchTheBandSum) {
  const Spectrum earth = build_synthetic_spectrum(atmosphere_reference("Earth", true), "Earth");
  // Stops the test here on a wrong count, since the checks below index the samples directly.
  ASSERT_EQ(earth.samples.size(), 1000u);
  EXPECT_EQ(earth.target, "Earth");
  EXPECT_EQ(earth.origin, SpectrumOrigin::Illustrative);
  EXPECT_EQ(earth.quantity, SpectrumQuantity::Transmission);
  EXPECT_EQ(earth.samples.front().wavelength_um, 0.5);
  EXPECT_NEAR(earth.samples.front().value, 1.0, 1e-15);
  // The last grid point is 999 * 15.5 / 999 + 0.5, which is exactly 16 when the product is taken
  // before the division.
  EXPECT_EQ(earth.samples.back().wavelength_um, 16.0);
  // 16.0 lies two widths above the CO2 band at 15.0: 0.45 * exp(-2) is about 0.0609, and
  // exp(-0.0609) is about 0.9409.
  EXPECT_NEAR(earth.samples.back().value, 0.9409165011906211, 1e-12);
  EXPECT_NEAR(earth.samples[500].wavelength_um, 8.257757757757759, 1e-14);
  // Only the far wing of the O3 band at 9.6 reaches this point, 3.8 widths away, so the value
  // stays just under 1.
  EXPECT_NEAR(earth.samples[500].value, 0.9997118929315286, 1e-12);
  // The deepest point: the H2O and CO2 bands at 2.7 micrometres add up.
  EXPECT_NEAR(lowest(earth).wavelength_um, 2.7032032032032034, 1e-14);
  // Two full bands would give exp(-0.9), about 0.4066. Grid point 142 misses their centre by
  // 0.0032, hence the slightly higher value.
  EXPECT_NEAR(lowest(earth).value, 0.4066903782814157, 1e-12);
  for (const SpectrumSample& s : earth.samples) EXPECT_FALSE(s.uncertainty);
  for (size_t i = 1; i < earth.samples.size(); ++i)
    EXPECT_LT(earth.samples[i - 1].wavelength_um, earth.samples[i].wavelength_um);
  EXPECT_EQ(earth.source,
            "Schematic Gaussian molecular band regions (see https://hitran.org/); arbitrary equal strengths, not a "
            "HITRAN calculation. No radiative transfer, cross sections, clouds, scattering, instrument model or "
            "abundance retrieval.");

  // Io: its one SO2 band.
  const Spectrum io = build_synthetic_spectrum(atmosphere_reference("Io", true), "Io");
  // Grid point 438, the nearest to the band's centre at 7.3; a single band takes the value down to
  // about exp(-0.45), or 0.6376.
  EXPECT_NEAR(lowest(io).wavelength_um, 7.2957957957957955, 1e-14);
  EXPECT_NEAR(lowest(io).value, 0.6376915431505707, 1e-12);
  // More than 43 widths from the band the Gaussian underflows to zero, so exact equality holds.
  EXPECT_EQ(io.samples.back().value, 1.0);

  // A band listed by several species counts once: Jupiter's H2O, CH4 and NH3.
  const Spectrum jupiter = build_synthetic_spectrum(atmosphere_reference("Jupiter", true), "Jupiter");
  // The minimum falls between the H2O band at 1.9 and the NH3 band at 2.0, where their sum is
  // deeper than either centre. Counting a shared band twice would lower the value.
  EXPECT_NEAR(lowest(jupiter).wavelength_um, 1.9584584584584586, 1e-14);
  EXPECT_NEAR(lowest(jupiter).value, 0.4616729175070844, 1e-12);
}

// With no matching band the sum is empty and exp(0) is exactly 1. The lower-case "co2" shows that
// formulas match by case: taken as CO2 it would cut dips at 2.0, 2.7, 4.3 and 15.0.
TEST(SyntheticSpectrum, SpeciesWithoutBandsGiveAFlatSpectrum) {
  static constexpr AtmosphereSpecies NOBLE[] = {{"He", "most"}, {"Ne", "some"}, {"co2", "not a formula we know"}};
  AtmosphereReference r;
  r.species = NOBLE;
  const Spectrum flat = build_synthetic_spectrum(r, "Nowhere");
  ASSERT_EQ(flat.samples.size(), 1000u);
  for (const SpectrumSample& s : flat.samples) EXPECT_EQ(s.value, 1.0);
}

TEST(AtmosphereReferences, TheTableAppliesOnlyInTheSunsSystem) {
  struct Case {
    const char* name;
    bool in_solar_system;
    const char* summary;  // nullptr: the default reference
    size_t species;
    bool synthetic;
    const char* source_title;
  };
  const Case cases[] = {
      {"Earth", true, "Nitrogen / oxygen atmosphere (dry air)", 6, true,
       "NASA/NSSDC Planetary Fact Sheets (atmosphere tables)"},
      {"Titan", true, "Nitrogen atmosphere with methane and organic haze", 2, true, "NASA Science: Titan facts"},
      {"Io", true, "Tenuous volcanic atmosphere", 1, true, "NASA Science: Io facts"},
      {"Europa", true, "Extremely tenuous oxygen exosphere", 1, false, "NASA Science: Europa facts"},
      {"Enceladus", true, "Water-rich plume and tenuous exosphere", 4, false, "NASA Science: Enceladus facts"},
      {"Moon", true, "Extremely tenuous exosphere", 3, false, "NASA Science: Moon facts"},
      {"Mercury", true, "Surface-bound exosphere; no substantial atmosphere", 3, false,
       "NASA/NSSDC Planetary Fact Sheets (atmosphere tables)"},
      {"Earth", false, nullptr, 0, false, nullptr},  // an "Earth" of another star
      {"earth", true, nullptr, 0, false, nullptr},   // names match exactly
      {"Ceres", true, nullptr, 0, false, nullptr},
  };
  for (const Case& c : cases) {
    // Earth appears twice in the table, so a failure message needs the system as well as the name.
    SCOPED_TRACE(std::string(c.name) + (c.in_solar_system ? " in the Sun's system" : " elsewhere"));
    const AtmosphereReference r = atmosphere_reference(c.name, c.in_solar_system);
    // The requested name comes back even when the default reference is given.
    EXPECT_EQ(r.body, c.name);
    EXPECT_EQ(r.species.size(), c.species);
    EXPECT_EQ(r.synthetic_supported, c.synthetic);
    // The default reference has no sources, so this branch must leave before the source checks
    // below.
    if (!c.summary) {
      EXPECT_EQ(r.provenance, "Unknown composition");
      EXPECT_EQ(r.summary, "No atmospheric measurement bundled");
      EXPECT_TRUE(r.sources.empty());
      EXPECT_TRUE(r.note.starts_with("No measured atmospheric composition is bundled for this body."));
      continue;
    }
    EXPECT_EQ(r.provenance, "Literature reference");
    EXPECT_EQ(r.summary, c.summary);
    ASSERT_EQ(r.sources.size(), 1u);
    EXPECT_EQ(r.sources[0].title, c.source_title);
    EXPECT_TRUE(r.sources[0].url.starts_with("https://"));
    // The note goes with the synthetic flag, not with how thin the atmosphere is: tenuous Io
    // supports a spectrum and so has the bulk-values note.
    EXPECT_TRUE(r.note.starts_with(c.synthetic ? "Rounded literature values by volume;"
                                               : "Exosphere or plume composition is not bulk-air composition."));
  }
  const AtmosphereReference earth = atmosphere_reference("Earth", true);
  // Fixed positions pin the order of the species as well as their text; an entry inserted earlier
  // in Earth's list would break these checks.
  EXPECT_EQ(earth.species[3].molecule, "CO2");
  EXPECT_EQ(earth.species[3].amount, "~0.04%; increasing");
  EXPECT_EQ(earth.species[4].amount, "Variable; ~0-4% in moist air");
}

}  // namespace
}  // namespace orvessa
