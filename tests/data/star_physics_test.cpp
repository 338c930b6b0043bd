#include "data/star_physics.h"

#include <gtest/gtest.h>

#include "data/catalogue_state.h"
#include "data/exoplanets.h"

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
  EXPECT_EQ(cold.luminosity, at2000.luminosity);  // the correction of the coolest dwarfs it knows
  EXPECT_DOUBLE_EQ(cold.radius, std::sqrt(cold.luminosity) / std::pow(500.0 / 5772.0, 2));
  StarRecord hot = star_physics(one_star(65000, 4830, 0), 0);
  EXPECT_EQ(hot.temperature, 65000.0);
  EXPECT_EQ(hot.luminosity, star_physics(one_star(60000, 4830, 0), 0).luminosity);
  EXPECT_EQ(hot.color, STAR_COLOUR_TABLE()[511]);
}

// Absolute visual magnitude, in the catalogue's thousandths, from an apparent
// magnitude and a parallax in milliarcseconds.
int16_t absolute_magnitude(double v, double parallax_mas) {
  return static_cast<int16_t>(std::lround((v + 5.0 * std::log10(parallax_mas / 100.0)) * 1000.0));
}

// Stars with measured luminosities, radii and masses, from the coolest red
// dwarfs to hot B stars, each given to star_physics as the catalogue holds
// it: temperature, absolute visual magnitude (from V and parallax) and class.
// Luminosity must come within a factor of 1.6 of the published value: the
// published temperatures of M dwarfs differ by about 100 K, which moves
// their bolometric correction by up to half a magnitude. Radius and mass
// must come within 35%. Hotter stars lie too far away to be free of dust
// that the catalogue's magnitudes do not remove.
TEST(StarPhysics, PublishedStarsFromRedDwarfsToHotStars) {
  struct Row {
    const char* star;
    const char* source;
    double temperature, v, parallax_mas;
    uint8_t cls;
    double luminosity, radius, mass;
  };
  const Row rows[] = {
      {"TRAPPIST-1", "Agol et al. 2021; V Costa et al. 2006; Gaia DR3", 2566, 18.798, 80.2123, 0, 5.53e-4, 0.1192,
       0.0898},
      {"Proxima Centauri", "Anglada-Escude et al. 2016; Gaia DR3", 3050, 11.13, 768.0665, 0, 1.55e-3, 0.141, 0.120},
      {"Barnard's Star", "Boyajian et al. 2012; mass Ribas et al. 2018; Gaia DR3", 3222, 9.511, 546.9759, 0, 3.4e-3,
       0.1867, 0.16},
      {"61 Cygni A", "Kervella et al. 2008; Gaia DR3", 4400, 5.21, 285.99, 0, 0.153, 0.665, 0.70},
      {"Sun", "IAU 2015 nominal values; M_V 4.81, Willmer 2018", 5772, 4.81, 100.0, 0, 1.0, 1.0, 1.0},
      {"Sirius A", "Kervella et al. 2003; mass Bond et al. 2017; van Leeuwen 2007", 9940, -1.46, 379.21, 0, 25.4,
       1.711, 2.063},
      {"Vega (seen pole-on, brighter than its mean)", "Yoon et al. 2010; van Leeuwen 2007", 9602, 0.03, 130.23, 0,
       40.12, 2.36, 2.15},
      {"Rigel", "Przybilla et al. 2006; Moravveji et al. 2012; van Leeuwen 2007", 12100, 0.13, 3.78, 2, 1.2e5, 78.9,
       21.0},
      {"Spica A (V of the pair)", "Tkachenko et al. 2016; van Leeuwen 2007", 22400, 0.97, 13.06, 0, 20500, 7.47,
       11.43},
  };
  for (const Row& r : rows) {
    const int16_t mv = absolute_magnitude(r.v, r.parallax_mas);
    const StarRecord s = star_physics(one_star(static_cast<uint16_t>(r.temperature), mv, r.cls), 0);
    SCOPED_TRACE(::testing::Message() << r.star << " (" << r.source << "): " << r.temperature << " K, M_V "
                                      << mv / 1000.0 << "; got L " << s.luminosity << ", R " << s.radius << ", M "
                                      << s.mass << "; published L " << r.luminosity << ", R " << r.radius << ", M "
                                      << r.mass);
    EXPECT_LT(std::fabs(std::log(s.luminosity / r.luminosity)), std::log(1.6));
    EXPECT_NEAR(s.radius / r.radius, 1.0, 0.35);
    EXPECT_NEAR(s.mass / r.mass, 1.0, 0.35);
  }
}

// The correction fitted over the hotter stars hands over to the red dwarfs'
// at 3,900 K without a jump; a giant cooler than the stars its fit was made
// from keeps the correction of 3,162 K instead of the fit's plunge (-10 mag
// at 2,560 K).
TEST(StarPhysics, TheBolometricCorrectionStaysWithinWhatItWasFittedTo) {
  const auto luminosity = [](uint16_t t, uint8_t cls) { return star_physics(one_star(t, 9000, cls), 0).luminosity; };
  EXPECT_NEAR(luminosity(3899, 0) / luminosity(3901, 0), 1.0, 0.005);  // the slope alone: 0.2% over 2 K
  EXPECT_EQ(luminosity(2560, 1), luminosity(3162, 1));
  EXPECT_EQ(luminosity(2560, 2), luminosity(3162, 2));
  EXPECT_GT(luminosity(3300, 1), luminosity(3500, 1));  // above it the fit still applies
}

TEST(StarPhysics, APlanetHostTakesItsMeasuredMassAndRadius) {
  StarCatalogue catalogue = one_star(2566, 18319, 0);
  catalogue.positions.push_back({5.0f, 6.0f, 7.0f});
  catalogue.luminosities.push_back(0.5f);
  catalogue.temperatures.push_back(2566);
  catalogue.abs_magnitudes.push_back(18319);
  catalogue.classes.push_back(0);
  catalogue.flags.push_back(0);
  catalogue.tycho_ids.push_back({0, 0, 0});
  ExoplanetCatalogue hosts;
  hosts.systems[0].mass = 0.0898;
  hosts.systems[0].radius = 0.1192;
  hosts.systems[1].radius = 0.11;  // no mass listed: the modelled one stays
  const StarRecord modelled = star_physics(catalogue, 1);
  const StarRecord host = star_physics(catalogue, 0, &hosts);
  EXPECT_EQ(host.mass, 0.0898);
  EXPECT_EQ(host.radius, 0.1192);
  EXPECT_EQ(host.luminosity, modelled.luminosity);
  EXPECT_EQ(host.temperature, 2566.0);
  const StarRecord radius_only = star_physics(catalogue, 1, &hosts);
  EXPECT_EQ(radius_only.radius, 0.11);
  EXPECT_EQ(radius_only.mass, modelled.mass);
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
