/*
 * Checks how the text of exoplanets.json becomes a catalogue of systems keyed by star index.
 * decode_exoplanets takes the text and the number of stars, and load_exoplanets reads the file
 * from a folder and puts its name before an error. A broken document is an error, whereas a bad
 * value inside a sound one costs just that value or entry. The lookup by star is then tried on the
 * decoded result.
 */
#include "data/exoplanets.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orvessa {
namespace {

std::string load_error(std::string_view text, size_t stars = 100) {
  Result<ExoplanetCatalogue> r = decode_exoplanets(text, stars);
  return r.ok() ? "ok" : r.error();
}

TEST(Exoplanets, FileAndShapeErrors) {
  EXPECT_EQ(load_error(R"({"systems": []})"), "ok");
  EXPECT_EQ(load_error("{}"), "no systems");
  EXPECT_EQ(load_error(R"({"systems": 5})"), "no systems");
  EXPECT_EQ(load_error(R"([{"star": 1}])"), "no systems");
  EXPECT_EQ(load_error("{\"systems\": [}"), "syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal at line 1 column 14");
  // A UTF-8 byte order mark is not skipped: it fails as a syntax error at the very start of the
  // text.
  EXPECT_NE(load_error("\xEF\xBB\xBF{\"systems\": []}").find(" at line 1 column 1"), std::string::npos);

  test::TempDir dir;
  Result<ExoplanetCatalogue> missing = load_exoplanets(dir.path(), 10);
  EXPECT_EQ(missing.error(), "exoplanets.json: No such file or directory");
  // The byte 0xFF never occurs in valid UTF-8, so the load fails on the encoding and not with a
  // JSON syntax message.
  test::write_text(dir / "exoplanets.json", "{\"systems\": [\"\xff\"]}");
  EXPECT_EQ(load_exoplanets(dir.path(), 10).error(), "exoplanets.json: stream did not contain valid UTF-8");
}

TEST(Exoplanets, ValuesAreReadLeniently) {
  Result<ExoplanetCatalogue> r = decode_exoplanets(R"({"systems": [
    {"star": 12.0, "planets": [{}]},
    {"star": -3, "planets": [{}]},
    {"star": "4", "planets": [{}]},
    {"star": 12, "mass": 0, "radius": "1", "planets": [
      {"name": "b", "a": 0, "p": 3.5, "e": 0, "i": 89.5, "w": -10, "m": -1, "r": 1.2, "t": 0, "y": 2019.9,
       "method": 7, "tt": 2458000.5},
      {"name": 5, "y": -5},
      {"y": 1e12},
      "not an object"]},
    {"star": 7, "mass": 1.1, "planets": [{"name": "first"}]},
    {"star": 7, "radius": 0.9, "planets": [{"name": "second"}]},
    {"star": 8, "planets": {}},
    {"star": 99},
    {"star": 100, "planets": [{}]},
    {"star": 4294967297, "planets": [{}]}
  ]})", 100);
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& systems = r->systems;
  // Cut to 32 bits, 4294967297 would be 1, a star within the 100, and add a fifth system; the
  // range has to be checked on the full number.
  EXPECT_EQ(systems.size(), 4u);  // 12, 7, 8, 99; star 100 and 2^32 + 1 are past the catalogue
  const ExoSystem& s12 = systems.at(12);
  EXPECT_FALSE(s12.mass);
  EXPECT_FALSE(s12.radius);
  // Planets are kept even when empty or not an object, so the string still takes the fourth place.
  ASSERT_EQ(s12.planets.size(), 4u);
  const ExoPlanet& b = s12.planets[0];
  EXPECT_EQ(b.name, "b");
  // Zero or negative counts as absent for a, m and t, as for the star's mass, but e may be 0 and w
  // may be negative.
  EXPECT_FALSE(b.a);
  EXPECT_EQ(b.p, 3.5);
  EXPECT_EQ(b.e, 0.0);  // zero is a value
  EXPECT_EQ(b.i, 89.5);
  EXPECT_EQ(b.w, -10.0);
  EXPECT_FALSE(b.m);
  EXPECT_EQ(b.r, 1.2);
  EXPECT_FALSE(b.t);
  // The year drops its fraction and is held to the 32-bit range: 2019.9 gives 2019, -5 gives 0 and
  // 1e12 gives 4294967295.
  EXPECT_EQ(b.y, 2019u);
  EXPECT_EQ(b.method, "");
  EXPECT_EQ(b.tt, 2458000.5);
  EXPECT_EQ(s12.planets[1].name, "");
  EXPECT_EQ(s12.planets[1].y, 0u);
  EXPECT_EQ(s12.planets[2].y, 4294967295u);
  EXPECT_FALSE(s12.planets[3].y);
  EXPECT_FALSE(s12.planets[3].e);
  // The later system of a star replaces the earlier whole.
  EXPECT_FALSE(systems.at(7).mass);
  EXPECT_EQ(systems.at(7).radius, 0.9);
  EXPECT_EQ(systems.at(7).planets[0].name, "second");
  EXPECT_TRUE(systems.at(8).planets.empty());

  // This moves the catalogue out of r, and systems refers into r, so checks through systems must
  // come before it.
  auto shared = std::make_shared<const ExoplanetCatalogue>(std::move(r).value());
  EXPECT_EQ(exoplanet_count_for_star(12, shared), 4u);
  EXPECT_EQ(exoplanet_count_for_star(8, shared), std::nullopt);   // a system without planets
  EXPECT_EQ(exoplanet_count_for_star(99, shared), std::nullopt);
  EXPECT_EQ(exoplanet_count_for_star(5, shared), std::nullopt);
  EXPECT_EQ(exoplanet_count_for_star(12, nullptr), std::nullopt);
}

// Systems of stars the catalogue does not hold (past its count, or records
// it left out) are dropped and counted; entries that name no star at all are
// not systems.
TEST(Exoplanets, SystemsOfStarsTheCatalogueDoesNotHoldAreCounted) {
  const std::vector<uint32_t> left_out = {5, 8};
  Result<ExoplanetCatalogue> r = decode_exoplanets(R"({"systems": [
    {"star": 3, "planets": [{"name": "c"}]},
    {"star": 5, "planets": [{"name": "of a record left out"}]},
    {"star": 6, "planets": [{"name": "d"}]},
    {"star": 40, "planets": [{"name": "past the catalogue"}]},
    {"star": "7", "planets": [{"name": "no star"}]}
  ]})", 10, left_out);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->size(), 2u);
  EXPECT_TRUE(r->systems.contains(3));
  EXPECT_TRUE(r->systems.contains(6));
  // Stars 5 and 40 make the 2. Star 8 is left out too, but no system names it, so it adds nothing.
  EXPECT_EQ(r->without_star, 2u);
}

}  // namespace
}  // namespace orvessa
