#include "sim/targets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "astro/object_identity.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "sim/camera_queries.h"
#include "sim/object_info.h"
#include "sim/star_set.h"
#include "sim_fixture.h"

namespace orvessa {
namespace {

using test::SimFixture;

const Target EARTH = BodyTarget{ObjectId::builtin(0), 3};

TEST(Targets, BodiesResolveOnlyInTheirSystem) {
  SimFixture f;
  ASSERT_TRUE(target_position(f.sim, EARTH));
  EXPECT_EQ(target_name(f.sim, EARTH), "Earth");
  EXPECT_FALSE(target_position(f.sim, BodyTarget{ObjectId::builtin(0), 84}));

  // The Sun as a star: the system origin and the root's radius, not in any star set.
  const std::optional<TargetPosition> sun = target_position(f.sim, StarTarget{ObjectId::builtin(0)});
  ASSERT_TRUE(sun);
  EXPECT_EQ(sun->position, f.sim.system->origin);
  EXPECT_EQ(sun->radius_m, f.sim.system->bodies[0].radius_m);
  EXPECT_EQ(target_name(f.sim, StarTarget{ObjectId::builtin(0)}), "Sun");

  // Another active system: Earth no longer resolves; back in the Sun's, it does.
  StarSystem solar = *f.sim.system;
  f.sim.system->host = ObjectId::builtin(1);
  EXPECT_FALSE(target_position(f.sim, EARTH));
  EXPECT_EQ(target_name(f.sim, EARTH), "?");
  f.sim.system = solar;
  EXPECT_TRUE(target_position(f.sim, EARTH));
}

TEST(Targets, DeepSkyObjects) {
  const std::shared_ptr<const DsoCatalogue> saved = DSO_CATALOGUE.get();
  SimFixture f;
  auto dso = std::make_shared<DsoCatalogue>();
  DsoObject object;
  object.names = {"Andromeda Galaxy", "M31"};
  object.position = {1.0, 2.0, 3.0};
  object.radius = 1e5;
  dso->objects = {object, DsoObject{}};
  DSO_CATALOGUE.store(dso);
  const std::optional<TargetPosition> p = target_position(f.sim, DeepSkyTarget{0});
  ASSERT_TRUE(p);
  EXPECT_NEAR(cell_pos_to_light_years(p->position)[2], 3.0, 1e-9);
  EXPECT_EQ(p->radius_m, 1e5 * LIGHT_YEAR_M);
  EXPECT_EQ(target_name(f.sim, DeepSkyTarget{0}), "Andromeda Galaxy");
  EXPECT_EQ(target_name(f.sim, DeepSkyTarget{1}), "?") << "no name";
  EXPECT_FALSE(target_position(f.sim, DeepSkyTarget{2}));
  EXPECT_EQ(target_name(f.sim, DeepSkyTarget{2}), "?");
  DSO_CATALOGUE.store(saved);
}

// Puts the camera `altitude` metres above the root of a one-body system.
void above_root(Sim& sim, double radius, double altitude) {
  StarSystem s;
  s.name = "Kepler";
  s.host = ObjectId::builtin(9);
  s.origin = cell_pos_from_light_years({3.0, 0.0, 100.0});
  BodyRecord root;
  root.name = "Root";
  root.radius_m = radius;
  s.bodies = {root};
  s.positions = {{}};
  sim.camera = s.origin;
  add_metres(sim.camera, {0.0, radius + altitude, 0.0});
  sim.system = s;
}

TEST(Targets, LocationNames) {
  SimFixture f;
  // On Earth's surface.
  const TargetPosition earth = *target_position(f.sim, EARTH);
  f.sim.camera = earth.position;
  add_metres(f.sim.camera, {0.0, earth.radius_m + 0.01, 0.0});
  EXPECT_EQ(location_name(f.sim), "Sun system - near Earth (altitude 0.0 m)");

  struct Case {
    double altitude;
    bool imperial;
    const char* text;
  };
  for (const Case c : {Case{1000.0, true, "Kepler system - near Root (altitude 3281 ft)"},
                       Case{100e3, true, "Kepler system - near Root (altitude 62.1 mi)"},
                       Case{-10.0, false, "Kepler system - near Root (altitude -10.0 m)"},
                       Case{19.5e6, false, "Kepler system - near Root (altitude 19500 km)"},
                       Case{20e6, false, "Kepler system - 21000 km from Kepler"}}) {
    f.sim.settings.imperial = c.imperial;
    above_root(f.sim, 1e6, c.altitude);
    EXPECT_EQ(location_name(f.sim), c.text);
  }
  f.sim.settings.imperial = false;

  f.sim.system.reset();
  f.sim.camera = cell_pos_from_light_years({0.0, 0.0, 57200.0});
  EXPECT_EQ(location_name(f.sim), "Interstellar space");
  f.sim.camera = cell_pos_from_light_years({0.0, 0.0, 57200.001});
  EXPECT_EQ(location_name(f.sim), "Intergalactic space - 57200.001 ly from the galactic core");

  f.sim.camera = cell_pos_from_light_years({0.0, 65.0, 26000.0});
  const StarRecord proxima = place_star(BUILTIN_STARS[1], 1);
  f.sim.resolved_stars = std::make_shared<const StarList>(StarList{proxima});
  f.sim.nearest_star = NearestStar{0, 8.6};  // the distance is measured afresh
  EXPECT_EQ(location_name(f.sim), "Interstellar space - nearest star Proxima Centauri at 4.25 ly");
  // A stored index outside the current set counts as no nearest star.
  f.sim.nearest_star = NearestStar{1, 8.6};
  EXPECT_EQ(location_name(f.sim), "Interstellar space");
}

// The nearest star is looked for every 8th frame, before the camera moves;
// the location line and the object panel give its distance from where the
// camera is when they are drawn, alike.
TEST(Targets, TheLocationLineAndTheObjectPanelAgreeOnTheNearestStarsDistance) {
  SimFixture f;
  f.sim.system.reset();
  const Vec3d at = {-2.3, 1.4, 3.7};
  const StarRecord star = test::star_at(at, 5);
  f.sim.resolved_stars = std::make_shared<const StarList>(StarList{star});
  f.sim.star_index = StarIndex::build(*f.sim.resolved_stars);
  f.sim.camera = cell_pos_from_light_years(vadd(at, {1.1, -0.9, 0.95}));  // 1.7095 ly away
  f.sim.frame_counter = 8;
  update_nearest_star(f.sim);
  ASSERT_TRUE(f.sim.nearest_star);
  EXPECT_NEAR(f.sim.nearest_star->distance_ly, 1.7095, 1e-4);
  // A trip's frame takes the camera to 0.4124 ly, and the star is not looked for again.
  f.sim.camera = cell_pos_from_light_years(vadd(at, {0.25, -0.2, 0.26}));
  f.sim.frame_counter = 9;
  update_nearest_star(f.sim);
  EXPECT_EQ(location_name(f.sim), "Interstellar space - nearest star " + object_display_name(star) + " at 0.41 ly");
  const std::vector<TextLine> panel = object_info_text(f.sim, StarTarget{star.id});
  EXPECT_TRUE(std::any_of(panel.begin(), panel.end(),
                          [](const TextLine& l) { return l.text == "Distance     0.412 ly"; }));
}

TEST(Targets, NearestSurfaceDistanceUsesTheNearestStar) {
  SimFixture f;
  f.sim.system.reset();
  f.sim.camera = cell_pos_from_light_years({0.0, 65.0, 26000.0});
  EXPECT_NEAR(nearest_surface_distance(f.sim) / LIGHT_YEAR_M, 0.05 * std::hypot(65.0, 26000.0), 1e-6);
  f.sim.resolved_stars = std::make_shared<const StarList>(StarList{test::star_at({0.0, 65.0, 26001.0})});
  f.sim.nearest_star = NearestStar{0, 1.0};
  // Light-year positions this far out carry about 3e4 m of rounding.
  EXPECT_NEAR(nearest_surface_distance(f.sim), LIGHT_YEAR_M - 6.957e8, 1e5);
  f.sim.nearest_star = NearestStar{3, 1.0};  // stale index
  EXPECT_NEAR(nearest_surface_distance(f.sim) / LIGHT_YEAR_M, 0.05 * std::hypot(65.0, 26000.0), 1e-6);
}

TEST(Targets, LineOfSight) {
  SimFixture f;
  above_root(f.sim, 1e6, 1e6);  // the camera 2e6 m above the root's centre on +y
  EXPECT_TRUE(is_line_of_sight_blocked(f.sim, {0.0, -4e6, 0.0}, std::nullopt));
  EXPECT_FALSE(is_line_of_sight_blocked(f.sim, {0.0, -4e6, 0.0}, 0));
  EXPECT_FALSE(is_line_of_sight_blocked(f.sim, {0.0, 4e6, 0.0}, std::nullopt)) << "behind the camera";
  f.sim.system.reset();
  EXPECT_FALSE(is_line_of_sight_blocked(f.sim, {0.0, -4e6, 0.0}, std::nullopt));
}

}  // namespace
}  // namespace orvessa
