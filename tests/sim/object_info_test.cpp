/*
 * Checks the text of the information panel line by line, with its wording, order, rounding and
 * colours. A test puts its objects into a SimFixture, a OneBody or the global catalogues, calls
 * object_info_text with a target, and compares the TextLines that come back. Stars are found
 * through the sim's resolved_stars and star_index, which are replaced together, while catalogue
 * names and deep-sky objects come from the global stores. Tests that fill those stores hold a
 * UniverseGuard, declared before the fixture so that it outlives it. Lines whose value is not
 * fixed by the test are compared by prefix only.
 */
#include "sim/object_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "astro/object_identity.h"
#include "astro/solar_system.h"
#include "astro/star_index.h"
#include "astro/universe_guard.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "sim/sim_fixture.h"
#include "support/pack_builder.h"

namespace orvessa {
namespace {

// Leaves out the first `from` lines and the last `cut`. The bound is written as k + cut < size
// because size - cut would wrap round for a list shorter than cut. Nine lines with a cut of 3 give
// the first six.
std::vector<std::string> texts(const std::vector<TextLine>& lines, size_t from = 0, size_t cut = 0) {
  std::vector<std::string> out;
  for (size_t k = from; k + cut < lines.size(); ++k) out.push_back(lines[k].text);
  return out;
}

// rfind with position 0 can match only at the start of the text, which makes it a prefix test that
// does not search the rest of the line.
bool has_prefix(const std::vector<TextLine>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const TextLine& l) { return l.text.rfind(prefix, 0) == 0; });
}

const ObjectId SUN = ObjectId::builtin(0);

TEST(ObjectInfo, ClassLinesOfSolarSystemBodies) {
  test::SimFixture f;
  struct Case {
    size_t index;
    const char* name;
    const char* class_line;
  };
  // The indices are rows of the solar system's body table. The name is checked beside the class
  // line, so a row that has moved shows up as a wrong name and not as a puzzling class.
  const Case cases[] = {
      {EARTH_INDEX, "Earth", "Terra (life-bearing) (planet of Sun)"},
      {10, "Moon", "Barren world (moon of Earth)"},
      {82, "International Space Station", "Spacecraft (in orbit around Earth)"},
      {75, "Voyager 1", "Spacecraft (in orbit around the Sun)"},
      {56, "Eros", "Barren world (near-Earth asteroid of Sun)"},
  };
  for (const Case& c : cases) {
    const std::vector<TextLine> lines = object_info_text(f.sim, BodyTarget{SUN, c.index});
    ASSERT_GE(lines.size(), 2u) << c.name;
    EXPECT_EQ(lines[0].text, c.name);
    EXPECT_EQ(lines[0].colour, INFO_TITLE_COLOUR);
    EXPECT_EQ(lines[1].text, c.class_line);
    EXPECT_EQ(lines[1].colour, INFO_HEADING_COLOUR);
  }
}

TEST(ObjectInfo, EarthInOrder) {
  test::SimFixture f;
  const std::vector<TextLine> lines = object_info_text(f.sim, BodyTarget{SUN, EARTH_INDEX});
  // 6371 km, 5.9722e24 kg (one Earth mass) and a = 1.00000261 AU in the
  // table; gravity 5.9722e24 x 6.6743e-11 / 6371000^2 / 9.80665 = 1.0014 g; a sidereal day
  // of 360 / 360.9856235 days = 23.934 h.
  const std::vector<std::string> expected_start = {
      "Earth",
      "Terra (life-bearing) (planet of Sun)",
      "Radius       6371 km (1.00 x Earth)",
      "Mass         1.00 x Earth",
      "Gravity      1.00 g",
      "Orbit        a=1.000 AU  e=0.017",
  };
  // An assertion, as the checks below read up to lines[10]. The texts are printed with a failure
  // to show which line is missing or extra.
  ASSERT_EQ(lines.size(), 11u) << ::testing::PrintToString(texts(lines));
  for (size_t k = 0; k < expected_start.size(); ++k) EXPECT_EQ(lines[k].text, expected_start[k]);
  EXPECT_EQ(lines[6].text.rfind("Period       365.2", 0), 0u) << lines[6].text;
  EXPECT_EQ(lines[7].text, "Day length   23.93 h");
  EXPECT_EQ(lines[8].text.rfind("Temperature  ", 0), 0u);
  EXPECT_EQ(lines[9].text, "Atmosphere   yes");
  EXPECT_EQ(lines[10].text.rfind("Altitude     ", 0), 0u);
  EXPECT_EQ(lines[10].colour, INFO_HEADING_COLOUR);
  for (size_t k = 2; k < 10; ++k) EXPECT_EQ(lines[k].colour, INFO_DETAIL_COLOUR) << lines[k].text;
  // Saturn has its ring line after the atmosphere.
  const std::vector<TextLine> saturn = object_info_text(f.sim, BodyTarget{SUN, 6});
  // The altitude is the last line for a body, so the ring line is the one before it.
  EXPECT_EQ(saturn[saturn.size() - 2].text, "Ring system  yes");
}

// The rock of the one-body system with an orbit, seen from `from_centre` metres.
std::vector<TextLine> rock_lines(double radius, double semi_major_axis, double from_centre, bool imperial = false) {
  // Body 1 is the rock. Each call builds a new one-body system, so no setting carries over from
  // one case to the next.
  test::OneBody f(radius);
  OrbitElements orbit;
  orbit.semi_major_axis_m = semi_major_axis;
  orbit.eccentricity = 0.25;
  orbit.period_s = 7200.0;
  f.sim.system->bodies[1].orbit = orbit;
  // The note becomes a line of its own at index 2, between the class line and the radius, and
  // moves all later lines down by one.
  f.sim.system->bodies[1].kind_or_note = "Found by a test";
  f.sim.settings.imperial = imperial;
  // The camera is on the x axis, so the altitude is from_centre less the radius: 501000 - 500000 =
  // 1000 m. A distance smaller than the radius puts it inside the body.
  f.put_camera({from_centre, 0.0, 0.0});
  return object_info_text(f.sim, f.rock());
}

TEST(ObjectInfo, RadiusOrbitAndAltitudeTexts) {
  struct Case {
    double radius, axis, from_centre;
    bool imperial;
    std::vector<std::string> lines;  // after the name and class lines
  };
  // The two cases lie one metre apart across both limits. An AU is 149597870700 m, so 1495978707 m
  // is exactly a hundredth and still reads in km, while one metre more reads 0.010 AU. The ratio
  // of the second is 500001 / 6371000 = 0.08.
  const Case cases[] = {
      // At most 500 km: one decimal, no ratio; an orbit up to a hundredth of
      // an AU in km; altitude 1000 m.
      {500000.0,
       1495978707.0,
       501000.0,
       false,
       {"Found by a test", "Radius       500.0 km", "Mass         0 x Earth", "Gravity      0.00 g",
        "Orbit        a=1495979 km  e=0.250", "Period       2.00 h", "Day length   0.0 s",
        "Temperature  0 K (equilibrium)", "Altitude     1.00 km"}},
      // Larger: the Earth ratio; the orbit in AU.
      {500001.0,
       1495978708.0,
       501001.0,
       false,
       {"Found by a test", "Radius       500 km (0.08 x Earth)", "Mass         0 x Earth", "Gravity      0.00 g",
        "Orbit        a=0.010 AU  e=0.250", "Period       2.00 h", "Day length   0.0 s",
        "Temperature  0 K (equilibrium)", "Altitude     1.00 km"}},
  };
  for (const Case& c : cases) {
    const std::vector<TextLine> lines = rock_lines(c.radius, c.axis, c.from_centre, c.imperial);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, "Barren world (planet of Root)");
    EXPECT_EQ(lines[2].colour, INFO_TITLE_COLOUR);  // the note
    EXPECT_EQ(texts(lines, 2), c.lines) << c.radius;
  }
  // A body with a real surface map says so before its radius.
  test::OneBody mapped(1000.0);
  // This rock gets no note, so the map line takes index 2 and the radius index 3. In the
  // comparison without a map, the note that rock_lines sets is at index 2, which puts the radius
  // at 3 there too.
  mapped.sim.system->bodies[1].appearance.map_slot = 3;
  const std::vector<TextLine> with_map = object_info_text(mapped.sim, mapped.rock());
  ASSERT_GE(with_map.size(), 4u);
  EXPECT_EQ(with_map[2].text, "Surface: real spacecraft map");
  EXPECT_EQ(with_map[2].colour, INFO_DETAIL_COLOUR);
  EXPECT_EQ(with_map[3].text, "Radius       1.0 km");
  EXPECT_EQ(rock_lines(1000.0, 1e9, 2000.0)[3].text, "Radius       1.0 km") << "no map, no line";

  // Altitude in metric and imperial units, negative inside the body:
  // 1000 m = 3281 ft, 100 km = 62.1 mi, -500 m = -1640 ft; a hair below the
  // surface reads 0, not -0.
  struct Altitude {
    double from_centre;
    bool imperial;
    const char* line;
  };
  // All are for a radius of 1000 m. 999.96 is 0.04 m below the surface and 999.9 is 0.1 m, or 0.33
  // ft, below; both round to zero, where plain formatting of a negative number would keep the
  // minus sign.
  const Altitude altitudes[] = {
      {2000.0, true, "Altitude     3281 ft"},  {101000.0, true, "Altitude     62.1 mi"},
      {500.0, true, "Altitude     -1640 ft"},  {500.0, false, "Altitude     -500.0 m"},
      {2000.0, false, "Altitude     1.00 km"}, {999.96, false, "Altitude     0.0 m"},
      {999.9, true, "Altitude     0 ft"},
  };
  for (const Altitude& a : altitudes) {
    EXPECT_EQ(rock_lines(1000.0, 1e9, a.from_centre, a.imperial).back().text, a.line) << a.from_centre;
  }
}

TEST(ObjectInfo, TheSunAsAStarInItsSystem) {
  test::SimFixture f;
  const std::vector<TextLine> lines = object_info_text(f.sim, StarTarget{SUN});
  ASSERT_GE(lines.size(), 9u);
  // A cut of size - 6 keeps the first six lines however many follow. The assertion above makes
  // sure that the subtraction cannot wrap and that lines[8] exists.
  EXPECT_EQ(texts(lines, 0, lines.size() - 6),
            (std::vector<std::string>{"Sun", "Star - G2V", "Temperature  5772 K", "Luminosity   1.00 x Sun",
                                      "Radius       1.00 x Sun", "Mass         1.00 x Sun"}));
  EXPECT_EQ(lines[6].text.rfind("Distance     ", 0), 0u);
  EXPECT_EQ(lines[6].colour, INFO_HEADING_COLOUR);
  EXPECT_EQ(lines[7].text, "Real star (catalog data)");
  // The count is shown because the Sun is the host of the active system. The generated star in the
  // next test hosts nothing, and its text ends with the line on its origin.
  EXPECT_EQ(lines[8].text, "Planets/moons 83");
}

// A generated star 3 ly away: its distance as a heading, then where it comes from.
TEST(ObjectInfo, AProceduralStar) {
  test::SimFixture f;
  // The camera is held as a cell position and has to be turned into light-years before the 3 ly
  // can be added.
  const StarRecord star = test::star_at(vadd(cell_pos_to_light_years(f.sim.camera), {0.0, 0.0, 3.0}), 4);
  f.sim.resolved_stars = std::make_shared<const StarList>(StarList{star});
  // The index is built from the very list just stored. A star is looked up by its id through both,
  // so changing one without the other would leave them out of step.
  f.sim.star_index = StarIndex::build(*f.sim.resolved_stars);
  const std::vector<TextLine> lines = object_info_text(f.sim, StarTarget{star.id});
  ASSERT_EQ(lines.size(), 8u) << ::testing::PrintToString(texts(lines));
  EXPECT_EQ(lines[1].text, "Star - G2V");
  EXPECT_EQ(lines[6].text.rfind("Distance     ", 0), 0u) << lines[6].text;
  EXPECT_EQ(lines[6].colour, INFO_HEADING_COLOUR);
  EXPECT_EQ(lines[7].text, "Procedural star");
  EXPECT_EQ(lines[7].colour, INFO_DETAIL_COLOUR);
}

// A hole of ten solar masses. A luminosity of 0 makes it dormant, which replaces the accretion
// line with one saying that there is no disk.
StarRecord black_hole(ObjectId id, double luminosity) {
  StarRecord s;
  s.id = id;
  s.kind = StarKind::BlackHole;
  s.mass = 10.0;
  s.radius = 1e-4;
  s.luminosity = luminosity;
  s.position = {100.0, 65.0, 26000.0};
  return s;
}

TEST(ObjectInfo, BlackHoles) {
  test::SimFixture f;
  const StarRecord hole = black_hole(ObjectId::procedural(ObjectKind::Procedural, 2, {5, 6, 7}), 0.0);
  f.sim.resolved_stars = std::make_shared<const StarList>(StarList{hole});
  f.sim.star_index = StarIndex::build(*f.sim.resolved_stars);
  f.sim.system->host = hole.id;  // even as a system's host: no planet count
  // The system's origin is moved to the hole as well, so that host and system are in the same
  // place.
  f.sim.system->origin = cell_pos_from_light_years(hole.position);
  // r_s = 1.33486e-10 x 10 x 1.98847e30 / 89875517873681760 = 29533.39 m.
  const std::vector<TextLine> lines = object_info_text(f.sim, StarTarget{hole.id});
  ASSERT_EQ(lines.size(), 8u) << ::testing::PrintToString(texts(lines));
  // The three sizes follow from the mass alone: the horizon at r_s = 29.53 km, the photon sphere
  // at 1.5 r_s = 44.30 km and the innermost stable orbit at 3 r_s = 88.60 km.
  EXPECT_EQ(
      texts(lines, 0, 1),
      (std::vector<std::string>{procedural_star_name(hole.id, hole.kind, 0), "Black hole (Schwarzschild, non-rotating)",
                                "Mass         10.00 x Sun", "Event horizon radius  29.53 km", "Photon sphere  44.30 km",
                                "Innermost stable orbit  88.60 km", "Dormant - no accretion disk"}));
  // The distance comes last: a generated hole has neither a planet count nor a line on its origin.
  EXPECT_EQ(lines.back().text.rfind("Distance     ", 0), 0u);

  // A built-in one with a disc: its luminosity, and where the values come from.
  size_t row = 0;
  while (BUILTIN_STARS[row].kind != 4 || BUILTIN_STARS[row].luminosity <= 0) ++row;
  // The row found above is the first black hole with a luminosity. That search has no other end,
  // so the built-in table must hold at least one; its row number is also the object's built-in id.
  const std::vector<TextLine> builtin =
      object_info_text(f.sim, StarTarget{ObjectId::builtin(static_cast<uint16_t>(row))});
  EXPECT_TRUE(has_prefix(builtin, "Accretion luminosity  ")) << BUILTIN_STARS[row].name;
  EXPECT_EQ(builtin.back().text, "Real object (catalog data)");
}

// Loads a catalogue of two stars, one from the exoplanet list with two known planets and one
// without. Being derived from the guard, it is set up after the guard's constructor has run and is
// gone before the guard's destructor does.
struct CatalogueUniverse : test::UniverseGuard {
  CatalogueUniverse() {
    test::StarRow rigel{10, 0, 0};
    rigel.flags = 8;  // from the exoplanet list
    rigel.tyc1 = 12, rigel.tyc2 = 34, rigel.tyc3 = 1;
    test::StarRow plain{0, 20, 0};
    Result<StarCatalogue> c =
        decode_star_catalogue(test::encode_stars({rigel, plain}),
                              test::encode_names({{0, {"Rigel", "B", "C", "D", "E"}}, {1, {"Plain", "Other"}}}));
    set_universe_seed(0);
    STAR_CATALOGUE.store(std::make_shared<const StarCatalogue>(std::move(*c)));
    auto exo = std::make_shared<ExoplanetCatalogue>();
    // The key is the star's index in the catalogue, so both planets belong to Rigel, row 0.
    exo->systems[0].planets.resize(2);
    EXOPLANET_CATALOGUE.store(exo);
  }
};

TEST(ObjectInfo, CatalogueStars) {
  CatalogueUniverse universe;
  // Made after the universe, so that the fixture starts with the catalogue in place and is
  // destroyed before it.
  test::SimFixture f;
  // 10 ly and an absolute magnitude of 4.83: 4.83 + 5 log10(10 / 32.6156) = 2.26.
  const std::vector<TextLine> rigel = object_info_text(f.sim, StarTarget{ObjectId::catalogue(0)});
  ASSERT_GE(rigel.size(), 4u);
  // Counted from the end, so the test does not depend on how many lines describe the star itself.
  // The first name is the title and only the other four are listed.
  const std::vector<std::string> tail = texts(rigel, rigel.size() - 4);
  EXPECT_EQ(tail, (std::vector<std::string>{"From Earth   10.0 ly away, magnitude 2.26", "Also         B, C, D, E",
                                            "Known exoplanets 2", "Real star (Open Exoplanet Catalogue)"}));
  EXPECT_EQ(rigel[rigel.size() - 2].colour, INFO_TITLE_COLOUR);
  EXPECT_EQ(rigel[0].text, "Rigel");

  const std::vector<TextLine> plain = object_info_text(f.sim, StarTarget{ObjectId::catalogue(1)});
  // With no planets to mention, the other names come directly before the line on the source. That
  // line differs from Rigel's because the flag is not set here.
  EXPECT_EQ(plain[plain.size() - 2].text, "Also         Other");
  EXPECT_EQ(plain.back().text, "Real star (AT-HYG: Hipparcos, Tycho-2, Gaia DR3)");
  EXPECT_FALSE(has_prefix(plain, "Known exoplanets"));

  // A star resolved from an earlier, longer catalogue: no line reads past the
  // lists of the one loaded now.
  StarRecord stale;
  // The loaded catalogue has rows 0 and 1 only. The record itself is still found through the star
  // index, so the panel shows what it holds and ends with the distance, leaving out the lines that
  // need a catalogue row.
  stale.id = ObjectId::catalogue(10);
  stale.temperature = 5000.0;
  stale.position = {0.0, 65.0, 26010.0};
  f.sim.resolved_stars = std::make_shared<const StarList>(StarList{stale});
  f.sim.star_index = StarIndex::build(*f.sim.resolved_stars);
  const std::vector<TextLine> lines = object_info_text(f.sim, StarTarget{stale.id});
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().text.rfind("Distance     ", 0), 0u);
  EXPECT_FALSE(has_prefix(lines, "From Earth") || has_prefix(lines, "Real star"));
}

// A name that reads like an earlier one once its Greek letters are spelled
// out is not listed again; each list still shows up to four (stars) or three
// (deep-sky objects) other names.
TEST(ObjectInfo, AlsoListsEachNameOnceAsItIsShown) {
  test::UniverseGuard guard;
  // In the first row "Alpha Centauri C" repeats the Greek spelling before it and is dropped
  // without using up one of the four places, so LHS 49 still fits. In the third and fourth rows a
  // name repeats the title; the third then has nothing left and gets no line at all.
  const std::vector<std::vector<std::string>> star_names = {
      {"Proxima Centauri", "\u03b1 Centauri C", "Alpha Centauri C", "V645 Cen", "GJ 551", "LHS 49"},
      {"Spica", "\u03b1 Virginis", "Alpha Virginis", "67 Vir"},
      {"\u03c9 Andromedae", "Omega Andromedae"},
      {"Rigel", "Rigel", "HD 34085"},
  };
  const std::vector<std::optional<std::string>> want = {
      "Also         \u03b1 Centauri C, V645 Cen, GJ 551, LHS 49",
      "Also         \u03b1 Virginis, 67 Vir",
      std::nullopt,
      "Also         HD 34085",
  };
  std::vector<test::NameEntry> entries;
  for (uint32_t k = 0; k < star_names.size(); ++k) entries.push_back({k, star_names[k]});
  Result<StarCatalogue> c =
      decode_star_catalogue(test::encode_stars(std::vector<test::StarRow>(star_names.size(), test::StarRow{4, 3, 0})),
                            test::encode_names(entries));
  ASSERT_TRUE(c.ok());
  set_universe_seed(0);
  STAR_CATALOGUE.store(std::make_shared<const StarCatalogue>(std::move(*c)));
  EXOPLANET_CATALOGUE.clear();
  test::SimFixture f;
  for (uint32_t k = 0; k < star_names.size(); ++k) {
    // Stays empty when no line starts with "Also", which is what the third star expects.
    std::optional<std::string> also;
    for (const TextLine& line : object_info_text(f.sim, StarTarget{ObjectId::catalogue(k)}))
      if (line.text.rfind("Also", 0) == 0) also = line.text;
    EXPECT_EQ(also, want[k]) << star_names[k][0];
  }

  auto dso = std::make_shared<DsoCatalogue>();
  DsoObject cluster;
  // The second name reads like the title and is dropped, which leaves exactly the three that a
  // deep-sky object may show.
  cluster.names = {"\u03c9 Cen Cluster", "Omega Cen Cluster", "NGC 5139", "Caldwell 80", "Mel 118"};
  cluster.kind = 4;
  dso->objects = {cluster};
  DSO_CATALOGUE.store(dso);
  EXPECT_EQ(object_info_text(f.sim, DeepSkyTarget{0})[2].text, "Also         NGC 5139, Caldwell 80, Mel 118");
}

TEST(ObjectInfo, DeepSkyObjects) {
  test::UniverseGuard guard;
  test::SimFixture f;
  f.sim.settings.imperial = true;  // deep-sky distances stay in light-years
  auto catalogue = std::make_shared<DsoCatalogue>();
  DsoObject galaxy;
  // Four names besides the title, one more than is shown, so PGC 2557 must not appear.
  galaxy.names = {"M 31", "Andromeda Galaxy", "NGC 224", "UGC 454", "PGC 2557"};
  galaxy.morphology = "SA(s)b";
  galaxy.radius = 50000.0;
  galaxy.distance = 2500000.0;
  galaxy.magnitude = 3.44;
  galaxy.major_arcmin = 190.0;
  galaxy.position = {0.0, 65.0, 26000.0 - 1000.0};  // 1,000 ly from the camera near the Sun
  DsoObject nebula = galaxy;
  nebula.names = {"Ring"};
  nebula.kind = 7;  // no classification shown for anything but galaxies
  // No name and a kind code without a text of its own: the panel falls back to "?" and "Deep-sky
  // object".
  DsoObject odd = nebula;
  odd.names = {};
  odd.kind = 12;
  DsoObject irregular = galaxy;  // the last galaxy kind shows its classification
  irregular.kind = 2;
  DsoObject cluster = galaxy;  // the first kind after the galaxies does not
  cluster.kind = 3;
  catalogue->objects = {galaxy, nebula, odd, irregular, cluster};
  DSO_CATALOGUE.store(catalogue);
  // "From Earth" is the distance stored in the record, 2.5 million ly, while "Distance" is
  // measured from the camera to the position, 1,000 ly; the two are set apart here so that a
  // mix-up would show. The diameter is twice the radius of 50,000 ly, and 3.44 is rounded to one
  // decimal, where stars show two.
  EXPECT_EQ(texts(object_info_text(f.sim, DeepSkyTarget{0})),
            (std::vector<std::string>{"M 31", "Spiral galaxy (SA(s)b)",
                                      "Also         Andromeda Galaxy, NGC 224, UGC 454", "Diameter     100,000 ly",
                                      "From Earth   2.50 million ly away, magnitude 3.4, 190.0' across",
                                      "Distance     1,000 ly", "Real object (OpenNGC) - appearance is procedural"}));
  const std::vector<TextLine> ring = object_info_text(f.sim, DeepSkyTarget{1});
  EXPECT_EQ(ring[1].text, "Planetary nebula");
  EXPECT_FALSE(has_prefix(ring, "Also"));
  const std::vector<TextLine> nameless = object_info_text(f.sim, DeepSkyTarget{2});
  EXPECT_EQ(nameless[0].text, "?");
  EXPECT_EQ(nameless[1].text, "Deep-sky object");
  EXPECT_EQ(object_info_text(f.sim, DeepSkyTarget{3})[1].text, "Irregular galaxy (SA(s)b)");
  EXPECT_EQ(object_info_text(f.sim, DeepSkyTarget{4})[1].text, "Open star cluster");
}

// A galaxy's type from dso.json reaches the panel's class line as the pack
// holds it, character for character, after the kind that the kind code
// names; other kinds, and a missing, empty or non-text type, show the kind
// alone.
TEST(ObjectInfo, AGalaxysTypeIsShownAsThePackHoldsIt) {
  test::UniverseGuard guard;
  test::SimFixture f;
  struct Case {
    const char* record;  // what follows "d" in the record
    const char* class_line;
  };
  // Each record is a raw string, which ends at the first closing parenthesis followed by a quote.
  // A type that itself ends in a parenthesis would therefore cut its record short and needs a
  // custom delimiter.
  const Case cases[] = {
      {R"("k":1,"h":"S0 pec")", "Elliptical galaxy (S0 pec)"},
      {R"("k":0,"h":"SB(s)b")", "Spiral galaxy (SB(s)b)"},
      {R"("k":1,"h":"E0")", "Elliptical galaxy (E0)"},
      {R"("k":0,"h":"Sa")", "Spiral galaxy (Sa)"},
      {R"("k":2,"h":"Irr")", "Irregular galaxy (Irr)"},
      {R"("k":0,"h":"SABc")", "Spiral galaxy (SABc)"},
      {R"("k":0,"h":"SA(rs)bc pec")", "Spiral galaxy (SA(rs)bc pec)"},
      {R"("k":1,"h":"E+0-1 pec")", "Elliptical galaxy (E+0-1 pec)"},
      {R"("k":2,"h":"IB(s)m")", "Irregular galaxy (IB(s)m)"},
      {R"("k":1,"h":"cD;S0-")", "Elliptical galaxy (cD;S0-)"},
      {R"("k":0,"h":"S?")", "Spiral galaxy (S?)"},
      {R"("k":5,"h":"S0")", "Emission nebula"},
      {R"("k":4,"h":"V")", "Globular star cluster"},
      {R"("k":0,"h":"")", "Spiral galaxy"},
      {R"("k":0,"h":50)", "Spiral galaxy"},
      {R"("k":1)", "Elliptical galaxy"},
  };
  std::string json = R"({"objects":[)";
  // A comma goes before each record but the first, which is the one that finds '[' at the end of
  // the text. The doubled braces come out as single ones, so the first record reads
  // {"d":1000,"n":["X"],"k":1,"h":"S0 pec"}.
  for (const Case& c : cases)
    json += fmt::format(R"({}{{"d":1000,"n":["X"],{}}})", json.back() == '[' ? "" : ",", c.record);
  Result<DsoCatalogue> read = decode_dso_catalogue(json + "]}");
  ASSERT_TRUE(read.ok()) << read.error();
  // Object i is compared with case i below, which holds only if the decoder has kept every record,
  // including those whose type is missing, empty or a number.
  ASSERT_EQ(read->size(), std::size(cases));
  DSO_CATALOGUE.store(std::make_shared<const DsoCatalogue>(std::move(*read)));
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    const std::vector<TextLine> lines = object_info_text(f.sim, DeepSkyTarget{i});
    ASSERT_GE(lines.size(), 2u) << cases[i].record;
    EXPECT_EQ(lines[1].text, cases[i].class_line) << cases[i].record;
  }
}

// A target can outlive what it points to. Each kind of target is tried here, and the answer has to
// be an empty list, without even a title line.
TEST(ObjectInfo, NothingForWhatNoLongerResolves) {
  test::UniverseGuard guard;
  // Cleared explicitly, so that deep-sky index 0 has nothing to refer to whatever was loaded
  // before.
  DSO_CATALOGUE.clear();
  test::SimFixture f;
  const Target gone[] = {
      BodyTarget{ObjectId::builtin(5), 1},                                   // a system that is not active
      BodyTarget{SUN, SOLAR_SYSTEM_BODY_COUNT},                              // past its bodies
      DeepSkyTarget{0},                                                      // no catalogue
      StarTarget{ObjectId::procedural(ObjectKind::Luminous, 1, {1, 1, 1})},  // not in the star set
  };
  for (const Target& t : gone) EXPECT_TRUE(object_info_text(f.sim, t).empty());
}

}  // namespace
}  // namespace orvessa
