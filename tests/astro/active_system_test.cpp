/*
 * Builds a star system from a single star record and checks that it can be entered at once.
 * Bodies, positions and terrain come out as parallel arrays, with the host's id and an origin cell
 * beside them. The Sun stands for the built-in case, and a catalogue star with two planets shows
 * how catalogue rows map to bodies. Both tests take a UniverseGuard before changing the shared
 * stores.
 */
#include "astro/active_system.h"

#include <gtest/gtest.h>

#include <memory>

#include "astro/solar_system.h"
#include "astro/universe_guard.h"
#include "data/star_physics.h"

namespace orvessa {
namespace {

TEST(InstantiateSystem, TheSunsSystemReadyToEnter) {
  test::UniverseGuard guard;
  DATA_PACK.clear();
  const StarRecord sun = place_star(BUILTIN_STARS[0], 0);
  const StarSystem system = instantiate_system(sun);
  EXPECT_EQ(system.name, "Sun");
  ASSERT_EQ(system.bodies.size(), SOLAR_SYSTEM_BODY_COUNT);
  ASSERT_EQ(system.positions.size(), SOLAR_SYSTEM_BODY_COUNT);
  ASSERT_EQ(system.terrain.size(), SOLAR_SYSTEM_BODY_COUNT);
  for (const Vec3d& p : system.positions) EXPECT_EQ(p, (Vec3d{}));
  EXPECT_EQ(system.terrain[SUN_INDEX].has_terrain, 0u);
  EXPECT_EQ(system.terrain[EARTH_INDEX].has_terrain, 1u);
  EXPECT_EQ(system.terrain[EARTH_INDEX].sea_level, system.bodies[EARTH_INDEX].appearance.sea_level);
  EXPECT_TRUE(system.host == ObjectId::builtin(0));
  EXPECT_EQ(system.origin, cell_pos_from_light_years(SUN_POSITION_LY));
  EXPECT_TRUE(system.catalogue_bodies.empty());
}

TEST(InstantiateSystem, KeepsTheCatalogueMap) {
  test::UniverseGuard guard;
  ExoPlanet orbitless, placed;
  placed.p = 12.0;
  auto catalogue = std::make_shared<ExoplanetCatalogue>();
  catalogue->systems[7].planets = {orbitless, placed};
  EXOPLANET_CATALOGUE.store(catalogue);
  StarRecord host;
  host.id = ObjectId::catalogue(7);
  host.mass = host.radius = host.luminosity = 1.0;
  host.position = {10.0, 70.0, 25950.0};
  const StarSystem system = instantiate_system(host);
  ASSERT_EQ(system.bodies.size(), 2u);
  // Body 0 is the star, so the planet in row 1 becomes body 1, while row 0 has no orbit and keeps
  // an empty entry.
  EXPECT_EQ(system.catalogue_bodies, (CatalogueBodies{std::nullopt, 1}));
  EXPECT_TRUE(system.host == host.id);
  EXPECT_EQ(system.origin, cell_pos_from_light_years(host.position));
}

}  // namespace
}  // namespace orvessa
