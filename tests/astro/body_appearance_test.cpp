/*
 * Checks how a body's name, its seed number and a data pack's texture list combine into one look.
 * The name is first matched against the table, then against comet patterns, and otherwise gets the
 * default look. A pack entry with a colour map is laid over that result and replaces only part of
 * it. Passing an empty list gives the plain look that the pack cases are compared with.
 */
#include "astro/body_appearance.h"

#include <gtest/gtest.h>

#include <vector>

#include "astro/solar_system_tables.h"

namespace orvessa {
namespace {

// Seed, ring, city lights and ice caps are not compared, and an atmosphere counts only as present
// or absent.
void expect_same_look(const BodyAppearance& a, const BodyAppearance& b, const char* what) {
  EXPECT_EQ(a.relief_m, b.relief_m) << what;
  EXPECT_EQ(a.colours, b.colours) << what;
  EXPECT_EQ(a.sea_level, b.sea_level) << what;
  EXPECT_EQ(a.cloud_coverage, b.cloud_coverage) << what;
  EXPECT_EQ(a.craters, b.craters) << what;
  EXPECT_EQ(a.map_slot, b.map_slot) << what;
  EXPECT_EQ(a.atmosphere.has_value(), b.atmosphere.has_value()) << what;
}

TEST(BodyAppearance, SeedFromTheSeedNumber) {
  EXPECT_EQ(body_appearance("Earth", 0.0f, {}).seed, 0.21f);
  // The seed is number * 0.137 + 0.21, so 20 gives 2.74 + 0.21 = 2.95.
  EXPECT_NEAR(body_appearance("Moon", 20.0f, {}).seed, 2.95f, 1e-6f);
  EXPECT_EQ(body_appearance("Moon", 20.0f, {}).seed, 20.0f * 0.137f + 0.21f);
}

TEST(BodyAppearance, TableRowsByExactName) {
  const BodyAppearance saturn = body_appearance("Saturn", 5.0f, {});
  ASSERT_TRUE(saturn.ring);
  EXPECT_EQ(saturn.ring->inner_radius_m, 74500000.0);
  EXPECT_EQ(saturn.ring->opacity, 0.85f);
  ASSERT_TRUE(saturn.atmosphere);
  EXPECT_EQ(saturn.atmosphere->top_height_m, 472000.0);
  EXPECT_FALSE(saturn.map_slot);

  // A name in the middle of a shared row.
  const BodyAppearance iapetus = body_appearance("Iapetus", 23.0f, {});
  EXPECT_EQ(iapetus.relief_m, 3000.0);
  EXPECT_EQ(iapetus.craters, 0.9f);
  EXPECT_FALSE(iapetus.atmosphere);
  // The last name of a row.
  EXPECT_EQ(body_appearance("Sedna", 0.0f, {}).relief_m, 2500.0);
}

TEST(BodyAppearance, CometAndDefaultLooks) {
  struct Case {
    const char* name;
    const BodyLookRow* want;
  };
  // "Phobo" and "Deimos, Ganymede" would match if the lookup searched for substrings in a row's
  // list of names. "Comet Hale-Bopp" shows that merely containing a comet's name is not enough
  // either.
  const Case cases[] = {
      {"mars", &DEFAULT_LOOK},  // names are case-sensitive
      {"Phobo", &DEFAULT_LOOK},
      {"Deimos, Ganymede", &DEFAULT_LOOK},
      {"C/2023 A3", &COMET_LOOK},
      {"12P/Pons-Brooks", &COMET_LOOK},
      {"Hale-Bopp", &COMET_LOOK},
      {"Hale-Bopp (C/1995 O1)", &COMET_LOOK},
      {"Comet Hale-Bopp", &DEFAULT_LOOK},
      {"", &DEFAULT_LOOK},
  };
  for (const auto& c : cases) {
    const BodyAppearance look = body_appearance(c.name, 1.0f, {});
    EXPECT_EQ(look.colours, c.want->colours) << '"' << c.name << '"';
    EXPECT_EQ(look.craters, c.want->craters) << c.name;
    EXPECT_EQ(look.relief_m, 0.0) << c.name;
    EXPECT_FALSE(look.atmosphere) << c.name;
    EXPECT_FALSE(look.ring) << c.name;
  }
}

// A data pack's texture entries, as the pack lists them.
std::vector<PackTextureInfo> pack() {
  return {
      {"moon", true, false, {0.2f, 0.2f, 0.2f}},
      {"mars", false, false, {0.5f, 0.3f, 0.2f}},  // no colour map: ignored
      {"earth", true, true, {0.25f, 0.3f, 0.35f}},
      {"venus", true, true, {0.8f, 0.7f, 0.5f}},
      {"earth", true, false, {0.9f, 0.9f, 0.9f}},  // a later duplicate never wins
  };
}

TEST(BodyAppearance, PackMapReplacesTheProceduralSurface) {
  const auto entries = pack();
  const BodyAppearance plain = body_appearance("Earth", 2.0f, {});
  const BodyAppearance earth = body_appearance("Earth", 2.0f, entries);
  ASSERT_TRUE(earth.map_slot);
  EXPECT_EQ(*earth.map_slot, 2u);
  EXPECT_DOUBLE_EQ(earth.relief_m, 1320.0);
  EXPECT_EQ(earth.sea_level, 0.0f);
  EXPECT_EQ(earth.craters, 0.0f);
  EXPECT_EQ(earth.cloud_coverage, 0.55f);
  // Only the middle colour takes the pack's mean; colours[0], the city lights and the ice caps
  // stay as the table has them.
  EXPECT_EQ(earth.colours[1], (Rgb{0.25f, 0.3f, 0.35f}));
  EXPECT_EQ(earth.colours[0], plain.colours[0]);
  EXPECT_EQ(earth.city_lights, plain.city_lights);
  EXPECT_EQ(earth.ice_caps, plain.ice_caps);
  ASSERT_TRUE(earth.atmosphere);
  EXPECT_EQ(earth.atmosphere->top_height_m, plain.atmosphere->top_height_m);

  const BodyAppearance venus = body_appearance("Venus", 1.0f, entries);
  EXPECT_EQ(*venus.map_slot, 3u);
  EXPECT_EQ(venus.relief_m, 0.0);
  EXPECT_EQ(venus.cloud_coverage, 0.5f);

  // Clouds are only raised where the pack has a cloud map.
  const BodyAppearance moon = body_appearance("Moon", 20.0f, entries);
  // Slot 0 is a real slot, so whether a map exists must be asked of the optional, not of the
  // number in it.
  EXPECT_EQ(*moon.map_slot, 0u);
  EXPECT_EQ(moon.cloud_coverage, 0.0f);
  EXPECT_DOUBLE_EQ(moon.relief_m, 900.0);
}

TEST(BodyAppearance, PackWithoutAColourMapOrTheBodyLeavesTheTableLook) {
  const auto entries = pack();
  // Mars has an entry without a colour map and Titan has no entry, and both must end up as if no
  // pack were given.
  expect_same_look(body_appearance("Mars", 3.0f, entries), body_appearance("Mars", 3.0f, {}), "Mars");
  expect_same_look(body_appearance("Titan", 32.0f, entries), body_appearance("Titan", 32.0f, {}), "Titan");
  // The pack's names are lower case; only ASCII letters are folded.
  const std::vector<PackTextureInfo> upper = {{"Earth", true, true, {0.1f, 0.1f, 0.1f}}};
  EXPECT_FALSE(body_appearance("Earth", 2.0f, upper).map_slot);
}

}  // namespace
}  // namespace orvessa
