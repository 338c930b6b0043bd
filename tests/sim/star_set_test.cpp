#include "sim/star_set.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "astro/object_identity.h"
#include "astro/star_streamer.h"
#include "data/exoplanets.h"
#include "data/star_physics.h"
#include "sim/autopilot.h"
#include "sim/camera_queries.h"
#include "sim/commands.h"
#include "sim/targets.h"
#include "sim_fixture.h"
#include "../astro/universe_guard.h"

namespace orvessa {
namespace {

using test::SimFixture;
using test::star_at;

// Runs frames up to the next rescan of the nearest star (every 8th frame).
void to_rescan(SimFixture& f) {
  do f.frame();
  while (f.sim.frame_counter % 8 != 0);
}

// Puts the camera at galactic light-year coordinates, out of any system.
void place_camera(Sim& sim, const Vec3d& ly) {
  sim.camera = cell_pos_from_light_years(ly);
  sim.follow_target.reset();
  sim.follow_anchor.reset();
}

TEST(StarSet, FirstFrameRequestsAndABatchReplacesTheSet) {
  SimFixture f;
  f.frame();
  std::vector<StreamRequest> asked = f.sent();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NEAR(vlength(vsub(asked[0].camera, SUN_POSITION_LY)), 0.0, 1e-3);
  EXPECT_EQ(asked[0].star_count, 90000.0);
  EXPECT_TRUE(f.sim.request_in_flight);
  f.frame();
  EXPECT_TRUE(f.sent().empty()) << "one request in flight at a time";

  StarBatch batch;
  batch.center = asked[0].camera;
  batch.radius = 200.0;  // more than 10 % larger: the sky is redrawn
  batch.generation = asked[0].generation;
  batch.stars = {test::the_sun(), star_at({1.0, 65.0, 26000.0}, 7)};
  f.batches.send(std::move(batch));
  f.sim.sky_moved = false;
  f.frame();
  EXPECT_FALSE(f.sim.request_in_flight);
  EXPECT_EQ(f.sim.resolved_stars->size(), 2u);
  EXPECT_EQ(f.sim.star_set_radius, 200.0);
  EXPECT_TRUE(f.sim.stars_changed);
  EXPECT_TRUE(f.sim.sky_moved);
  EXPECT_EQ(f.sim.star_instances->size(), 2u);
  // The Sun's sprite is not drawn while its system is active.
  EXPECT_EQ(f.sim.globals.cam_stars[3], 0.0f);
  ASSERT_TRUE(f.sim.nearest_star);
  EXPECT_EQ(f.sim.nearest_star->index, 0u);
}

TEST(StarSet, MovingAFifthOfTheRadiusRequestsANewSet) {
  SimFixture f;
  place_camera(f.sim, {0.0, 65.0, 26000.0});
  f.frame();
  f.answer({star_at({0.0, 65.0, 26010.0})}, 100.0);
  f.frame();
  ASSERT_FALSE(f.sim.request_in_flight);
  place_camera(f.sim, {0.0, 65.0, 26019.9});
  f.frame();
  EXPECT_TRUE(f.sent().empty());
  place_camera(f.sim, {0.0, 65.0, 26020.1});
  f.frame();
  const std::vector<StreamRequest> asked = f.sent();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NEAR(asked[0].camera[2], 26020.1, 1e-9);
}

TEST(StarSet, EmptyBatchEmptiesTheSetAndTheNextFrameAsksAgain) {
  SimFixture f;
  f.frame();
  f.answer({});
  f.frame();
  EXPECT_TRUE(f.sim.resolved_stars->empty());
  EXPECT_EQ(f.sent().size(), 1u) << "asked again in the same frame: the set is empty";
}

TEST(StarSet, BatchFromBeforeAResetIsDropped) {
  test::UniverseGuard guard;
  SimFixture f;
  f.frame();
  const std::vector<StreamRequest> old_request = f.sent();
  ASSERT_EQ(old_request.size(), 1u);
  f.sim.settings.universe_seed = 42;  // resets the set and asks again at once
  f.frame();
  const std::vector<StreamRequest> new_request = f.sent();
  ASSERT_EQ(new_request.size(), 1u);
  EXPECT_EQ(new_request[0].seed, 42u);
  EXPECT_NE(new_request[0].generation, old_request[0].generation);

  // The streamer answers the old request late: the stars of the old universe never show.
  StarBatch stale;
  stale.radius = 150.0;
  stale.generation = old_request[0].generation;
  stale.stars = {star_at({0.0, 65.0, 26001.0})};
  f.batches.send(std::move(stale));
  f.sim.stars_changed = false;
  f.frame();
  EXPECT_TRUE(f.sim.resolved_stars->empty());
  EXPECT_FALSE(f.sim.stars_changed);
  EXPECT_TRUE(f.sim.request_in_flight) << "the new request is still awaited";

  StarBatch fresh;
  fresh.radius = 150.0;
  fresh.generation = new_request[0].generation;
  fresh.stars = {star_at({0.0, 65.0, 26002.0})};
  f.batches.send(std::move(fresh));
  f.frame();
  EXPECT_EQ(f.sim.resolved_stars->size(), 1u);
}

TEST(StarSet, NearestStarTiesAndRescans) {
  SimFixture f;
  place_camera(f.sim, {0.0, 65.0, 26000.0});
  f.sim.system.reset();
  f.frame();
  // Two stars at exactly the same distance: the earlier one is the nearest.
  f.answer({star_at({0.0, 65.0, 26003.0}, 1), star_at({0.0, 65.0, 25997.0}, 2), star_at({0.0, 65.0, 26010.0}, 3)});
  f.frame();
  ASSERT_TRUE(f.sim.nearest_star);
  EXPECT_EQ(f.sim.nearest_star->index, 0u);
  EXPECT_NEAR(f.sim.nearest_star->distance_ly, 3.0, 1e-9);
  // Between rescans (every 8th frame) the stored distance is not refreshed.
  while (f.sim.frame_counter % 8 != 6) f.frame();
  place_camera(f.sim, {0.0, 65.0, 26009.0});
  f.frame();
  EXPECT_EQ(f.sim.nearest_star->index, 0u);
  f.frame();  // frame 8k: rescanned
  EXPECT_EQ(f.sim.nearest_star->index, 2u);
  EXPECT_NEAR(f.sim.nearest_star->distance_ly, 1.0, 1e-9);
}

TEST(StarSet, TheBodiesOfASystemEnteredAreCountedInWords) {
  struct Case {
    size_t bodies;
    const char* text;
  };
  for (const Case c : {Case{0, "no planets"}, Case{1, "1 planet"}, Case{2, "2 planets and moons"},
                       Case{11, "11 planets and moons"}})
    EXPECT_EQ(body_count_text(c.bodies), c.text) << c.bodies;
}

TEST(StarSet, EnteringAndLeavingSystems) {
  test::UniverseGuard guard;
  SimFixture f;
  const Vec3d star_ly = {100.0, 65.0, 26000.0};
  place_camera(f.sim, vadd(star_ly, {0.0, 0.0, 0.6}));
  f.frame();
  // Leaving the Sun's system empties the body selection and shows the name.
  EXPECT_FALSE(f.sim.system);
  EXPECT_FALSE(f.sim.selection);
  EXPECT_EQ(f.sim.status.text, "Left the Sun system");
  const StarRecord star = star_at(star_ly, 9);
  f.answer({star});
  f.sim.selection = StarTarget{star.id};
  f.frame();
  EXPECT_FALSE(f.sim.system) << "0.6 ly is outside the entering distance";

  place_camera(f.sim, vadd(star_ly, {0.0, 0.0, 0.49}));
  to_rescan(f);
  ASSERT_TRUE(f.sim.system);
  EXPECT_EQ(f.sim.system->host, star.id);
  const size_t n = f.sim.system->bodies.size() - 1;
  EXPECT_EQ(f.sim.status.text, fmt::format("Entered the {} system - {}", f.sim.system->name, body_count_text(n)));
  ASSERT_GE(n, 1u);
  f.sim.selection = BodyTarget{star.id, 1};

  place_camera(f.sim, vadd(star_ly, {0.0, 0.0, 0.79}));
  to_rescan(f);
  EXPECT_TRUE(f.sim.system) << "the band between 0.5 and 0.8 ly keeps the system";
  // The autopilot flying to one of its bodies keeps it too.
  place_camera(f.sim, vadd(star_ly, {0.0, 0.0, 0.81}));
  go_to_target(f.sim, BodyTarget{star.id, 1});
  to_rescan(f);
  ASSERT_TRUE(f.sim.autopilot.target);
  EXPECT_GT(vlength(position_delta(f.sim.camera, f.sim.system->origin)) / LIGHT_YEAR_M, 0.8);
  EXPECT_TRUE(f.sim.system);
  f.sim.autopilot.target.reset();
  f.frame();
  EXPECT_FALSE(f.sim.system);
  EXPECT_EQ(f.sim.status.text, fmt::format("Left the {} system", object_display_name(star)));
  EXPECT_FALSE(f.sim.selection) << "a selected body of a left system is dropped";

  // A selected star stays.
  f.sim.selection = StarTarget{star.id};
  place_camera(f.sim, vadd(star_ly, {0.0, 0.0, 0.3}));
  to_rescan(f);
  ASSERT_TRUE(f.sim.system);
  place_camera(f.sim, vadd(star_ly, {0.0, 0.0, 2.0}));
  to_rescan(f);
  EXPECT_FALSE(f.sim.system);
  EXPECT_EQ(f.sim.selection, (Target{StarTarget{star.id}}));
}

// Flying away at speed: the nearest-star distance kept between rescans is
// several frames old by the time the camera crosses 0.8 ly, and must not
// make the system just left look close enough to enter again. The nearest
// star is rescanned every 8th frame, so the departure is flown from each of
// the eight phases of that cycle.
TEST(StarSet, LeavingAtSpeedLeavesOnceAndEntersNothing) {
  test::UniverseGuard guard;
  for (int phase = 0; phase < 8; ++phase) {
    SCOPED_TRACE(fmt::format("J pressed {} frames after the set arrived", phase));
    SimFixture f;
    f.frame();
    f.answer({test::the_sun(), star_at(vadd(SUN_POSITION_LY, {0.0, 0.0, 60.0}), 3)});
    for (int i = 0; i <= phase; ++i) f.frame();
    ASSERT_TRUE(f.sim.system);
    ASSERT_EQ(f.sim.system->name, "Sun");
    handle_command_key(f.sim, Command::RandomStar, false, {});
    ASSERT_TRUE(f.sim.autopilot.target) << "the only star in reach is picked";

    int left = 0, entered = 0, frames = 0;
    // Frame by frame until the camera is well clear of the band around 0.8 ly.
    while (frames < 60 * 60 && vlength(vsub(camera_position_ly(f.sim), SUN_POSITION_LY)) < 2.0) {
      f.frame();
      ++frames;
      // A message shown during this frame still has its full time.
      if (!f.sim.status.text || f.sim.status.seconds_left != STATUS_SECONDS_DEFAULT) continue;
      if (*f.sim.status.text == "Left the Sun system") ++left;
      if (f.sim.status.text->starts_with("Entered")) ++entered;
    }
    EXPECT_FALSE(f.sim.system) << "still in a system after " << frames << " frames";
    EXPECT_EQ(left, 1);
    EXPECT_EQ(entered, 0);
  }
}

// A built-in star by its table name, as the streamer places it.
StarRecord builtin_star(std::string_view name) {
  const uint16_t row = test::builtin_row(name);
  return place_star(BUILTIN_STARS[row], row);
}

// The Sun and the three stars of Alpha Centauri, as the streamer sends them.
void answer_alpha_centauri(SimFixture& f) {
  f.frame();
  f.answer({test::the_sun(), builtin_star("Proxima Centauri"), builtin_star("Alpha Centauri A"),
            builtin_star("Alpha Centauri B")});
  f.frame();
}

// Notes each "Entered the ..." message shown this frame (it still has its
// full time), the same text shown again too.
void note_entered(const Sim& sim, std::vector<std::string>& entered) {
  if (sim.status.text && sim.status.text->starts_with("Entered the ") &&
      sim.status.seconds_left == STATUS_SECONDS_DEFAULT)
    entered.push_back(*sim.status.text);
}

// Flying from the Sun to Alpha Centauri A passes within entering distance of
// Proxima Centauri before Alpha Centauri A is that close, and Proxima stays
// the nearer for a while after. The trip enters only its destination's
// system, once that is within 0.5 ly, and keeps it; after the arrival the
// system and the location the HUD names are Alpha Centauri A's. The same
// path flown without the autopilot enters Proxima's system first.
TEST(StarSet, ATripToAStarEntersOnlyThatStarsSystem) {
  test::UniverseGuard guard;
  const StarRecord alpha_a = builtin_star("Alpha Centauri A");
  SimFixture f;
  answer_alpha_centauri(f);
  go_to_target(f.sim, StarTarget{alpha_a.id});
  ASSERT_TRUE(f.sim.autopilot.target);
  std::vector<CellPos> path;
  std::vector<std::string> entered;
  for (int i = 0; i < 400 && f.sim.autopilot.target; ++i) {
    f.frame({}, 0.1);
    path.push_back(f.sim.camera);
    note_entered(f.sim, entered);
  }
  ASSERT_FALSE(f.sim.autopilot.target) << "arrived";
  to_rescan(f);
  ASSERT_EQ(entered.size(), 1u) << ::testing::PrintToString(entered);
  EXPECT_TRUE(entered[0].starts_with("Entered the Alpha Centauri A system")) << entered[0];
  ASSERT_TRUE(f.sim.system);
  EXPECT_EQ(f.sim.system->host, alpha_a.id);
  EXPECT_TRUE(location_name(f.sim).starts_with("Alpha Centauri A system - ")) << location_name(f.sim);

  SimFixture by_hand;
  answer_alpha_centauri(by_hand);
  std::vector<std::string> passed;
  for (const CellPos& at : path) {
    place_camera(by_hand.sim, cell_pos_to_light_years(at));
    by_hand.frame({}, 0.1);
    note_entered(by_hand.sim, passed);
  }
  ASSERT_FALSE(passed.empty());
  EXPECT_TRUE(passed[0].starts_with("Entered the Proxima Centauri system")) << passed[0];
}

// A trip asks for the stars of the place where it ends, once, at its start,
// and flies there without asking again; a trip given up half-way asks for
// the camera's place.
TEST(StarSet, ATripAsksForTheStarsOfThePlaceWhereItEnds) {
  test::UniverseGuard guard;
  const StarRecord deneb = builtin_star("Deneb");
  SimFixture f;
  f.frame();
  f.answer({test::the_sun(), deneb}, 200.0);
  f.frame();
  ASSERT_TRUE(f.sent().empty());

  go_to_target(f.sim, StarTarget{deneb.id});
  f.frame({}, 0.1);
  std::vector<StreamRequest> asked = f.sent();
  ASSERT_EQ(asked.size(), 1u);
  // The trip stops a few of Deneb's radii (about 1e-5 ly each) short of it,
  // while the camera is still some 2,600 ly away.
  EXPECT_LT(vlength(vsub(asked[0].camera, deneb.position)), 1e-3);
  EXPECT_GT(vlength(vsub(asked[0].camera, camera_position_ly(f.sim))), 2000.0);
  f.answer(asked[0], {deneb}, 200.0);
  int frames = 0;
  for (; frames < 400 && f.sim.autopilot.target; ++frames) {
    f.frame({}, 0.1);
    EXPECT_TRUE(f.sent().empty()) << "asked again " << frames << " frames into the trip";
  }
  ASSERT_FALSE(f.sim.autopilot.target) << "arrived";
  EXPECT_GT(frames, 20);

  go_to_target(f.sim, StarTarget{test::the_sun().id});
  f.frame({}, 0.1);
  asked = f.sent();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_LT(vlength(vsub(asked[0].camera, SUN_POSITION_LY)), 1e-3);
  f.answer(asked[0], {test::the_sun(), deneb}, 200.0);
  for (int i = 0; i < 20; ++i) f.frame({}, 0.1);
  EXPECT_TRUE(f.sent().empty());
  f.sim.autopilot.target.reset();  // as a thrust key gives a trip up
  f.frame({}, 0.1);
  asked = f.sent();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_GT(vlength(vsub(asked[0].camera, SUN_POSITION_LY)), 100.0);
  EXPECT_LT(vlength(vsub(asked[0].camera, camera_position_ly(f.sim))), 1e-6);
}

// A second record of the host star, a few thousand kilometres off its centre
// (the same star from another list), does not take the system over, though
// it is nearer; the Sun's system stays active at Earth.
TEST(StarSet, TheHostListedTwiceKeepsItsSystem) {
  test::UniverseGuard guard;
  SimFixture f;
  f.frame();
  const Vec3d sun = cell_pos_to_light_years(f.sim.system->origin);
  const Vec3d toward_camera = vsub(cell_pos_to_light_years(f.sim.camera), sun);
  const Vec3d step = vscale(toward_camera, 1e-9 / vlength(toward_camera));  // 9460 km, inside the Sun
  f.answer({star_at(vadd(sun, step), 5), test::the_sun()});
  to_rescan(f);
  ASSERT_TRUE(f.sim.nearest_star);
  EXPECT_EQ(f.sim.nearest_star->index, 0u);
  ASSERT_TRUE(f.sim.system);
  EXPECT_EQ(f.sim.system->name, "Sun");
}

TEST(StarSet, LookupStar) {
  test::UniverseGuard guard;
  STAR_CATALOGUE.store(nullptr);
  SimFixture f;
  // A built-in star outside the set is placed from its table row.
  const std::optional<StarRecord> sirius = lookup_star(f.sim, ObjectId::builtin(1));
  ASSERT_TRUE(sirius);
  EXPECT_EQ(sirius->id, ObjectId::builtin(1));
  EXPECT_EQ(sirius->position, place_star(BUILTIN_STARS[1], 1).position);
  // In the set, the resolved record wins.
  StarRecord moved = *sirius;
  moved.position = {1.0, 2.0, 3.0};
  f.frame();
  f.answer({star_at({0, 0, 0}, 4), moved});
  f.frame();
  EXPECT_EQ(lookup_star(f.sim, ObjectId::builtin(1))->position, moved.position);
  EXPECT_FALSE(lookup_star(f.sim, ObjectId::builtin(60)));
  EXPECT_FALSE(lookup_star(f.sim, ObjectId::catalogue(0))) << "no catalogue loaded";
  EXPECT_FALSE(lookup_star(f.sim, ObjectId::procedural(ObjectKind::Procedural, 5, {9, 9, 9})));
  EXPECT_TRUE(lookup_star(f.sim, star_at({0, 0, 0}, 4).id));

  // A catalogue star outside the set, with its mass and radius as the
  // exoplanet catalogue measured them when it hosts planets there.
  auto catalogue = std::make_shared<StarCatalogue>();
  catalogue->positions = {{3.0f, 4.0f, 5.0f}};
  catalogue->luminosities = {0.01f};
  catalogue->temperatures = {3100};
  catalogue->abs_magnitudes = {14200};
  catalogue->classes = {0};
  catalogue->flags = {0};
  catalogue->tycho_ids = {{0, 0, 0}};
  STAR_CATALOGUE.store(catalogue);
  EXOPLANET_CATALOGUE.store(nullptr);
  const std::optional<StarRecord> modelled = lookup_star(f.sim, ObjectId::catalogue(0));
  ASSERT_TRUE(modelled);
  EXPECT_EQ(modelled->mass, star_physics(*catalogue, 0).mass);
  EXPECT_EQ(modelled->radius, star_physics(*catalogue, 0).radius);
  EXPECT_NE(modelled->radius, 0.24);
  auto hosts = std::make_shared<ExoplanetCatalogue>();
  hosts->systems[0].mass = 0.21;
  hosts->systems[0].radius = 0.24;
  EXOPLANET_CATALOGUE.store(hosts);
  const std::optional<StarRecord> host = lookup_star(f.sim, ObjectId::catalogue(0));
  ASSERT_TRUE(host);
  EXPECT_EQ(host->mass, 0.21);
  EXPECT_EQ(host->radius, 0.24);
}

// The real streamer answers the first frame's request around the Sun.
TEST(StarSet, RealStreamerFillsTheSetAroundTheSun) {
  test::UniverseGuard guard;
  STAR_CATALOGUE.store(nullptr);
  Settings settings = SimFixture::quiet_settings();
  settings.star_count = 20000.0;
  StarStreamerEnds ends = start_star_streamer(std::make_shared<const LuminousClassStats>(build_luminous_class_stats()));
  SimStart start;
  start.settings = settings;
  start.star_requests = std::move(ends.requests);
  start.star_batches = std::move(ends.batches);
  start.time = test::START_TIME;
  Sim sim = build_initial_sim(std::move(start));
  for (int i = 0; i < 6000 && sim.resolved_stars->empty(); ++i) {
    update_frame(sim, 0.01, {}, 640, 360, 1.0f, {});
    if (sim.resolved_stars->empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(sim.resolved_stars->empty()) << "no batch within 30 s";
  EXPECT_FALSE(sim.request_in_flight);
  EXPECT_EQ(sim.star_instances->size(), sim.resolved_stars->size());
  ASSERT_TRUE(sim.nearest_star);
  EXPECT_EQ((*sim.resolved_stars)[sim.nearest_star->index].id, ObjectId::builtin(0)) << "the Sun is nearest";
  EXPECT_TRUE(sim.system) << "the Sun's system stays active";
  EXPECT_GE(sim.globals.cam_stars[3], 0.0f);
}

}  // namespace
}  // namespace orvessa
