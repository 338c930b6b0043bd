// The science snapshot of the selection: which rows, presets and notes each
// kind of selection gives, and the values that can be checked against
// published figures (the Sun-Earth distance, the Schwarzschild radius, the
// J2000 direction of the north galactic pole and of the galactic centre).
#include "sim/science_snapshot.h"

#include <gtest/gtest.h>

#include <functional>

#include "../astro/universe_guard.h"
#include "astro/solar_system.h"
#include "base/format.h"
#include "data/dso.h"
#include "science/calculator.h"
#include "science/workbench_edit.h"
#include "sim/sim_fixture.h"
#include "sim/targets.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using test::OneBody;
using test::SimFixture;

// A body target pairs the id of a system's host with an index into that system's bodies, so these
// two resolve only while the fixture's active system is hosted by builtin(0). The last case of the
// table below changes that host and gets the title "?".
const Target EARTH = BodyTarget{ObjectId::builtin(0), EARTH_INDEX};
const Target MOON = BodyTarget{ObjectId::builtin(0), FIRST_MOON_INDEX};
// A star target, not a body target: it gives a luminosity row and the class G2V, where a body
// gives density and escape speed.
const Target SUN_STAR = StarTarget{ObjectId::builtin(0)};
// This id joins the pieces of the setups below: its catalogue_index() keys the exoplanet entry,
// and the id itself is the host of the system and of the target.
const ObjectId EXO_HOST = ObjectId::catalogue(5);

// Keeps the order and any duplicates, so comparing the result with a list checks the sequence of
// the rows as well as their presence.
std::vector<std::string> labels(const ScienceSnapshot& s) {
  std::vector<std::string> out;
  for (const ResultRow& r : s.rows) out.push_back(r.label);
  return out;
}

std::vector<std::string> keys(const ScienceSnapshot& s) {
  std::vector<std::string> out;
  for (const SnapshotPreset& p : s.presets) out.push_back(p.key);
  return out;
}

// Gives nullopt for a missing key, so that EXPECT_EQ against a number fails instead of comparing
// with a made-up zero. Preset values are in SI units and radians, whatever unit the matching row
// shows.
std::optional<double> preset(const ScienceSnapshot& s, std::string_view key) {
  for (const SnapshotPreset& p : s.presets)
    if (p.key == key) return p.value;
  return std::nullopt;
}

// The value is in the row's own unit: Earth's radius is 6371 here (km), but 6.371e6 as the preset
// body_radius_m. Callers that use value_or(0) have an expected value far from 0, or check one row
// that way before using it for others.
std::optional<double> row(const ScienceSnapshot& s, std::string_view label) {
  for (const ResultRow& r : s.rows)
    if (r.label == label) return r.value;
  return std::nullopt;
}

// The deep-sky catalogue holds these objects for the rest of the test.
void publish_deep_sky(std::vector<DsoObject> objects) {
  auto catalogue = std::make_shared<DsoCatalogue>();
  catalogue->objects = std::move(objects);
  // The catalogue is global, not part of the fixture, so a caller holds a test::UniverseGuard
  // around this call to keep the objects out of later tests.
  DSO_CATALOGUE.store(catalogue);
}

// A resolved black hole of ten solar masses, selected.
void select_black_hole(SimFixture& f) {
  StarRecord hole = test::star_at({0.0, 65.0, 25990.0}, 4);
  hole.kind = StarKind::BlackHole;
  hole.mass = 10.0;
  auto stars = std::make_shared<StarList>(StarList{hole});
  // The index is built from the same list that the simulation then holds, so the two agree. Both
  // belong to the fixture, which is why the black-hole test below needs no UniverseGuard.
  f.sim.star_index = build_star_index(*stars);
  f.sim.resolved_stars = stars;
  f.sim.selection = StarTarget{hole.id};
}

// A catalogued host's system with one planet that the exoplanet catalogue
// lists with a mass and a method but no radius and no year.
void select_catalogue_planet(SimFixture& f) {
  auto exoplanets = std::make_shared<ExoplanetCatalogue>();
  ExoPlanet listed;
  // The body built further down has the same name and is the first planet of its system, as this
  // is the first of the entry, so the listed fields and the body agree by name and by place.
  listed.name = "Kepler-7 b";
  // In Jupiter masses: 0.44 x 1.89813e27 = 8.35e26 kg, unlike the 1e27 kg of the body, so the two
  // sources can be told apart. The row label "Mass (OEC field)" names the source that was used.
  listed.m = 0.44;
  listed.method = "transit";
  exoplanets->systems[EXO_HOST.catalogue_index()].planets = {listed};
  EXOPLANET_CATALOGUE.store(exoplanets);

  StarSystem system;
  system.name = "Kepler-7";
  // Has to equal the host in the body target set at the end; with another host the selection would
  // count as a body of a system left since.
  system.host = EXO_HOST;
  system.origin = cell_pos_from_light_years({100.0, 65.0, 26000.0});
  BodyRecord root;
  root.name = "Kepler-7";
  root.surface = SurfaceKind::Star;
  root.mass_kg = 2e30;
  root.radius_m = 1e9;
  BodyRecord planet;
  planet.name = "Kepler-7 b";
  // An index into system.bodies: the root is put there first, so it is 0.
  planet.parent = 0;
  planet.mass_kg = 1e27;
  planet.radius_m = 1e8;
  planet.surface = SurfaceKind::GasGiant;
  // The orbit is optional and must hold a value before its fields are set through the arrow. The
  // eccentricity keeps its default, and its row is still expected as a model estimate.
  planet.orbit = OrbitElements{};
  planet.orbit->semi_major_axis_m = 0.06 * AU_M;
  planet.orbit->period_s = 4.9 * 86400.0;
  system.bodies = {root, planet};
  // Runs parallel to bodies, in metres: the root at the centre and the planet 0.06 AU along x, a
  // separation equal to its semi-major axis.
  system.positions = {{}, {0.06 * AU_M, 0.0, 0.0}};
  f.sim.system = system;
  f.sim.selection = BodyTarget{EXO_HOST, 1};
}

// One selection and what its snapshot must hold. Rows and presets are compared whole and in order,
// while provenance and notes are compared by their beginnings only, so that long texts can be
// reworded towards the end.
struct SnapshotCase {
  const char* name;
  std::function<void(SimFixture&)> setup;
  // Left empty, the title is not checked at all, as for the black hole.
  std::string title;
  std::string classification;
  // Left empty, it demands an empty provenance, not just any provenance.
  std::string provenance_start;
  std::vector<std::string> rows;
  std::vector<std::string> presets;
  // One start for each note, in order; the number of notes has to match too.
  std::vector<std::string> note_starts;
};

// The block that describes the object as seen from Earth. It follows the camera distance, and is
// left out for Earth itself and where nothing resolves.
const std::vector<std::string> EARTH_ROWS = {"Earth geometric distance", "Earth geometric J2000 RA",
                                             "Earth geometric J2000 declination", "Geometric light travel time"};
// Three presets stand beside the four rows above, because the light travel time has none.
const std::vector<std::string> EARTH_PRESETS = {"distance_m", "ra_rad", "dec_rad"};

// Joins lists end to end, which lets a case put the shared Earth block between rows of its own.
// The parts are copied, as the elements of an initializer list are const.
template <class T>
std::vector<T> concat(std::initializer_list<std::vector<T>> parts) {
  std::vector<T> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Runs a table of selections through capture_science_snapshot. A setup changes a fresh fixture,
// and where needed the global catalogues, before the capture; the loop after the table then
// compares each part of the result.
TEST(ScienceSnapshot, EachKindOfSelectionGivesItsRowsPresetsAndNotes) {
  const std::vector<SnapshotCase> cases = {
      {"no selection",
       [](SimFixture& f) { f.sim.selection.reset(); },
       "No body selected",
       "",
       "",
       {},
       {"julian_date"},
       {"Captured snapshot; Refresh updates it."}},
      {"Earth from inside the Solar System",
       [](SimFixture& f) { f.sim.selection = EARTH; },
       "Earth",
       "Terra (life-bearing)",
       "Rounded Solar System physical references and approximate J2000 Keplerian orbits; https://",
       {"Distance from camera (simulation geometry)", "Mass (rounded reference)", "Radius (rounded reference)",
        "Temperature (equilibrium model; moons inherit parent)", "Derived Newtonian surface gravity",
        "Derived mean bulk density", "Derived Newtonian escape speed", "Parent separation (instantaneous orbit model)",
        "Semi-major axis (rounded reference)", "Orbital period (rounded reference)",
        "Eccentricity (rounded reference)"},
       {"julian_date", "body_mass_kg", "body_radius_m", "parent_mass_kg", "total_mass_kg", "orbital_radius_m",
        "orbit_a_m", "orbit_period_s", "eccentricity", "star_orbit_a_m", "star_orbit_period_s", "star_distance_m",
        "star_mass_kg", "star_radius_m", "star_lum_w", "star_temp_k"},
       {"Captured snapshot", "Host-star presets may be inferred."}},
      {"the Moon",
       [](SimFixture& f) { f.sim.selection = MOON; },
       "Moon",
       "Barren world",
       "Rounded Solar System",
       concat<std::string>(
           {{"Distance from camera (simulation geometry)"},
            EARTH_ROWS,
            {"Mass (rounded reference)", "Radius (rounded reference)",
             "Temperature (equilibrium model; moons inherit parent)", "Derived Newtonian surface gravity",
             "Derived mean bulk density", "Derived Newtonian escape speed",
             "Parent separation (instantaneous orbit model)", "Semi-major axis (rounded reference)",
             "Orbital period (rounded reference)", "Eccentricity (rounded reference)"}}),
       concat<std::string>({{"julian_date"},
                            EARTH_PRESETS,
                            {"body_mass_kg", "body_radius_m", "parent_mass_kg", "total_mass_kg", "orbital_radius_m",
                             "orbit_a_m", "orbit_period_s", "eccentricity", "star_distance_m", "star_mass_kg",
                             "star_radius_m", "star_lum_w", "star_temp_k"}}),
       {"Captured snapshot", "Earth geometric J2000 direction", "Satellite orbital elements are relative",
        "Host-star presets"}},
      {"the Sun as a star",
       [](SimFixture& f) { f.sim.selection = SUN_STAR; },
       "Sun",
       "G2V",
       "Sun: rounded physical references, https://",
       concat<std::string>(
           {{"Distance from camera (simulation geometry)"},
            EARTH_ROWS,
            {"Mass (reference / model estimate)", "Radius (reference / model estimate)",
             "Luminosity (reference / model estimate)", "Effective temperature (reference / model estimate)"}}),
       concat<std::string>({{"julian_date"},
                            EARTH_PRESETS,
                            {"body_mass_kg", "star_mass_kg", "parent_mass_kg", "body_radius_m", "star_radius_m",
                             "star_lum_w", "star_temp_k"}}),
       {"Captured snapshot", "Earth geometric J2000 direction"}},
      {"a black hole",
       select_black_hole,
       "",
       "Black hole",
       "Procedural star: deterministic model properties",
       concat<std::string>({{"Distance from camera (simulation geometry)"},
                            EARTH_ROWS,
                            {"Mass (reference / model estimate)", "Schwarzschild horizon radius",
                             "Schwarzschild photon-sphere radius", "Schwarzschild ISCO radius"}}),
       concat<std::string>({{"julian_date"}, EARTH_PRESETS, {"body_mass_kg", "star_mass_kg", "parent_mass_kg"}}),
       {"Captured snapshot", "Earth geometric J2000 direction", "Ideal nonrotating black-hole model"}},
      {"a catalogue planet with a mass but no radius",
       select_catalogue_planet,
       "Kepler-7 b",
       "Gas giant",
       "Open Exoplanet Catalogue fields where present; missing properties are inferred renderer model values. https://",
       concat<std::string>(
           {{"Distance from camera (simulation geometry)"},
            EARTH_ROWS,
            {"Mass (OEC field)", "Radius (model estimate)", "Temperature (model estimate)",
             "Derived Newtonian surface gravity", "Derived mean bulk density", "Derived Newtonian escape speed",
             "Parent separation (instantaneous orbit model)", "Semi-major axis (model estimate)",
             "Orbital period (model estimate)", "Eccentricity (model estimate)"}}),
       concat<std::string>({{"julian_date"},
                            EARTH_PRESETS,
                            {"body_mass_kg", "body_radius_m", "parent_mass_kg", "total_mass_kg", "orbital_radius_m",
                             "orbit_a_m", "orbit_period_s", "eccentricity", "star_orbit_a_m", "star_orbit_period_s",
                             "star_distance_m", "star_mass_kg", "star_radius_m", "star_lum_w", "star_temp_k"}}),
       {"Captured snapshot", "Earth geometric J2000 direction", "Host-star presets",
        "OEC discovery method: transit; year: not recorded. Catalogue masses may be minimum masses"}},
      {"a deep-sky object of kind 12",
       [](SimFixture& f) {
         DsoObject odd;
         odd.names = {"Oddity"};
         // A kind without a class name of its own: the classification falls back to "Deep-sky
         // object".
         odd.kind = 12;
         odd.position = {5000.0, 0.0, 0.0};
         // A nameless object goes first, so that the target's index 1 is put to use: a snapshot of
         // the first object would not have the title "Oddity".
         publish_deep_sky({DsoObject{}, odd});
         f.sim.selection = DeepSkyTarget{1};
       },
       "Oddity",
       "Deep-sky object",
       "Packaged OpenNGC / curated distance data with rendering fallbacks",
       concat<std::string>({{"Distance from camera (simulation geometry)"},
                            EARTH_ROWS,
                            {"Packaged heliocentric distance", "Packaged major angular diameter",
                             "Derived major physical radius", "Packaged visual magnitude (may be fallback)"}}),
       concat<std::string>({{"julian_date"}, EARTH_PRESETS}),
       {"Captured snapshot", "Earth geometric J2000 direction", "Missing size or brightness"}},
      {"a body of a system left since",
       [](SimFixture& f) {
         f.sim.selection = EARTH;
         // The body index still exists, but the active system now has another host than the
         // target. What remains is the Julian date and the first note, as with no selection, under
         // the title "?".
         f.sim.system->host = ObjectId::builtin(1);
       },
       "?",
       "",
       "",
       {},
       {"julian_date"},
       {"Captured snapshot"}},
  };

  for (const SnapshotCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the fixture and therefore destroyed after it. A new pair for each case keeps
    // one setup's catalogues from reaching the next.
    test::UniverseGuard guard;
    SimFixture f;
    c.setup(f);
    const ScienceSnapshot s = capture_science_snapshot(f.sim);
    if (!c.title.empty()) {
      EXPECT_EQ(s.title, c.title);
    }
    EXPECT_EQ(s.classification, c.classification);
    EXPECT_TRUE(s.provenance.starts_with(c.provenance_start)) << s.provenance;
    // The check above passes for any text when the expected start is empty, so this one adds that
    // both are empty or neither is.
    EXPECT_EQ(c.provenance_start.empty(), s.provenance.empty()) << s.provenance;
    EXPECT_EQ(labels(s), c.rows);
    EXPECT_EQ(keys(s), c.presets);
    // Has to stop the test on a mismatch, because the loop below uses the index of s.notes to read
    // note_starts, which might be shorter.
    ASSERT_EQ(s.notes.size(), c.note_starts.size());
    for (size_t i = 0; i < s.notes.size(); ++i) EXPECT_TRUE(s.notes[i].starts_with(c.note_starts[i])) << s.notes[i];
    // Built from the simulation's own time, so it is expected in each case, even with nothing
    // selected.
    EXPECT_EQ(s.epoch, format_utc(f.sim.time) + " (simulation UTC approximation)");
  }
}

// A catalogued host whose exoplanet entry gives its mass and radius, resolved
// with a model mass and radius of its own, and one listed planet with every
// field, an eccentricity out of range among them.
void select_listed_host(SimFixture& f) {
  StarRecord host = test::star_at({100.0, 65.0, 26000.0});
  // Replaces the id from star_at before the index is built, so that the index and the list both
  // know the star by the catalogue id.
  host.id = EXO_HOST;
  // In solar masses, and on purpose not the 1.1 listed below, just as the radius 1.6 differs from
  // 0.95: the value in the snapshot then shows which source won.
  host.mass = 1.3;
  host.radius = 1.6;
  auto stars = std::make_shared<StarList>(StarList{host});
  f.sim.star_index = build_star_index(*stars);
  f.sim.resolved_stars = stars;
  auto exoplanets = std::make_shared<ExoplanetCatalogue>();
  // operator[] creates the entry. The reference is used to fill it before the catalogue is stored
  // and shared.
  ExoSystem& listed = exoplanets->systems[EXO_HOST.catalogue_index()];
  listed.mass = 1.1;
  listed.radius = 0.95;
  ExoPlanet planet;
  planet.name = "Kepler-7 b";
  planet.m = 2.0;
  planet.r = 1.5;
  planet.t = 1200.0;
  // An ellipse needs an eccentricity below 1. This value is turned down, and the model's own
  // eccentricity stays, with the label "model estimate".
  planet.e = 1.2;
  listed.planets = {planet};
  EXOPLANET_CATALOGUE.store(exoplanets);
}

// The planet of that host as the body of the active system: the model gives
// 1e27 kg, 1e8 m, 800 K and e = 0.05, which the listed fields replace except
// for the eccentricity.
void select_listed_planet(SimFixture& f) {
  select_catalogue_planet(f);
  // Must come second: it stores a new exoplanet catalogue in place of the one from the call above,
  // whose entry has a mass of 0.44 and no radius. It leaves the selection alone, so the planet
  // stays selected.
  select_listed_host(f);
  BodyRecord& planet = f.sim.system->bodies[1];
  planet.temperature_k = 800.0;
  planet.orbit->eccentricity = 0.05;
}

// A generated body: 3e23 kg, 2000 km, 250 K.
struct GeneratedBody : test::OneBody {
  // The base takes the radius in metres, 2e6 m = 2000 km, and provides the system whose body 1
  // gets its mass and temperature here.
  GeneratedBody() : OneBody(2e6) {
    sim.system->bodies[1].mass_kg = 3e23;
    sim.system->bodies[1].temperature_k = 250.0;
    sim.selection = rock();
  }
};

// One value to look up in a snapshot. The tolerance is absolute and in the unit of the value; 0
// asks for exactly the value given.
struct Expected {
  std::string key;  // a row label, or a preset key after "preset "
  double value, tolerance;
};

// Values worked by hand with G = 6.6743e-11, 4/3 pi = 4.18879, a Jupiter of
// 1.89813e27 kg and 69911 km for catalogue fields, a solar mass of 1.98847e30
// kg and a solar radius of 6.957e8 m:
//   gravity G M / R^2, density M / (4/3 pi R^3), escape sqrt(2 G M / R) / 1000.
// Earth (5.972e24 kg, 6371 km): 9.820 m/s^2, 5513 kg/m^3, 11.186 km/s; the
// tolerances hold for a mass of 5.9722e24 kg as well (9.8203, 5513.4, 11.1862).
// Jupiter (1.89813e27 kg, 69911 km): 25.9203, 1326.17, 60.2016.
// The listed planet (2 x 1.89813e27 = 3.79626e27 kg, 1.5 x 69911 = 104866.5 km):
// 23.0403, 785.88, 69.5148. The generated body (3e23 kg, 2000 km): 5.0057,
// 8952.5, 4.4747. The listed host: 1.1 x 1.98847e30 = 2.187317e30 kg and
// 0.95 x 6.957e8 = 6.60915e8 m.
TEST(ScienceSnapshot, ValuesAgainstFiguresWorkedByHand) {
  // A setup as in the table above, but only chosen values are compared, so rows not listed here
  // may be present.
  struct Case {
    const char* name;
    std::function<void(SimFixture&)> setup;
    std::vector<Expected> expected;
  };
  const std::vector<Case> cases = {
      {"Earth",
       [](SimFixture& f) { f.sim.selection = EARTH; },
       {{"Mass (rounded reference)", 5.972e24, 0.001e24},
        {"Radius (rounded reference)", 6371.0, 1e-9},
        {"Derived Newtonian surface gravity", 9.820, 0.001},
        {"Derived mean bulk density", 5513.3, 0.3},
        {"Derived Newtonian escape speed", 11.186, 0.001},
        {"preset body_radius_m", 6.371e6, 1e-6}}},
      {"Jupiter",
       [](SimFixture& f) { f.sim.selection = BodyTarget{ObjectId::builtin(0), 5}; },
       {{"Mass (rounded reference)", 1.89813e27, 1e21},
        {"Radius (rounded reference)", 69911.0, 1e-9},
        {"Derived Newtonian surface gravity", 25.9203, 0.0001},
        {"Derived mean bulk density", 1326.17, 0.01},
        {"Derived Newtonian escape speed", 60.2016, 0.0001}}},
      {"a listed planet",
       select_listed_planet,
       {{"Mass (OEC field)", 3.79626e27, 1e21},
        {"Radius (OEC field)", 104866.5, 1e-6},
        {"Temperature (OEC field)", 1200.0, 0.0},
        {"Derived Newtonian surface gravity", 23.0403, 0.0001},
        {"Derived mean bulk density", 785.88, 0.01},
        {"Derived Newtonian escape speed", 69.5148, 0.0001},
        {"Eccentricity (model estimate)", 0.05, 0.0},
        {"preset eccentricity", 0.05, 0.0},
        {"preset body_mass_kg", 3.79626e27, 1e21},
        {"preset body_radius_m", 1.048665e8, 1e-3}}},
      {"a listed host star",
       [](SimFixture& f) {
         select_listed_host(f);
         // The setup only provides the star and its entry, so the star has to be selected here.
         f.sim.selection = StarTarget{EXO_HOST};
       },
       {{"Mass (OEC host field)", 1.1, 0.0},
        {"Radius (OEC host field)", 0.95, 0.0},
        {"preset star_mass_kg", 2.187317e30, 1e24},
        {"preset body_mass_kg", 2.187317e30, 1e24},
        {"preset star_radius_m", 6.60915e8, 1e-3},
        {"preset body_radius_m", 6.60915e8, 1e-3}}},
      {"a generated body",
       [](SimFixture& f) {
         // Only the system is taken from the temporary fixture, which is gone at the end of this
         // statement. Its selection does not come along, so the next line names the same kind of
         // target again.
         f.sim.system = GeneratedBody().sim.system;
         f.sim.selection = BodyTarget{ObjectId::builtin(7), 1};
       },
       {{"Mass (model estimate)", 3e23, 0.0},
        {"Radius (model estimate)", 2000.0, 1e-9},
        {"Temperature (model estimate)", 250.0, 0.0},
        {"Derived Newtonian surface gravity", 5.00572, 0.00001},
        {"Derived mean bulk density", 8952.47, 0.01},
        {"Derived Newtonian escape speed", 4.4747, 0.0001}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::UniverseGuard guard;
    SimFixture f;
    c.setup(f);
    const ScienceSnapshot s = capture_science_snapshot(f.sim);
    for (const Expected& e : c.expected) {
      const bool is_preset = e.key.starts_with("preset ");
      // The prefix "preset " has seven characters, and what follows them is the key. The temporary
      // string lives until the end of this statement, long enough for the lookup, and the result
      // does not refer to it.
      const std::optional<double> got = is_preset ? preset(s, e.key.substr(7)) : row(s, e.key);
      if (!got) {
        ADD_FAILURE() << e.key << " missing from " << ::testing::PrintToString(labels(s));
        // Skips the comparison, which would read an empty optional, and goes on with the other
        // values. The message above lists the labels there are, which helps after a renaming.
        continue;
      }
      EXPECT_NEAR(*got, e.value, e.tolerance) << e.key;
    }
  }
  // The host's catalogue fields are named in the provenance.
  test::UniverseGuard guard;
  // The table compares numbers only, so the text gets a snapshot of its own. The guard above
  // covers the exoplanet catalogue stored by the setup.
  SimFixture f;
  select_listed_host(f);
  f.sim.selection = StarTarget{EXO_HOST};
  EXPECT_NE(capture_science_snapshot(f.sim).provenance.find(" Available OEC host mass/radius fields take precedence; "),
            std::string::npos);
}

// "Use selected" on the bodies that are the calculators' own mass units
// gives exactly one of them: Earth in Earth masses (5.9722e24 kg), Jupiter in
// Jupiter masses (1.89813e27 kg, the fact sheet's, which the reference
// records show too) and the Sun, their host, in solar masses. A listed
// planet's catalogue mass of 2 Jupiter masses comes back as 2.
TEST(ScienceSnapshot, UseSelectedGivesOneEarthOrJupiterMass) {
  // Returns a reference to an element of ASTRO_TOOLS, which outlives the call; the return type is
  // written out because a plain auto would copy.
  const auto tool = [](std::string_view id) -> const CalculatorSpec& {
    for (const CalculatorSpec& t : ASTRO_TOOLS)
      if (t.id == id) return t;
    ADD_FAILURE() << "no calculator " << id;
    // ADD_FAILURE records the failure but does not leave the function, which still has to return a
    // valid reference.
    return ASTRO_TOOLS[0];
  };
  struct Case {
    const char* body;
    const char* calculator;
    // The place of the input in the calculator: in radial_velocity 0 is the host's mass and 1 the
    // planet's, so Jupiter fills both, with the Sun's mass in the first.
    size_t field;
    // Compared as text, so a value that is off by a rounding step and shows as a long decimal
    // would fail.
    const char* shown;
  };
  for (const Case& c : {Case{"Earth", "planet_physics", 0, "1"}, Case{"Jupiter", "radial_velocity", 1, "1"},
                        Case{"Jupiter", "radial_velocity", 0, "1"}}) {
    SCOPED_TRACE(std::string(c.body) + " in " + c.calculator);
    SimFixture f;
    const StarSystem& sun = *f.sim.system;
    size_t index = 0;
    while (index < sun.bodies.size() && sun.bodies[index].name != c.body) ++index;
    // The loop ends at size() when no body has the name, so this stops the test before the index
    // is used in a target.
    ASSERT_LT(index, sun.bodies.size());
    f.sim.selection = BodyTarget{ObjectId::builtin(0), index};
    ScienceWorkbench wb;
    // The snapshot is what carries the selection into the workbench, so it must be set before
    // use_selected_values runs.
    wb.snapshot = capture_science_snapshot(f.sim);
    use_selected_values(wb, tool(c.calculator));
    EXPECT_EQ(calculator_state(wb, tool(c.calculator)).input_texts.at(c.field), c.shown);
  }
  test::UniverseGuard guard;
  SimFixture f;
  select_listed_planet(f);
  ScienceWorkbench wb;
  wb.snapshot = capture_science_snapshot(f.sim);
  use_selected_values(wb, tool("radial_velocity"));
  EXPECT_EQ(calculator_state(wb, tool("radial_velocity")).input_texts.at(1), "2") << "the listed planet";
}

// The date is 2451545 + time / 86400 with time in seconds from J2000: -43200 s is half a day
// earlier, 2451544.5. The three dates are exact in binary, which allows EXPECT_EQ.
TEST(ScienceSnapshot, TheJulianDateCountsDaysFromJ2000) {
  SimFixture f;
  for (const auto& [time, jd] : {std::pair{0.0, 2451545.0}, {86400.0, 2451546.0}, {-43200.0, 2451544.5}}) {
    f.sim.time = time;
    EXPECT_EQ(preset(capture_science_snapshot(f.sim), "julian_date"), jd) << time;
  }
}

// The Sun seen from Earth: about one astronomical unit, 499 light-seconds.
TEST(ScienceSnapshot, TheSunAsAStarIsOneSolarUnitAndAnAstronomicalUnitAway) {
  SimFixture f;
  f.sim.selection = SUN_STAR;
  const ScienceSnapshot s = capture_science_snapshot(f.sim);
  // The rows count in solar units, while the presets further down give the same quantities in
  // kilograms, metres and watts.
  EXPECT_EQ(row(s, "Mass (reference / model estimate)"), 1.0);
  EXPECT_EQ(row(s, "Radius (reference / model estimate)"), 1.0);
  // Row 0 is the camera distance, so row 1 is the first of the Earth block.
  EXPECT_EQ(s.rows[1].unit, "ly");
  // One astronomical unit is 1 / 63241 light-year = 1.581e-5. The tolerance of about 2 percent
  // leaves room for the 1.7 percent by which Earth's distance varies.
  EXPECT_NEAR(row(s, "Earth geometric distance").value_or(0), 1.58e-5, 0.03e-5);
  // The row is in days: 499 s / 86400 = 0.00578.
  EXPECT_NEAR(row(s, "Geometric light travel time").value_or(0), 0.0058, 0.0001);
  EXPECT_EQ(preset(s, "star_mass_kg"), 1.98847e30);
  EXPECT_EQ(preset(s, "star_radius_m"), 6.957e8);
  EXPECT_EQ(preset(s, "star_lum_w"), 3.828e26);
}

// Schwarzschild radius 2GM/c^2: 2.953 km per solar mass.
TEST(ScienceSnapshot, ABlackHoleHasItsHorizonPhotonSphereAndIsco) {
  SimFixture f;
  select_black_hole(f);
  const ScienceSnapshot s = capture_science_snapshot(f.sim);
  const double horizon = row(s, "Schwarzschild horizon radius").value_or(0);
  // Ten solar masses give 10 x 2.953 = 29.53 km. This check also catches a missing row, whose 0
  // would satisfy the two ratios below if their rows were missing as well.
  EXPECT_NEAR(horizon, 29.53, 0.01);
  EXPECT_DOUBLE_EQ(row(s, "Schwarzschild photon-sphere radius").value_or(0), 1.5 * horizon);
  // For a hole without spin the innermost stable orbit lies at three horizon radii and the photon
  // sphere at one and a half: here about 88.6 km and 44.3 km.
  EXPECT_DOUBLE_EQ(row(s, "Schwarzschild ISCO radius").value_or(0), 3.0 * horizon);
  EXPECT_EQ(s.rows.back().unit, "km");
}

TEST(ScienceSnapshot, TheMoonsPresetsAddEarthsMassAndItsDistance) {
  SimFixture f;
  f.sim.selection = MOON;
  const ScienceSnapshot s = capture_science_snapshot(f.sim);
  const StarSystem& system = *f.sim.system;
  const double moon = system.bodies[FIRST_MOON_INDEX].mass_kg;
  const double earth = system.bodies[EARTH_INDEX].mass_kg;
  EXPECT_EQ(preset(s, "parent_mass_kg"), earth);
  // Can be compared exactly, since adding two doubles gives the same result in either order.
  EXPECT_EQ(preset(s, "total_mass_kg"), moon + earth);
  // The Moon's distance varies between 356,000 and 407,000 km.
  EXPECT_GT(preset(s, "orbital_radius_m").value_or(0), 3.5e8);
  EXPECT_LT(preset(s, "orbital_radius_m").value_or(0), 4.1e8);
  // The row shows kilometres and the preset metres, and both come from the same separation, so
  // dividing by 1000 gives exactly the row's value.
  EXPECT_EQ(row(s, "Parent separation (instantaneous orbit model)"), preset(s, "orbital_radius_m").value() / 1000.0);
}

// A body of radius 0 is kept as the model gives it; on screen it reads "Undefined".
TEST(ScienceSnapshot, ABodyOfRadiusZeroShowsUndefinedNeverNaN) {
  // Two kinds of division by zero: with R = 0 a mass of 0 leads to 0 / 0, which is NaN, and a mass
  // of 1e20 to infinity. Both have to read "Undefined".
  for (const double mass : {0.0, 1e20}) {
    OneBody f(0.0);
    f.sim.system->bodies[1].mass_kg = mass;
    f.sim.selection = f.rock();
    const ScienceSnapshot s = capture_science_snapshot(f.sim);
    for (const char* derived :
         {"Derived Newtonian surface gravity", "Derived mean bulk density", "Derived Newtonian escape speed"})
      EXPECT_EQ(format_value(row(s, derived).value_or(0.0)), "Undefined") << derived << " for mass " << mass;
    // Goes over the other rows as well, since a zero radius could spoil more than the three
    // derived values.
    for (const ResultRow& r : s.rows) {
      const std::string shown = format_value(r.value);
      EXPECT_EQ(shown.find("NaN"), std::string::npos) << r.label;
      EXPECT_EQ(shown.find("inf"), std::string::npos) << r.label;
    }
  }
}

// Published J2000 positions: the north galactic pole at RA 12h 51m 26.28s,
// Dec +27deg 07' 41.7"; the galactic centre at RA 17h 45m 37.2s, Dec -28deg 56' 10".
// The program's +y is the north galactic pole and -z points to the centre.
TEST(ScienceSnapshot, EarthGeometryPointsWhereTheGalacticPoleAndCentreAre) {
  struct Direction {
    const char* name;
    // The step from Earth to the marker in the program's axes, ten light-years long.
    Vec3d step_ly;
    // In decimal hours: 12h 51m 26.28s is 12 + 51/60 + 26.28/3600 = 12.8573.
    double ra_h;
    // The sign covers the minutes and seconds too: -28deg 56' 10" is -(28 + 56/60 + 10/3600) =
    // -28.936111.
    double dec_deg;
  };
  for (const Direction& d : {Direction{"north galactic pole", {0.0, 10.0, 0.0}, 12.857300, 27.128250},
                             Direction{"galactic centre", {0.0, 0.0, -10.0}, 17.760333, -28.936111}}) {
    for (const bool in_solar_system : {true, false}) {
      SCOPED_TRACE(::testing::Message() << d.name << (in_solar_system ? " from the Solar System" : " from afar"));
      test::UniverseGuard guard;
      SimFixture f;
      // Refers into the fixture's system, so Earth's position has to be worked out before the
      // system is reset further down.
      const StarSystem& solar = *f.sim.system;
      CellPos earth = solar.origin;
      // Works on a copy of the origin: the body positions are metres from it, and the sum is
      // Earth's place in the galaxy.
      add_metres(earth, solar.positions[EARTH_INDEX]);
      const Vec3d earth_ly = cell_pos_to_light_years(earth);
      DsoObject object;
      object.names = {"Marker"};
      // Measured from Earth, not from the Sun. The distance check below allows 1e-6 light-year,
      // about a sixteenth of an astronomical unit, so the choice of the starting point matters.
      object.position = vadd(earth_ly, d.step_ly);
      publish_deep_sky({object});
      f.sim.selection = DeepSkyTarget{0};
      if (!in_solar_system) f.sim.system.reset();  // Earth is then placed from a Solar System built for the purpose
      const ScienceSnapshot s = capture_science_snapshot(f.sim);
      EXPECT_NEAR(row(s, "Earth geometric distance").value_or(0), 10.0, 1e-6);
      EXPECT_NEAR(row(s, "Earth geometric J2000 RA").value_or(0), d.ra_h, 2e-5);
      EXPECT_NEAR(row(s, "Earth geometric J2000 declination").value_or(0), d.dec_deg, 2e-4);
      // An hour of right ascension is 15 degrees: 12.8573 h is 192.8595 degrees or 3.36603 rad.
      EXPECT_NEAR(preset(s, "ra_rad").value_or(0), d.ra_h * 15.0 * DEGREE_RAD, 1e-5);
      // Much tighter than the row's check: 1e6 m against the 9.5e9 m that 1e-6 light-year amounts
      // to.
      EXPECT_NEAR(preset(s, "distance_m").value_or(0), 10.0 * LIGHT_YEAR_M, 1e6);
      // A light-year is the way light goes in a Julian year of 365.25 days, so ten of them take
      // 3652.5 days.
      EXPECT_NEAR(row(s, "Geometric light travel time").value_or(0), 10.0 * 365.25, 1e-3);
    }
  }
}

}  // namespace
}  // namespace orvessa
