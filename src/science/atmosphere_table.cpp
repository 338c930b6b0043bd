// The reference compositions: rounded literature values by volume, with the
// page each comes from.
#include "science/atmosphere_tables.h"

namespace orvessa {

namespace {

// The table's entries hold spans over these arrays, and atmosphere_reference copies the spans, not
// the elements. The arrays must therefore live as long as the program, as constants at namespace
// scope do.
constexpr SourceRef FACT_SHEETS[] = {
    {"NASA/NSSDC Planetary Fact Sheets (atmosphere tables)", "https://nssdc.gsfc.nasa.gov/planetary/planetfact.html"}};
constexpr SourceRef TITAN_FACTS[] = {{"NASA Science: Titan facts", "https://science.nasa.gov/saturn/moons/titan/"}};
constexpr SourceRef TRITON_FACTS[] = {
    {"NASA Science: Triton facts", "https://science.nasa.gov/neptune/neptune-moons/triton/"}};
constexpr SourceRef IO_FACTS[] = {{"NASA Science: Io facts", "https://science.nasa.gov/jupiter/jupiter-moons/io/"}};
constexpr SourceRef EUROPA_FACTS[] = {
    {"NASA Science: Europa facts", "https://science.nasa.gov/jupiter/jupiter-moons/europa/"}};
constexpr SourceRef ENCELADUS_FACTS[] = {
    {"NASA Science: Enceladus facts", "https://science.nasa.gov/saturn/moons/enceladus/"}};
constexpr SourceRef MOON_FACTS[] = {{"NASA Science: Moon facts", "https://science.nasa.gov/moon/facts/"}};

// The molecule strings are keys as well as labels, compared byte for byte with those of
// MOLECULAR_BANDS. Here O2 and O3 match one band each, CO2 four and H2O five, so the curve has 11
// bands; N2 and Ar match none and are only listed. The first four amounts add up to 100% because
// they describe dry air, with water vapour on top.
constexpr AtmosphereSpecies EARTH[] = {{"N2", "~78.08%"},
                                       {"O2", "~20.95%"},
                                       {"Ar", "~0.93%"},
                                       {"CO2", "~0.04%; increasing"},
                                       {"H2O", "Variable; ~0-4% in moist air"},
                                       {"O3", "Trace; altitude dependent"}};
constexpr AtmosphereSpecies VENUS[] = {{"CO2", "~96.5%"}, {"N2", "~3.5%"}, {"SO2", "Trace; variable"}, {"H2O", "Trace"}};
constexpr AtmosphereSpecies MARS[] = {{"CO2", "~95%"}, {"N2", "~2.6%"}, {"Ar", "~1.9%"}, {"H2O", "Trace; seasonal"}};
// H2 and He have no band, so the curve comes wholly from the three trace species: four bands of
// CH4, three of NH3 and five of H2O.
constexpr AtmosphereSpecies JUPITER[] = {{"H2", "~89.8%"},
                                         {"He", "~10.2%"},
                                         {"CH4", "Trace (~0.3%)"},
                                         {"NH3", "Trace; altitude dependent"},
                                         {"H2O", "Trace; varies with depth"}};
constexpr AtmosphereSpecies SATURN[] = {
    {"H2", "~96.3%"}, {"He", "~3.25%"}, {"CH4", "~0.45%"}, {"NH3", "Trace; altitude dependent"}};
constexpr AtmosphereSpecies URANUS[] = {{"H2", "~82.5%"}, {"He", "~15.2%"}, {"CH4", "~2.3%"}};
constexpr AtmosphereSpecies NEPTUNE[] = {{"H2", "~80%"}, {"He", "~19%"}, {"CH4", "~1-2%; altitude dependent"}};
constexpr AtmosphereSpecies TITAN[] = {{"N2", "Dominant (~95-98%)"}, {"CH4", "~1-5%; altitude dependent"}};
constexpr AtmosphereSpecies TRITON[] = {{"N2", "Dominant"}, {"CH4", "Trace"}};
constexpr AtmosphereSpecies PLUTO[] = {{"N2", "Dominant"}, {"CH4", "Trace"}, {"CO", "Trace"}};
constexpr AtmosphereSpecies IO[] = {{"SO2", "Dominant; strongly variable"}};
constexpr AtmosphereSpecies EUROPA[] = {{"O2", "Dominant; no bulk-air abundance"}};
// These species match 13 bands, yet the entry's flag is false because they describe a plume.
// Matching bands alone do not make a body supported; the flag is set by hand.
constexpr AtmosphereSpecies ENCELADUS[] = {{"H2O", "Dominant in plume"},
                                           {"CO2", "Minor plume constituent"},
                                           {"CH4", "Minor plume constituent"},
                                           {"H2", "Minor plume constituent"}};
constexpr AtmosphereSpecies MOON[] = {
    {"He", "Exosphere constituent"}, {"Ne", "Exosphere constituent"}, {"Ar", "Exosphere constituent"}};
// None of these three has a band, so a curve built from them would be flat.
constexpr AtmosphereSpecies MERCURY[] = {
    {"Na", "Exosphere constituent"}, {"K", "Exosphere constituent"}, {"He", "Exosphere constituent"}};

}  // namespace

// Names must be unique, since the lookup stops at the first match and would not reach a second
// entry. The size is repeated in the header: a sixteenth entry would not compile, but a removed
// one would leave a default entry with an empty name at the end unless both sizes change.
const std::array<AtmosphereEntry, 15> ATMOSPHERE_REFERENCES = {{
    {"Earth", "Nitrogen / oxygen atmosphere (dry air)", EARTH, FACT_SHEETS, true},
    {"Venus", "Dense carbon dioxide atmosphere", VENUS, FACT_SHEETS, true},
    {"Mars", "Thin carbon dioxide atmosphere", MARS, FACT_SHEETS, true},
    {"Jupiter", "Hydrogen / helium atmosphere", JUPITER, FACT_SHEETS, true},
    {"Saturn", "Hydrogen / helium atmosphere", SATURN, FACT_SHEETS, true},
    {"Uranus", "Hydrogen / helium with methane", URANUS, FACT_SHEETS, true},
    {"Neptune", "Hydrogen / helium with methane", NEPTUNE, FACT_SHEETS, true},
    {"Titan", "Nitrogen atmosphere with methane and organic haze", TITAN, TITAN_FACTS, true},
    {"Triton", "Tenuous nitrogen atmosphere", TRITON, TRITON_FACTS, true},
    {"Pluto", "Tenuous, seasonal nitrogen atmosphere", PLUTO, FACT_SHEETS, true},
    {"Io", "Tenuous volcanic atmosphere", IO, IO_FACTS, true},
    {"Europa", "Extremely tenuous oxygen exosphere", EUROPA, EUROPA_FACTS, false},
    {"Enceladus", "Water-rich plume and tenuous exosphere", ENCELADUS, ENCELADUS_FACTS, false},
    {"Moon", "Extremely tenuous exosphere", MOON, MOON_FACTS, false},
    {"Mercury", "Surface-bound exosphere; no substantial atmosphere", MERCURY, FACT_SHEETS, false},
}};

}  // namespace orvessa
