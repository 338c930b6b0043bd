/*
 * Checks the object search in two ways: fixed queries with the exact lines they must give, and
 * random worlds in which the result must equal that of reference::search. The star, exoplanet and
 * deep-sky catalogues are global, so a test that searches first sets up an EmptyUniverse and then
 * stores what it needs, while the active system and the resolved stars are passed to
 * search_objects. Results are compared as text, and by target where a line alone would not prove
 * which object it leads to. RandomWorld draws its data and queries from one seeded stream, so a
 * failing world can be repeated.
 */
#include "sim/search_query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "astro/active_system.h"
#include "astro/universe_guard.h"
#include "base/search_key.h"
#include "base/splitmix.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "data/star_physics.h"
#include "sim/search_candidates.h"
#include "sim/search_reference.h"
#include "support/pack_builder.h"

namespace orvessa {
namespace {

// A universe of the reference galaxy with nothing loaded; restored afterwards.
struct EmptyUniverse : test::UniverseGuard {
  // The base guard is constructed before this body runs, so it is in place when the catalogues are
  // cleared. Seed 0 stands for the reference galaxy, the one in which a loaded star catalogue is
  // used.
  EmptyUniverse() {
    set_universe_seed(0);
    STAR_CATALOGUE.clear();
    EXOPLANET_CATALOGUE.clear();
    DSO_CATALOGUE.clear();
  }
};

std::shared_ptr<const StarCatalogue> catalogue_of(const std::vector<test::StarRow>& rows,
                                                  const std::vector<test::NameEntry>& names) {
  // Rows and names are encoded and decoded again instead of being put into the structure directly,
  // so the tests get a catalogue that went through the loader's rules, such as dropping names of
  // stars beyond the list.
  Result<StarCatalogue> c = decode_star_catalogue(test::encode_stars(rows), test::encode_names(names));
  EXPECT_TRUE(c.ok());
  return std::make_shared<const StarCatalogue>(std::move(*c));
}

// Four catalogue stars on the axes (equatorial light-years), three of them
// with Tycho-2 numbers 1234-567 or 1234-568, and planets around the first.
std::shared_ptr<const StarCatalogue> small_catalogue() {
  // The distance in a result line is the length of this vector, here 10.0 ly.
  test::StarRow rigel{10, 0, 0};
  rigel.flags = 2;  // has planets
  rigel.tyc1 = 1234, rigel.tyc2 = 567, rigel.tyc3 = 1;
  // Gets no entry in the name list below, so its line has to be made from its Tycho-2 numbers.
  test::StarRow unnamed{0, 20, 0};
  unnamed.tyc1 = 1234, unnamed.tyc2 = 567, unnamed.tyc3 = 2;
  // Its numbers are 1234-568-1 but its name below reads "TYC 1234-567-3", so it can be found by
  // either.
  test::StarRow designated{0, 0, 30};
  designated.tyc1 = 1234, designated.tyc2 = 568, designated.tyc3 = 1;
  test::StarRow sirius{5, 0, 0};
  // Each entry starts with the index of the star it names; index 1 is left out.
  return catalogue_of({rigel, unnamed, designated, sirius},
                      {{0, {"Rigel", "HD 34085"}}, {2, {"TYC 1234-567-3"}}, {3, {"Sirius"}}});
}

// The systems are keyed by star index, so entry 0 belongs to the first star of small_catalogue.
// The planets differ in whether an orbit can be had, from a distance (b) or from a period (d), or
// not at all (c).
std::shared_ptr<const ExoplanetCatalogue> rigel_planets() {
  auto c = std::make_shared<ExoplanetCatalogue>();
  ExoPlanet b, c_, d, lost;
  b.name = "Rigel b", b.a = 0.1;
  c_.name = "Rigel c";  // neither distance nor period
  d.name = "Rigel d", d.p = 10.0;
  lost.name = "Lost b", lost.a = 1.0;
  c->systems[0].planets = {b, c_, d};
  c->systems[99].planets = {lost};  // beyond the star list
  return c;
}

std::vector<std::string> texts(const std::vector<SearchResult>& results) {
  std::vector<std::string> out;
  for (const SearchResult& r : results) out.push_back(r.text);
  return out;
}

// Compares targets, not lines, so it finds an object whatever name it is listed under.
bool lists(const std::vector<SearchResult>& results, const Target& target) {
  return std::any_of(results.begin(), results.end(), [&](const SearchResult& r) { return r.target == target; });
}

// Normalizes the query as a search does and passes the name as it is. 0 is a match of the whole
// name or alias, 1 a match of its start, and nullopt no match.
std::optional<uint8_t> score_of(const char* query, const char* name) {
  return alias_match_score(normalize_query(query), name);
}

const Target SUN = StarTarget{ObjectId::builtin(0)};

// Checks the score of one name and then the whole search, in which that name has to come first
// among all the built-in objects that match.
TEST(SearchQuery, NamesAndAliasesOfFamousObjects) {
  EmptyUniverse universe;
  struct Case {
    const char* query;
    const char* name;
    uint8_t score;
    const char* first_line;
  };
  // "sola" gets a 1 although "Sun" does not start that way: it is the start of the alias "Solar
  // System".
  const Case cases[] = {
      {"sol", "Sun", 0, "Sun  (star, Sun system)"},
      {"SOL", "Sun", 0, "Sun  (star, Sun system)"},
      {"Solar System", "Sun", 0, "Sun  (star, Sun system)"},
      {"sola", "Sun", 1, "Sun  (star, Sun system)"},
      {"Sgr A*", "Sagittarius A*", 0, "Sagittarius A*  (black hole, 26000.0 ly from Sun)"},
      {"sgr a", "Sagittarius A*", 0, "Sagittarius A*  (black hole, 26000.0 ly from Sun)"},
      {"galactic center", "Sagittarius A*", 0, "Sagittarius A*  (black hole, 26000.0 ly from Sun)"},
      {"Galactic Centre", "Sagittarius A*", 0, "Sagittarius A*  (black hole, 26000.0 ly from Sun)"},
      {"luna", "Moon", 0, "Moon  (moon of Earth, Sun system)"},
      {"toliman", "Alpha Centauri B", 0, "Alpha Centauri B  (star, 4.3 ly from Sun)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(score_of(c.query, c.name), c.score) << c.query;
    const std::vector<SearchResult> found = search_objects(c.query, nullptr, {}, 40);
    // Stops here on an empty result, since front() below needs at least one line.
    ASSERT_FALSE(found.empty()) << c.query;
    EXPECT_EQ(found.front().text, c.first_line) << c.query;
  }
  // Aliases belong to the exact name only.
  EXPECT_EQ(score_of("sol", "sun"), std::nullopt);
  // The trailing space makes it another name, to which the alias "luna" does not belong.
  EXPECT_EQ(score_of("luna", "Moon "), std::nullopt);
}

TEST(SearchQuery, OneLetterMatchesOnlyTheStartOfNames) {
  EmptyUniverse universe;
  // One letter and two letters follow different rules, so both lists are taken once and checked
  // side by side below.
  const std::vector<std::string> e = texts(search_objects("e", nullptr, {}, 40));
  const std::vector<std::string> ar = texts(search_objects("ar", nullptr, {}, 40));
  auto has = [](const std::vector<std::string>& v, const char* line) {
    return std::find(v.begin(), v.end(), line) != v.end();
  };
  EXPECT_TRUE(has(e, "Earth  (Terra (life-bearing), Sun system)"));
  EXPECT_TRUE(has(e, "Europa  (moon of Jupiter, Sun system)"));
  EXPECT_TRUE(has(e, "Eros  (near-Earth asteroid, Sun system)"));
  EXPECT_FALSE(has(e, "Mercury  (Barren world, Sun system)"));  // contains e
  EXPECT_FALSE(has(e, "Mars  (Desert world, Sun system)"));
  EXPECT_TRUE(has(ar, "Mars  (Desert world, Sun system)"));     // contains ar
  EXPECT_TRUE(has(ar, "Arcturus  (star, 36.7 ly from Sun)"));   // starts with it
  EXPECT_EQ(ar.front(), "Arcturus  (star, 36.7 ly from Sun)");  // prefixes before substrings
  // Nothing remains of this query once it is normalized. It has to find nothing, although an empty
  // text is part of any name.
  EXPECT_TRUE(search_objects(" *-* ", nullptr, {}, 40).empty());
}

TEST(SearchQuery, TheSunIsListedOnce) {
  EmptyUniverse universe;
  const std::vector<SearchResult> found = search_objects("sun", nullptr, {}, 40);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front().text, "Sun  (star, Sun system)");
  // Counts by target, because a second entry for the Sun could carry another text.
  EXPECT_EQ(std::count_if(found.begin(), found.end(), [](const SearchResult& r) { return r.target == SUN; }), 1);
}

TEST(SearchQuery, CatalogueStarsByTychoNumber) {
  EmptyUniverse universe;
  STAR_CATALOGUE.store(small_catalogue());
  struct Case {
    const char* query;
    std::vector<std::string> lines;
  };
  // A line starts with the name that matched and, where the object is shown under another, gives
  // that after "=". Star 2 found by its own numbers therefore reads "TYC 1234-568-1 = TYC
  // 1234-567-3". Spaces, dashes and slashes between the numbers are alike.
  const Case cases[] = {
      // Star 0 and 1 by their numbers, star 2 by a name that spells them.
      {"TYC 1234-567",
       {"TYC 1234-567-1 = Rigel  (star, 10.0 ly, has planets)", "TYC 1234-567-2  (star, 20.0 ly)",
        "TYC 1234-567-3  (star, 30.0 ly)"}},
      {"tyc 1234 567 2", {"TYC 1234-567-2  (star, 20.0 ly)"}},
      {"Tyc 1234/568/1", {"TYC 1234-568-1 = TYC 1234-567-3  (star, 30.0 ly)"}},
      // The same numbers with a leading zero, but the typed key no longer
      // matches the key of the line, so the lines are dropped.
      {"TYC 01234-567", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(search_objects(c.query, nullptr, {}, 40)), c.lines) << c.query;
}

// Goes through three states of the universe and checks in each that stars come from one source:
// the built-in list or the catalogue. The exceptions among the built-in stars are listed in any
// case.
TEST(SearchQuery, BuiltInStarsGiveWayToTheCatalogueOnlyInTheReferenceGalaxy) {
  EmptyUniverse universe;
  const auto catalogue = small_catalogue();
  const auto exoplanets = rigel_planets();
  struct Case {
    uint64_t seed;
    bool loaded;
    bool builtin_shown;
  };
  // Seed 0 with a catalogue hides the built-in stars. With seed 7 the catalogue is stored but does
  // not count, and with none stored there is nothing to give way to.
  for (const Case& c : {Case{0, true, false}, Case{7, true, true}, Case{0, false, true}}) {
    set_universe_seed(c.seed);
    STAR_CATALOGUE.store(c.loaded ? catalogue : nullptr);
    EXOPLANET_CATALOGUE.store(exoplanets);
    for (size_t i = 0; i < BUILTIN_STARS.size(); ++i) {
      const int kind = BUILTIN_STARS[i].kind;
      // The Sun at index 0 and the entries of kind 4 and 5 stay listed even where the catalogue
      // takes over.
      const bool expected = c.builtin_shown || i == 0 || kind == 4 || kind == 5;
      // The limit of 200 is well above that of the other tests, so that a star is not missed just
      // because others rank before it.
      EXPECT_EQ(lists(search_objects(BUILTIN_STARS[i].name, nullptr, {}, 200), StarTarget{ObjectId::builtin(i)}),
                expected)
          << BUILTIN_STARS[i].name << " seed " << c.seed;
    }
    // Catalogue stars and planets only in the reference galaxy with the catalogue.
    const bool catalogue_shown = !c.builtin_shown;
    for (const char* query : {"Sirius", "Rigel"}) {
      const std::vector<SearchResult> found = search_objects(query, nullptr, {}, 200);
      // Looks at both kinds of target, since "Rigel" also finds planets, whose targets are bodies
      // with a catalogue host.
      const bool any = std::any_of(found.begin(), found.end(), [](const SearchResult& r) {
        const auto* star = std::get_if<StarTarget>(&r.target);
        const auto* body = std::get_if<BodyTarget>(&r.target);
        return (star && star->star.kind == ObjectKind::Catalogue) || (body && body->host.kind == ObjectKind::Catalogue);
      });
      EXPECT_EQ(any, catalogue_shown) << query << " seed " << c.seed;
    }
  }
  set_universe_seed(0);
  STAR_CATALOGUE.store(catalogue);
  // Back in the reference galaxy the whole result is one line, the catalogue's, so the built-in
  // Sirius does not appear beside it.
  EXPECT_EQ(texts(search_objects("Sirius", nullptr, {}, 40)), (std::vector<std::string>{"Sirius  (star, 5.0 ly)"}));
}

// A pack named as a real catalogue is: the program's own names for its
// built-in stars (a tour's stops) and names typed without their accents find
// the pack's stars, each once; two clusters of one name read apart.
TEST(SearchQuery, ThePackNamesTheStarsTheProgramsNamesStillFindThem) {
  EmptyUniverse universe;
  const test::PackContents pack = test::named_sky_pack();
  STAR_CATALOGUE.store(catalogue_of(pack.stars, pack.names));
  Result<DsoCatalogue> dso = decode_dso_catalogue(pack.dso_json);
  // Checked before the result is moved out below; a pack that does not decode ends the test with
  // its error.
  ASSERT_TRUE(dso.ok()) << dso.error();
  DSO_CATALOGUE.store(std::make_shared<const DsoCatalogue>(std::move(*dso)));
  struct Case {
    const char* query;
    std::vector<std::string> lines;
  };
  // In the "alpha centauri" case the full match comes first. The two others match by their start
  // and follow by their own names, Proxima Centauri before Toliman, although the matched names
  // would sort otherwise.
  const Case cases[] = {
      {"Alpha Centauri A", {"Alpha Centauri A = Rigil Kentaurus  (star, 4.4 ly)"}},
      {"alpha centauri b", {"Alpha Centauri B = Toliman  (star, 4.4 ly)"}},
      {"alpha centauri",
       {"Alpha Centauri = Rigil Kentaurus  (star, 4.4 ly)", "\u03b1 Centauri C = Proxima Centauri  (star, 4.2 ly)",
        "Alpha Centauri B = Toliman  (star, 4.4 ly)"}},
      {"rigil kentaurus", {"Rigil Kentaurus  (star, 4.4 ly)"}},
      {"Sirius", {"Sirius  (star, 8.6 ly)"}},
      {"tau bootis", {"Tau Bo\u00f6tis  (star, 51.0 ly, has planets)"}},
      {"bootis", {"\u03b1 Bo\u00f6tis = Arcturus  (star, 36.7 ly)", "Tau Bo\u00f6tis  (star, 51.0 ly, has planets)"}},
      {"double cluster",
       {"Double Cluster = h Persei  (Open star cluster)", "Double Cluster = \u03c7 Persei  (Open star cluster)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(search_objects(c.query, nullptr, {}, 40)), c.lines) << c.query;
  // A tour's stop takes the best line only.
  const std::vector<SearchResult> stop = search_objects("Alpha Centauri A", nullptr, {}, 1);
  ASSERT_EQ(stop.size(), 1u);
  // The target is the pack's star 0, not the built-in star of that name.
  EXPECT_TRUE(stop[0].target == Target{StarTarget{ObjectId::catalogue(0)}});
}

TEST(SearchQuery, ExoplanetsFlyToTheirOwnBodyOrToTheirHost) {
  EmptyUniverse universe;
  STAR_CATALOGUE.store(small_catalogue());
  EXOPLANET_CATALOGUE.store(rigel_planets());
  const ObjectId rigel = ObjectId::catalogue(0);
  struct Case {
    const char* query;
    const char* line;
    Target target;
  };
  // A planet's target counts bodies, with the host as body 0. A planet without an orbit gets no
  // body, so its line leads to the star.
  const Case cases[] = {
      {"rigel b", "Rigel b  (exoplanet, Rigel system)", BodyTarget{rigel, 1}},
      {"rigel c", "Rigel c  (exoplanet; orbit unavailable - visits host star)", StarTarget{rigel}},
      // The third planet is the second body: the one before it has no orbit.
      {"rigel d", "Rigel d  (exoplanet, Rigel system)", BodyTarget{rigel, 2}},
  };
  for (const Case& c : cases) {
    const std::vector<SearchResult> found = search_objects(c.query, nullptr, {}, 40);
    // Exactly one line, so the planet is not listed a second time through its host.
    ASSERT_EQ(found.size(), 1u) << c.query;
    EXPECT_EQ(found[0].text, c.line);
    EXPECT_TRUE(found[0].target == c.target) << c.query;
  }
  EXPECT_TRUE(search_objects("lost b", nullptr, {}, 40).empty());  // its host is not in the catalogue

  // One letter: planets and procedural stars, but no catalogue star.
  StarRecord procedural;
  procedural.id = ObjectId::procedural(ObjectKind::Procedural, 4, {1, 2, 3});
  // Procedural stars are found only in the list passed to the search, not in a catalogue, so the
  // test has to provide one.
  const std::vector<StarRecord> stars = {procedural};
  const std::vector<std::string> r = texts(search_objects("r", nullptr, stars, 40));
  EXPECT_NE(std::find(r.begin(), r.end(), "Rigel b  (exoplanet, Rigel system)"), r.end());
  for (const std::string& line : r) EXPECT_EQ(line.find(" ly)"), std::string::npos) << line;
  // The expected line is put together with procedural_star_name, so the test does not depend on
  // how such names are numbered.
  const std::vector<std::string> o = texts(search_objects("o", nullptr, stars, 40));
  EXPECT_NE(
      std::find(o.begin(), o.end(), procedural_star_name(procedural.id, procedural.kind, 0) + "  (procedural star)"),
      o.end());
}

TEST(SearchQuery, ActiveSystemLinesComeFirstForTheSameObject) {
  EmptyUniverse universe;
  const auto catalogue = small_catalogue();
  STAR_CATALOGUE.store(catalogue);
  EXOPLANET_CATALOGUE.store(rigel_planets());
  const StarSystem rigel = instantiate_system(star_physics(*catalogue, 0));
  // The star and the planets b and d: c has neither distance nor period and is not made a body.
  // Body 2 is therefore d, which the checks below rely on.
  ASSERT_EQ(rigel.bodies.size(), 3u);
  // The system's lines and the catalogues' lines name the same targets; the
  // earlier source keeps its line on equal scores.
  const std::vector<SearchResult> found = search_objects("rigel", &rigel, {}, 40);
  std::vector<std::string> lines = texts(found);
  EXPECT_EQ(lines[0], "Rigel  (star, Rigel system)");
  EXPECT_TRUE(found[0].target == Target{StarTarget{ObjectId::catalogue(0)}});
  EXPECT_EQ(std::count_if(found.begin(), found.end(),
                          [](const SearchResult& r) {
                            return r.target == Target{BodyTarget{ObjectId::catalogue(0), 2}};
                          }),
            1);
  // Body 2 was counted once above. That its exoplanet line is absent shows that the line kept is
  // the system's.
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Rigel d  (exoplanet, Rigel system)"), lines.end());
}

// Builds a deep-sky object with only the fields that a search uses. The defaults give a spiral
// galaxy, kind 0, with a magnitude, so it does not rank with those lacking one.
DsoObject deep_sky(std::vector<std::string> names, uint8_t kind = 0, double magnitude = 8.0) {
  DsoObject o;
  o.names = std::move(names);
  o.kind = kind;
  o.magnitude = magnitude;
  return o;
}

TEST(SearchQuery, DeepSkyObjectsByAnyOfTheirNames) {
  EmptyUniverse universe;
  auto catalogue = std::make_shared<DsoCatalogue>();
  // The last object has no name at all and must neither be listed nor disturb the search.
  catalogue->objects = {deep_sky({"M 31", "Andromeda Galaxy", "NGC 224"}), deep_sky({"Zulu", "Alpha Cloud"}, 5),
                        deep_sky({"Beta Cloud"}, 12), deep_sky({}, 4)};
  DSO_CATALOGUE.store(catalogue);
  struct Case {
    const char* query;
    std::vector<std::string> lines;
  };
  // In the "cloud" case sorting by line would put "Alpha Cloud = Zulu" first, but its object's
  // first name is "Zulu", which comes after "Beta Cloud".
  const Case cases[] = {
      {"M 31", {"M 31  (Spiral galaxy)"}},
      {"andromeda", {"Andromeda Galaxy = M 31  (Spiral galaxy)"}},
      {"ngc 224", {"NGC 224 = M 31  (Spiral galaxy)"}},
      // Equal scores: ordered by the first name, not by the line.
      {"cloud", {"Beta Cloud  (Deep-sky object)", "Alpha Cloud = Zulu  (Emission nebula)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(search_objects(c.query, nullptr, {}, 40)), c.lines) << c.query;
}

// Labels spell Greek letters out ("Omega Cen Cluster"): a query finds a name
// alike whether it types the letter or its name, in either case, and the
// lines keep their order (score, then the object's own name).
TEST(SearchQuery, SpelledGreekLettersFindWhatTheLetterFinds) {
  EmptyUniverse universe;
  auto dso = std::make_shared<DsoCatalogue>();
  // "Omicron Cloud" shares only its first letters with omega. It has to stay out of the results
  // for both the spelled and the single Greek letter.
  dso->objects = {deep_sky({"\u03c9 Cen Cluster", "NGC 5139"}, 4), deep_sky({"Omega Nebula", "M 17"}, 5),
                  deep_sky({"Omicron Cloud"}, 5)};
  DSO_CATALOGUE.store(dso);
  // The positions give round distances: the root of 3 x 3 + 4 x 4 is 5.0 ly, and the second star
  // is 12.0 ly away.
  STAR_CATALOGUE.store(catalogue_of({test::StarRow{3, 4, 0}, test::StarRow{0, 0, 12}},
                                    {{0, {"\u03c9 Andromedae", "Omega Andromedae", "HD 8799"}},
                                     {1, {"\u03b1\u00b9 Centauri"}}}));
  const std::string cluster = "\u03c9 Cen Cluster  (Globular star cluster)";
  const std::string andromedae = "\u03c9 Andromedae  (star, 5.0 ly)";
  const std::string alpha = "\u03b1\u00b9 Centauri  (star, 12.0 ly)";
  struct Case {
    const char* query;
    std::vector<std::string> lines;
  };
  // For "omega" the nebula leads because its capital O is byte 4F, below the CF with which the
  // letter omega starts in UTF-8. The other two share that letter, and "Andromedae" comes before
  // "Cen".
  const Case cases[] = {
      {"omega cen", {cluster}},
      {"Omega Cen Cluster", {cluster}},
      {"OMEGACEN", {cluster}},
      {"\u03c9 cen", {cluster}},
      {"\u03a9 CEN", {cluster}},
      {"cen cluster", {cluster}},
      // Shown once, under its display name: the name typed reads the same.
      {"omega andromedae", {andromedae}},
      {"\u03c9 and", {andromedae}},
      // Prefixes of equal score by the object's own name, byte-wise.
      {"omega", {"Omega Nebula  (Emission nebula)", andromedae, cluster}},
      {"\u03c9", {"Omega Nebula  (Emission nebula)", andromedae, cluster}},
      {"alpha", {alpha}},
      {"\u03b1", {alpha}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(search_objects(c.query, nullptr, {}, 40)), c.lines) << c.query;
}

TEST(SearchQuery, NanMagnitudesRankLastWithinTheCap) {
  EmptyUniverse universe;
  // 33 objects for a cap of 32: the one without a magnitude is the one left
  // out, although its name would sort first.
  auto dso = std::make_shared<DsoCatalogue>();
  // Put in first, so that neither its place in the list nor its name would drop it; only the
  // missing magnitude can.
  dso->objects.push_back(deep_sky({"Nebula 00"}, 5, std::numeric_limits<double>::quiet_NaN()));
  // The magnitudes run from 19.75 for "Nebula 01" down to 12.0 for "Nebula 32". The first is thus
  // the faintest of those that have one, and it still has to be kept before the object without.
  for (int k = 1; k <= 32; ++k) dso->objects.push_back(deep_sky({fmt::format("Nebula {:02}", k)}, 5, 20.0 - k / 4.0));
  DSO_CATALOGUE.store(dso);
  EXPECT_EQ(search_objects("nebula", nullptr, {}, 8).front().text, "Nebula 01  (Emission nebula)");

  // The same for catalogue stars: a star without a position has no magnitude.
  std::vector<test::StarRow> rows(33, test::StarRow{3, 4, 0});
  // A coordinate that is not a number makes the distance NaN as well, and with it the magnitude
  // derived from it.
  rows[0].x = std::numeric_limits<float>::quiet_NaN();
  std::vector<test::NameEntry> names;
  // Star 00 is again the one that would lead by name.
  for (uint32_t k = 0; k < rows.size(); ++k) names.push_back({k, {fmt::format("Star {:02}", k)}});
  STAR_CATALOGUE.store(catalogue_of(rows, names));
  DSO_CATALOGUE.clear();
  const std::vector<SearchResult> found = search_objects("star", nullptr, {}, 8);
  EXPECT_EQ(found.front().text, "Star 01  (star, 5.0 ly)");
}

// Drives the candidate list directly, without a catalogue. Texts are passed as functions, so that
// a candidate that is turned down costs no string building; the counter shows how often one was
// called.
TEST(SearchQuery, CandidatesKeepTheFirstLineAndOnlyABetterScoreReplacesIt) {
  SearchCandidates list;
  int made = 0;
  auto texts_of = [&made](const char* label) {
    return [&made, label] {
      ++made;
      return CandidateTexts{label, std::string(label) + " line"};
    };
  };
  // Both hold the number 3 but are different kinds of target, so they must not be taken for the
  // same object.
  const Target a = StarTarget{ObjectId::builtin(3)}, b = DeepSkyTarget{3};
  list.push(1, a, texts_of("first"));
  list.push(2, b, texts_of("other"));
  list.push(1, a, texts_of("equal"));  // dropped, texts never made
  list.push(2, a, texts_of("worse"));  // dropped
  list.push(std::nullopt, a, texts_of("no match"));
  // Only "first" and "other" were new. Equal and worse scores for a known target and a missing
  // score left their functions uncalled.
  EXPECT_EQ(made, 2);
  list.push(0, a, texts_of("better"));  // replaces in place
  ASSERT_EQ(list.items().size(), 2u);
  // The better entry takes the place of the old one, ahead of "other", instead of being added at
  // the end.
  EXPECT_EQ(list.items()[0].text, "better line");
  EXPECT_EQ(list.items()[0].score, 0);
  EXPECT_EQ(list.items()[1].text, "other line");
  EXPECT_EQ(made, 3);
}

// ---- The program's search against the plain one -------------------------------------

struct RandomWorld {
  // The state of the generator. All draws come from this one stream, so an added or removed draw
  // changes everything that follows it in the same world.
  uint64_t s;
  explicit RandomWorld(uint64_t seed) : s(seed) {}
  // Gives 0 to n - 1. n must not be 0, as it is a divisor.
  uint64_t below(uint64_t n) { return splitmix_next(s) % n; }
  bool chance(double p) { return splitmix_unit(s) < p; }

  // Made of few syllables, so that names share prefixes and substrings.
  std::string word() {
    static const char* const SYLLABLES[] = {"ar", "ov", "sir", "a", "e", "ra", "ne", "o", "Ka", "T", "yc"};
    std::string w;
    for (uint64_t k = 0, n = 1 + below(3); k < n; ++k) w += SYLLABLES[below(11)];
    // Numbers from 0 to 29 at the end of some names, so that queries with digits have more to
    // match than designations.
    if (chance(0.3)) w += " " + std::to_string(below(30));
    return w;
  }
  std::string designation_text() {
    const char* const FORMS[] = {"TYC {}-{}-{}", "TYC {}-{}", "tyc {} {} {}", "TYC 0{}-{}-{}"};
    // The form is picked at run time, so fmt cannot check it while compiling and needs
    // fmt::runtime. The second form has two places and leaves the third number unused.
    return fmt::format(fmt::runtime(FORMS[below(4)]), 1 + below(3), 1 + below(2), 1 + below(2));
  }

  // Makes a star list with gaps: some stars have no position, some no Tycho-2 numbers, and names
  // are drawn for random stars, so that a star can have several entries or none.
  std::shared_ptr<const StarCatalogue> catalogue(uint32_t stars, uint32_t named) {
    std::vector<test::StarRow> rows(stars);
    for (test::StarRow& r : rows) {
      r.x = static_cast<float>(below(2000)) - 1000.0f;
      r.y = static_cast<float>(below(2000)) - 1000.0f;
      if (chance(0.02)) r.z = std::numeric_limits<float>::quiet_NaN();
      r.magnitude = static_cast<int16_t>(below(20000)) - 5000;
      r.flags = static_cast<uint8_t>(below(16));
      // The same small ranges as in designation_text, 3 x 2 x 2 = 12 combinations, so a typed
      // designation usually belongs to many stars.
      if (chance(0.8)) r.tyc1 = 1 + below(3), r.tyc2 = 1 + below(2), r.tyc3 = 1 + below(2);
    }
    std::vector<test::NameEntry> names;
    for (uint32_t k = 0; k < named; ++k) {
      test::NameEntry e{static_cast<uint32_t>(below(stars + 3)), {}};  // a few beyond the list, dropped at load
      for (uint64_t n = 0, count = 1 + below(4); n < count; ++n)
        e.names.push_back(chance(0.2) ? designation_text() : word());
      names.push_back(std::move(e));
    }
    // Names in star order, as the files are; one star in five also has a
    // stray entry later on.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.star < b.star; });
    // Added after the sort, so these entries break the star order and one star's names are no
    // longer in a single run.
    for (uint32_t k = 0; k < named / 5; ++k) names.push_back({static_cast<uint32_t>(below(stars)), {word()}});
    return catalogue_of(rows, names);
  }

  std::shared_ptr<const ExoplanetCatalogue> exoplanets(uint32_t stars) {
    auto c = std::make_shared<ExoplanetCatalogue>();
    for (int k = 0; k < 30; ++k) {
      // Up to 20 indices lie beyond the star list, giving planets without a host. An index drawn
      // twice returns the same system, which then gets more planets.
      ExoSystem& system = c->systems[static_cast<uint32_t>(below(stars + 20))];
      for (uint64_t n = 0, count = 1 + below(4); n < count; ++n) {
        ExoPlanet p;
        // At most four planets are added at a time, lettered b to e.
        p.name = word() + " " + static_cast<char>('b' + n);
        // With the line below, 0.4 x 0.7 = 28 percent of the planets have neither distance nor
        // period and lead to their host.
        if (chance(0.6)) p.a = 0.1;
        if (chance(0.3)) p.p = 20.0;
        system.planets.push_back(std::move(p));
      }
    }
    return c;
  }

  std::shared_ptr<const DsoCatalogue> deep_sky_objects() {
    auto c = std::make_shared<DsoCatalogue>();
    for (int k = 0; k < 60; ++k) {
      std::vector<std::string> names;
      // Zero to three names, so some objects have none.
      for (uint64_t n = 0, count = below(4); n < count; ++n) names.push_back(word());
      // Only five different magnitudes, so that ties are frequent and the order among equals is
      // tested, with one object in ten lacking a magnitude.
      const double magnitude = chance(0.1) ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(below(5));
      c->objects.push_back(deep_sky(std::move(names), static_cast<uint8_t>(below(13)), magnitude));
    }
    return c;
  }

  // Built-in, catalogue and procedural stars; the procedural ones share a
  // few cells, so that their names share stems. Each identity once.
  std::vector<StarRecord> resolved(uint32_t count, uint32_t catalogue_stars) {
    std::vector<StarRecord> out;
    for (uint32_t k = 0; k < 5; ++k) out.push_back(place_star(BUILTIN_STARS[k], static_cast<uint16_t>(k)));
    // With the five built-in stars before them, these take places 5 to 24 when the catalogue has
    // at least 20 stars. The procedural stars start at 25, and the test that picks one for its
    // active system counts on that.
    for (uint32_t k = 0; k < 20 && k < catalogue_stars; ++k) {
      StarRecord s;
      s.id = ObjectId::catalogue(k);
      out.push_back(s);
    }
    for (uint32_t k = 0; k < count; ++k) {
      StarRecord s;
      const auto kind = chance(0.7) ? ObjectKind::Procedural : ObjectKind::Luminous;
      const int32_t cell = static_cast<int32_t>(k / 40);
      // Cell k / 40 and number k % 40 together belong to one k only, which keeps the ids distinct:
      // k = 85 is number 5 in cell 2.
      s.id = ObjectId::procedural(kind, static_cast<uint16_t>(k % 40), {cell, -cell, 3});
      s.kind = chance(0.1) ? StarKind::BlackHole : StarKind::MainSequence;
      out.push_back(s);
    }
    return out;
  }

  std::string query(const std::vector<std::string>& names) {
    // Three cases in eight are special queries: a single character, a designation or a fixed text.
    // The other five cut a piece out of an existing name, so that most queries find something.
    switch (below(8)) {
      case 0:
        return std::string(1, "aoesrkt1"[below(8)]);
      case 1:
        return designation_text();
      case 2: {
        // Includes queries that are empty or become so when normalized, and aliases, which a piece
        // of a name would hardly hit.
        const char* const FIXED[] = {"", " -*- ", "sol", "Sgr A*", "ov", "OVC", "OVX 1", "tyc", "luna", "ar"};
        return FIXED[below(10)];
      }
      default: {
        const std::string& n = names[below(names.size())];
        // The piece starts inside the name and is at least one character long, ending at the
        // latest with the name. This needs a name that is not empty, because below(0) would divide
        // by zero.
        const size_t from = below(n.size()), length = 1 + below(n.size() - from);
        return n.substr(from, length);
      }
    }
  }
};

// Collects the names from which queries are cut, out of the resolved stars and whatever catalogues
// are stored at the moment, so it has to be called after they are set.
std::vector<std::string> all_names(const std::vector<StarRecord>& stars) {
  std::vector<std::string> names;
  for (const StarRecord& s : stars) names.push_back(object_display_name(s));
  // There is one more offset than there are names. Writing j + 1 < size instead of j < size - 1
  // keeps an empty list from wrapping around to a huge count.
  if (const auto c = star_catalogue()) {
    for (uint32_t j = 0; j + 1 < c->name_offsets.size(); ++j) names.emplace_back(star_name_at(*c, j));
  }
  if (const auto d = dso_catalogue()) {
    for (const DsoObject& o : d->objects) names.insert(names.end(), o.names.begin(), o.names.end());
  }
  if (const auto e = exoplanet_catalogue()) {
    for (const auto& entry : e->systems) {
      for (const ExoPlanet& p : entry.second.planets) names.push_back(p.name);
    }
  }
  // Keeps the list from being empty, which a random pick needs, and brings in a body of the
  // built-in Solar System.
  names.push_back("Jupiter");
  return names;
}

void expect_same_as_plain_search(RandomWorld& w, const std::vector<StarRecord>& stars, const StarSystem* active,
                                 int queries) {
  const std::vector<std::string> names = all_names(stars);
  for (int k = 0; k < queries; ++k) {
    const std::string query = w.query(names);
    // Small limits test which lines survive the cut and 40 the longer order.
    const size_t limit = std::array<size_t, 4>{1, 3, 8, 40}[w.below(4)];
    const std::vector<SearchResult> got = search_objects(query, active, stars, limit);
    const std::vector<SearchResult> want = reference::search(query, active, stars, limit);
    // Equal texts also mean equal sizes, which the loop below needs for want[i]. A failed
    // assertion leaves only this function, so the caller goes on with its next world.
    ASSERT_EQ(texts(got), texts(want)) << "query \"" << query << "\" limit " << limit;
    // Two objects can have the same line, so the targets are compared too.
    for (size_t i = 0; i < got.size(); ++i) ASSERT_TRUE(got[i].target == want[i].target) << query << " line " << i;
  }
}

TEST(SearchQuery, SeveralQueriesAtOnceAsEachAlone) {
  EmptyUniverse universe;
  RandomWorld w(17);
  STAR_CATALOGUE.store(w.catalogue(150, 120));
  EXOPLANET_CATALOGUE.store(w.exoplanets(150));
  DSO_CATALOGUE.store(w.deep_sky_objects());
  const std::vector<StarRecord> stars = w.resolved(300, 150);
  const std::vector<std::string> names = all_names(stars);
  // More queries than one pass holds, some without letters or digits.
  std::vector<std::string> queries;
  for (int k = 0; k < 70; ++k) queries.push_back(w.query(names));
  // The views point into the strings of queries, which must therefore stay unchanged until the
  // search is done.
  const std::vector<std::string_view> views(queries.begin(), queries.end());
  const std::vector<std::vector<SearchResult>> each = search_objects_each(views, nullptr, stars, 3);
  // One result list for each query and in the same order, even for queries that find nothing; the
  // comparison below pairs them by index.
  ASSERT_EQ(each.size(), queries.size());
  for (size_t k = 0; k < queries.size(); ++k)
    EXPECT_EQ(texts(each[k]), texts(search_objects(queries[k], nullptr, stars, 3))) << queries[k];
}

TEST(SearchQuery, SameResultsAsThePlainSearch) {
  EmptyUniverse universe;
  for (uint64_t world = 1; world <= 40; ++world) {
    // The number of the world is its seed, and the trace below prints it, so a failing world can
    // be run alone.
    RandomWorld w(world);
    const uint32_t stars = 150;
    // Kept in a variable because an active system may be built from it even in a world where the
    // catalogue is not stored.
    const auto catalogue = w.catalogue(stars, 120);
    // One world in five or so is another galaxy, in which a stored catalogue must not show up in
    // the results.
    set_universe_seed(w.chance(0.8) ? 0 : 5);
    STAR_CATALOGUE.store(w.chance(0.85) ? catalogue : nullptr);
    EXOPLANET_CATALOGUE.store(w.exoplanets(stars));
    DSO_CATALOGUE.store(w.chance(0.9) ? w.deep_sky_objects() : nullptr);
    const std::vector<StarRecord> resolved = w.resolved(300, stars);
    // No active system, one around a catalogue star (its planets are also
    // exoplanet lines), or one around a procedural star of the set.
    std::optional<StarSystem> active;
    if (const uint64_t pick = w.below(3); pick == 1) {
      active = instantiate_system(star_physics(*catalogue, static_cast<uint32_t>(w.below(stars))));
    } else if (pick == 2) {
      // Places 25 to 224 are procedural stars: 5 built-in and 20 catalogue stars come before them,
      // and 300 procedural ones follow.
      active = instantiate_system(resolved[25 + w.below(200)]);
    }
    SCOPED_TRACE("world " + std::to_string(world));
    expect_same_as_plain_search(w, resolved, active ? &*active : nullptr, 25);
  }
}

TEST(SearchQuery, StarsWithScatteredNamesStillFillTheCap) {
  // Ten bright stars with ten separate entries each, between the entries of
  // forty faint ones: the hundred best hits name only the ten bright stars,
  // and the rest of the first 32 distinct stars lie further down. The faint
  // ones' names sort first among the lines.
  EmptyUniverse universe;
  std::vector<test::StarRow> rows(50, test::StarRow{1, 2, 3});
  // The lower magnitude makes stars 0 to 9 the bright ones; 10 to 49 keep the default and are the
  // faint ones.
  for (size_t k = 0; k < 10; ++k) rows[k].magnitude = -5000;
  std::vector<test::NameEntry> names;
  for (uint32_t round = 0; round < 10; ++round) {
    for (uint32_t k = 0; k < 10; ++k) {
      names.push_back({k, {fmt::format("Scatter z{} {}", k, round)}});
      // The entries go round the forty faint stars: entry 43 (round 4, k 3) names star 10 + 43 %
      // 40 = 13. Each of them gets two or three entries.
      names.push_back({10 + (round * 10 + k) % 40, {fmt::format("Scatter faint {}", round * 10 + k)}});
    }
  }
  STAR_CATALOGUE.store(catalogue_of(rows, names));
  // The first query matches at the start of the names and the second inside them, so both kinds of
  // match have to get past the repeated stars.
  for (const char* query : {"scatter", "atter"}) {
    const std::vector<std::string> lines = texts(search_objects(query, nullptr, {}, 8));
    EXPECT_EQ(lines, texts(reference::search(query, nullptr, {}, 8))) << query;
    // rfind with position 0 tests the start of the line only. A faint star can lead only if the
    // search went on beyond the hits of the ten bright ones, since "faint" sorts before "z".
    EXPECT_EQ(lines.front().rfind("Scatter faint", 0), 0u) << query;
  }
}

TEST(SearchQuery, SameResultsAsThePlainSearchOverManyThreads) {
  // Large enough that the catalogue's names and the star set are split
  // between threads, with runs of one star's names cut at the seams.
  EmptyUniverse universe;
  RandomWorld w(99);
  const auto catalogue = w.catalogue(60000, 40000);
  STAR_CATALOGUE.store(catalogue);
  EXOPLANET_CATALOGUE.store(w.exoplanets(60000));
  DSO_CATALOGUE.store(w.deep_sky_objects());
  // The list has 60000 procedural stars in 1500 cells of 40, after 5 built-in and 20 catalogue
  // stars.
  const std::vector<StarRecord> resolved = w.resolved(60000, 60000);
  // Without an active system, so the results come from the built-in objects, the catalogues and
  // the star set.
  expect_same_as_plain_search(w, resolved, nullptr, 12);
}

}  // namespace
}  // namespace orvessa
