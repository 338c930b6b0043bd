/*
 * Builds a Sim from a SimStart and checks the state before any frame has run: where the camera
 * stands and looks, the clock, the status line and the random seed. Most tests fill a SimStart by
 * hand and move it into build_initial_sim, while the first takes the one that SimFixture has
 * ready. start_view and initial_random_state are also called directly, with inputs whose answers
 * can be worked out by hand. Settings come from SimFixture::quiet_settings, so each test changes
 * only the fields it is about.
 */
#include "sim/initial_state.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/splitmix.h"
#include "platform/process.h"
#include "settings/settings_store.h"
#include "sim/camera_queries.h"
#include "sim/targets.h"
#include "sim_fixture.h"
#include "support/system_faults.h"

namespace orvessa {
namespace {

using test::SimFixture;

TEST(InitialState, StartsNearEarthLookingAtIt) {
  SimFixture f;
  const Sim& sim = f.sim;
  ASSERT_TRUE(sim.system);
  EXPECT_EQ(sim.system->host, ObjectId::builtin(0));
  EXPECT_EQ(sim.system->name, "Sun");
  const size_t earth = *find_earth(sim.system->bodies);
  const Target earth_target = BodyTarget{ObjectId::builtin(0), earth};
  EXPECT_EQ(sim.selection, earth_target);
  EXPECT_EQ(sim.follow_target, earth_target);
  EXPECT_FALSE(sim.follow_anchor);

  // 3.4 Earth radii from Earth's centre, on the sunlit side, looking at it.
  const TargetPosition e = *target_position(sim, earth_target);
  // Points from the camera to Earth, in metres, so dividing its length by the radius gives the
  // distance in Earth radii.
  const Vec3d to_earth = position_delta(e.position, sim.camera);
  EXPECT_NEAR(vlength(to_earth) / e.radius_m, 3.4, 1e-9);
  // The camera looks along its own -z axis; turning that axis by the orientation gives the view
  // direction.
  const Vec3d forward = quat_rotate(sim.orientation, {0.0, 0.0, -1.0});
  EXPECT_NEAR(vdot(forward, vscale(to_earth, 1.0 / vlength(to_earth))), 1.0, 1e-12);
  // Body positions are measured from the Sun, so the negated position of Earth points to the Sun.
  // The dot product with the direction from Earth to the camera is positive only over the day
  // side.
  const Vec3d sun_dir = vnormalise_or_zero(vscale(sim.system->positions[earth], -1.0));
  EXPECT_GT(vdot(vscale(to_earth, -1.0), sun_dir), 0.0);

  // Sim time counts seconds from noon on 1 January 2000, which is 946728000 in Unix time.
  EXPECT_DOUBLE_EQ(sim.time, test::START_UNIX_TIME - 946728000.0);
  EXPECT_EQ(sim.status.text, std::string(WELCOME_TEXT));
  EXPECT_EQ(sim.status.seconds_left, 7.0);
  EXPECT_NEAR(sim.fov, 60.0 * 3.141592653589793 / 180.0, 1e-15);
  EXPECT_TRUE(sim.sky_restart);
  EXPECT_TRUE(sim.resolved_stars && sim.resolved_stars->empty());
  EXPECT_EQ(sim.updater.status, "Not checked yet.");
  EXPECT_FALSE(sim.updater.busy);
  EXPECT_EQ(sim.ui_draw.instances.capacity(), UI_DRAW_RESERVE);
  EXPECT_EQ(sim.tour.phase, TourPhase::None);
  EXPECT_EQ(sim.spectroscopy.reference.provenance, "Unknown composition");
}

TEST(InitialState, StartViewPlacesTheCameraOnTheDaySide) {
  // Earth at 1 AU on +x: the view direction from the published example.
  const StartView v = start_view({1.496e11, 0.0, 0.0}, 6371000.0);
  // The offset is measured from the system's origin, not from the planet. Taking Earth's position
  // away and dividing by 3.4 radii leaves a unit vector; its x of -0.798 lies about 37 degrees off
  // the direction to the Sun.
  const Vec3d d = vscale(vsub(v.offset, {1.496e11, 0.0, 0.0}), 1.0 / (3.4 * 6371000.0));
  EXPECT_NEAR(d[0], -0.79801, 5e-6);
  EXPECT_NEAR(d[1], 0.24938, 5e-6);
  EXPECT_NEAR(d[2], -0.54863, 5e-6);

  // A planet at the origin (no Earth: body 0): straight above, looking down.
  const StartView up = start_view({0.0, 0.0, 0.0}, 2.0);
  // At the origin there is no direction to the Sun, so the camera goes up the y axis: 3.4 x 2 =
  // 6.8.
  EXPECT_NEAR(up.offset[1], 6.8, 1e-12);
  const Vec3d forward = quat_rotate(up.orientation, {0.0, 0.0, -1.0});
  EXPECT_NEAR(forward[1], -1.0, 1e-12);
}

TEST(InitialState, BookmarkTimeAndLoadWarning) {
  Settings settings = SimFixture::quiet_settings();
  settings.start_at_now = false;
  settings.load_failed = true;
  auto [tx, rx] = make_channel<StreamRequest>();
  SimStart start;
  start.settings = settings;
  start.star_requests = std::move(tx);
  start.time = test::START_TIME;
  for (double t : {1.0e8, 2.0e8, 3.0e8}) start.bookmarks.push_back(Bookmark{"b", {}, {0, 0, 0, 1}, t});
  const Sim with_bookmarks = build_initial_sim(std::move(start));
  // With start_at_now off, the time is that of the last bookmark in the list, not start.time.
  EXPECT_EQ(with_bookmarks.time, 3.0e8);
  // The camera still starts where Earth is now.
  SimFixture now;
  EXPECT_EQ(with_bookmarks.camera, now.sim.camera);
  EXPECT_EQ(with_bookmarks.status.text, std::string(SETTINGS_LOAD_FAILED_TEXT));
  EXPECT_EQ(with_bookmarks.status.seconds_left, 20.0);
}

// Settings that cannot be saved in this run are said at the start, after
// the welcome has had its time; a failed load's own warning says it already.
TEST(InitialState, SettingsThatCannotBeSavedAreSaidBesideTheWelcome) {
  // Both runs get the same unwritable path, so only load_failed can make their messages differ.
  const auto started = [](bool load_failed) {
    SimStart start;
    start.settings = SimFixture::quiet_settings();
    start.settings.load_failed = load_failed;
    start.time = test::START_TIME;
    start.settings_unwritable = "/home/u/.config: Read-only file system";
    return build_initial_sim(std::move(start));
  };
  const std::string warning =
      "Settings cannot be saved (/home/u/.config: Read-only file system) - changes and bookmarks last only until "
      "Orvessa closes.";
  Sim sim = started(false);
  EXPECT_EQ(sim.status.text, std::string(WELCOME_TEXT));
  ASSERT_EQ(sim.status.announcements.size(), 1u);
  EXPECT_EQ(sim.status.announcements[0].text, warning);
  // The ticks add up to 6.9, 19.9 and 20.1 s: just inside the welcome's 7 s, just inside the
  // warning's 20 s, and just past it. Both times run from the start, side by side.
  sim.status.tick(6.9);
  EXPECT_EQ(sim.status.text, std::string(WELCOME_TEXT)) << "the welcome keeps its 7 s";
  sim.status.tick(13.0);
  EXPECT_FALSE(sim.status.text);
  ASSERT_EQ(sim.status.announcements.size(), 1u) << "shown for 20 s";
  sim.status.tick(0.2);
  EXPECT_TRUE(sim.status.announcements.empty());

  Sim refused = started(true);
  EXPECT_EQ(refused.status.text, std::string(SETTINGS_LOAD_FAILED_TEXT));
  EXPECT_TRUE(refused.status.announcements.empty()) << "one warning about saving is enough";
}

TEST(InitialState, ClockBefore1970StartsAtJ2000) {
  SimStart start;
  start.settings = SimFixture::quiet_settings();
  {
    // Read the way the start-up reads it, from a clock set to 1969.
    test::WallClockAt before_1970({-5, 250000000});
    start.time = platform::j2000_time_now();
  }
  const Sim sim = build_initial_sim(std::move(start));
  EXPECT_EQ(sim.time, 0.0);
  EXPECT_EQ(sim.random_state, splitmix_object_state(0));
  // Whole seconds, saturating.
  EXPECT_EQ(initial_random_state(12.9), splitmix_object_state(12));
  // 12.9 is cut to 12, and 1e30 is beyond the 64-bit range, about 1.8e19, so it has to be clamped
  // first: a plain cast of such a double is undefined.
  EXPECT_EQ(initial_random_state(1e30), splitmix_object_state(~uint64_t{0}));
}

}  // namespace
}  // namespace orvessa
