#include "data/star_physics.h"

#include <gtest/gtest.h>

#include "data/catalogue_state.h"

#include <cmath>

namespace orvessa {
namespace {

StarCatalogue one_star(uint16_t temperature, int16_t magnitude, uint8_t cls) {
  StarCatalogue c;
  c.positions = {{1.0f, 2.0f, 3.0f}};
  c.luminosities = {0.5f};
  c.temperatures = {temperature};
  c.abs_magnitudes = {magnitude};
  c.classes = {cls};
  c.flags = {0};
  c.tycho_ids = {{0, 0, 0}};
  return c;
}

TEST(StarColour, BlackBodyColoursAreNormalisedAndOrdered) {
  Rgb cool = blackbody_color(1000);
  EXPECT_EQ(cool[0], 1.0f);
  EXPECT_NEAR(cool[1], 0.0f, 1e-6);
  EXPECT_NEAR(cool[2], 0.0f, 1e-6);
  for (double t : {1000.0, 2500.0, 5772.0, 9940.0, 25000.0, 60000.0, 600000.0}) {
    Rgb c = blackbody_color(t);
    EXPECT_FLOAT_EQ(std::max({c[0], c[1], c[2]}), 1.0f) << t;
    for (float v : c) EXPECT_GE(v, 0.0f) << t;
  }
  // The Sun is white with a warm tint; hot stars are blue.
  Rgb sun = blackbody_color(5772);
  EXPECT_EQ(sun[0], 1.0f);
  EXPECT_GT(sun[2], 0.7f);
  Rgb hot = blackbody_color(30000);
  EXPECT_EQ(hot[2], 1.0f);
}

TEST(StarColour, TableInterpolationHitsItsEnds) {
  const auto& table = STAR_COLOUR_TABLE();
  EXPECT_EQ(star_colour(1000), table[0]);
  EXPECT_EQ(star_colour(500), table[0]);
  EXPECT_EQ(star_colour(60000), table[511]);
  EXPECT_EQ(star_colour(1e7), table[511]);
  EXPECT_EQ(star_colour(NAN), table[0]);
  // Between entries the colour lies between its neighbours.
  const double t = std::exp(STAR_COLOUR_LN_MIN + (100.5 / 511.0) * STAR_COLOUR_LN_RANGE);
  Rgb mid = star_colour(t);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(mid[c], 0.5f * (table[100][c] + table[101][c]), 1e-4) << c;
  }
  Rgb direct = blackbody_color(5772);
  Rgb looked_up = star_colour(5772);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(looked_up[c], direct[c], 0.01) << c;
}

TEST(StarPhysics, CatalogueStarsFollowTheirClass) {
  struct Row {
    uint16_t t;
    int16_t mag;
    uint8_t cls;
    StarKind kind;
  };
  const Row rows[] = {{5772, 4830, 0, StarKind::MainSequence}, {5772, 4830, 4, StarKind::MainSequence},
                      {5772, 4830, 255, StarKind::MainSequence}, {4500, 0, 1, StarKind::Giant},
                      {4000, -6000, 2, StarKind::Supergiant},      {20000, 11000, 3, StarKind::WhiteDwarf}};
  for (const Row& r : rows) {
    StarRecord s = star_physics(one_star(r.t, r.mag, r.cls), 0);
    EXPECT_EQ(s.kind, r.kind);
    EXPECT_EQ(s.id, ObjectId::catalogue(0));
    EXPECT_GE(s.radius, 0.005);
    EXPECT_EQ(s.visual_luminosity, 0.5);
    EXPECT_EQ(s.position, (Vec3d{1.0, 67.0, 26003.0}));
  }
  // A Sun-like dwarf: bolometric luminosity near 1, mass L^0.25, radius near 1.
  StarRecord sun = star_physics(one_star(5772, 4830, 0), 0);
  EXPECT_NEAR(sun.luminosity, 1.0, 0.1);
  EXPECT_DOUBLE_EQ(sun.mass, std::pow(sun.luminosity, 0.25));
  EXPECT_NEAR(sun.radius, 1.0, 0.05);
  // Bounds of the mass relations.
  EXPECT_EQ(star_physics(one_star(20000, 11000, 3), 0).mass, 0.6);
  EXPECT_EQ(star_physics(one_star(4500, 8000, 1), 0).mass, 1.0);   // L <= 1
  EXPECT_EQ(star_physics(one_star(4500, -32000, 1), 0).mass, 6.0);  // capped
  EXPECT_EQ(star_physics(one_star(4000, 2000, 2), 0).mass, 8.0);    // at least 8
  EXPECT_EQ(star_physics(one_star(4000, -30000, 2), 0).mass, 60.0);
  EXPECT_EQ(star_physics(one_star(3000, 20000, 0), 0).mass, 0.08);  // very faint dwarf
}

TEST(StarPhysics, ExtremeTemperaturesClampOnlyWhereTheyShould) {
  StarRecord cold = star_physics(one_star(0, 4830, 0), 0);
  EXPECT_EQ(cold.temperature, 500.0);
  EXPECT_EQ(cold.color, STAR_COLOUR_TABLE()[0]);
  StarRecord at2000 = star_physics(one_star(2000, 4830, 0), 0);
  EXPECT_EQ(cold.luminosity, at2000.luminosity);  // the correction of 2000 K
  EXPECT_DOUBLE_EQ(cold.radius, std::sqrt(cold.luminosity) / std::pow(500.0 / 5772.0, 2));
  StarRecord hot = star_physics(one_star(65000, 4830, 0), 0);
  EXPECT_EQ(hot.temperature, 65000.0);
  EXPECT_EQ(hot.luminosity, star_physics(one_star(60000, 4830, 0), 0).luminosity);
  EXPECT_EQ(hot.color, STAR_COLOUR_TABLE()[511]);
}

TEST(PlaceStar, BuiltinRowsLandWhereTheSkySaysTheyAre) {
  struct Row {
    size_t index;
    Vec3d position;
    double tolerance;
  };
  const Row rows[] = {{0, {0, 65, 26000}, 0},
                      {37, {0, 0, 0}, 0},  // Sagittarius A* sits at the centre whatever its distance
                      {7, {6.237, 63.671, 26005.770}, 0.001},
                      {36, {-2585.50, 155.64, 25741.23}, 0.01}};
  for (const Row& r : rows) {
    StarRecord s = place_star(BUILTIN_STARS[r.index], static_cast<uint16_t>(r.index));
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(s.position[a], r.position[a], r.tolerance) << BUILTIN_STARS[r.index].name;
    EXPECT_EQ(s.id, ObjectId::builtin(static_cast<uint16_t>(r.index)));
  }
  StarRecord sun = place_star(BUILTIN_STARS[0], 0);
  EXPECT_EQ(sun.luminosity, 1.0);
  EXPECT_EQ(sun.visual_luminosity, 1.0);
  EXPECT_EQ(sun.color, blackbody_color(5772));
  BuiltinStar odd = BUILTIN_STARS[5];
  odd.kind = 7;
  EXPECT_EQ(place_star(odd, 5).kind, StarKind::MainSequence);
  EXPECT_EQ(place_star(BUILTIN_STARS[48], 48).kind, StarKind::NeutronStar);
}

TEST(CatalogueState, TheBuiltinVersionIsTrimmed) { EXPECT_EQ(builtin_data_version(), "2026.10.1"); }

}  // namespace
}  // namespace orvessa
