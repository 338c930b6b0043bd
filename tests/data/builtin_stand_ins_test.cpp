// Which catalogue star stands for each built-in star that a catalogue holds.
#include "data/builtin_stand_ins.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/pack_builder.h"

namespace orvessa {
namespace {

size_t row_named(const char* name) {
  for (size_t i = 0; i < BUILTIN_STARS.size(); ++i)
    if (std::strcmp(BUILTIN_STARS[i].name, name) == 0) return i;
  ADD_FAILURE() << name;
  return 0;
}

// A catalogue star where row `name` lies, `arcsec` farther north and at
// `ly_factor` times its distance.
test::StarRow near_row(const char* name, double luminosity, double arcsec = 0.0, double ly_factor = 1.0) {
  const BuiltinStar& row = BUILTIN_STARS[row_named(name)];
  return test::star_at(row.ra_hours, row.dec_degrees + arcsec / 3600.0, row.distance_ly * ly_factor, luminosity);
}

TEST(BuiltinStandIns, EachBuiltInStarTheCatalogueHoldsHasOneStar) {
  // The pair's catalogue positions lie 20 arcseconds off, and their
  // luminosities would give each the other's row: their names decide
  // ("Rigil Kentaurus" is another name of Alpha Centauri A).
  const std::vector<test::StarRow> rows = {
      near_row("Alpha Centauri A", 0.5, 20.0, 1.01),         // 0
      near_row("Alpha Centauri B", 1.5, 20.0, 0.99),         // 1
      near_row("Sirius A", 22.0, 3.0),                       // 2
      near_row("Sirius A", 0.05, 120.0, 3.5),                // 3: behind Sirius, far beyond it
      near_row("Betelgeuse", 15000.0, 0.2 * 3600.0),         // 4: 0.2 degrees off
      near_row("Proxima Centauri", 0.0002, 40.0, 0.97),      // 5: a bolometric 0.0017 seen in visual light
      near_row("Deneb", 150000.0, 1.0, 0.55),                // 6: a catalogue's distance of a far supergiant
  };
  const Result<StarCatalogue> c = decode_star_catalogue(
      test::encode_stars(rows),
      test::encode_names({{0, {"Rigil Kentaurus", "α¹ Centauri"}}, {1, {"Toliman", "α² Centauri"}}, {2, {"Sirius"}}}));
  ASSERT_TRUE(c.ok()) << c.error();

  BuiltinStandIns expected;
  expected.fill(NO_STAND_IN);
  expected[row_named("Alpha Centauri A")] = 0;
  expected[row_named("Alpha Centauri B")] = 1;
  expected[row_named("Sirius A")] = 2;  // Sirius B has none: Sirius stands for its brighter star only
  expected[row_named("Proxima Centauri")] = 5;
  expected[row_named("Deneb")] = 6;
  for (size_t i = 0; i < BUILTIN_STARS.size(); ++i)
    EXPECT_EQ(c->builtin_stand_ins[i], expected[i]) << BUILTIN_STARS[i].name;

  EXPECT_EQ(builtin_row_of(*c, 0), row_named("Alpha Centauri A"));
  EXPECT_EQ(builtin_row_of(*c, 3), std::nullopt);
}

TEST(BuiltinStandIns, TheStarsThatStayBuiltInHaveNone) {
  // A catalogue star on the Sun, on Sagittarius A*'s table direction and on a pulsar's.
  const Result<StarCatalogue> c = decode_star_catalogue(
      test::encode_stars({test::StarRow{}, near_row("Sagittarius A*", 2000.0), near_row("Vela Pulsar", 0.0001)}), {});
  ASSERT_TRUE(c.ok());
  for (size_t i = 0; i < BUILTIN_STARS.size(); ++i) EXPECT_EQ(c->builtin_stand_ins[i], NO_STAND_IN) << i;
}

}  // namespace
}  // namespace orvessa
