/*
 * Checks trips of the autopilot by starting them on a simulation and stepping it frame by frame. A
 * go-to either plans a trip, whose arrival distance and duration can be read at once, or leaves a
 * status text saying why it cannot. Frames then move the camera until the trip clears its target,
 * and the tests compare where the camera ends up, which way it looks and what it follows with
 * values worked out by hand. Tests that swap a global catalogue put an object on the stack first
 * that restores it, so later tests see the usual one.
 */
#include "sim/autopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "astro/object_identity.h"
#include "data/dso.h"
#include "sim/commands.h"
#include "sim/targets.h"
#include "sim_fixture.h"
#include "../astro/universe_guard.h"

namespace orvessa {
namespace {

using test::builtin_row;
using test::SimFixture;

constexpr double DT = 0.1;  // the longest frame the redraw driver hands over
const ObjectId SUN = ObjectId::builtin(0);

// The index holds for the system active at the time of the call. An unknown name records a failure
// and yields 0, the root body, so the test runs on; an ASSERT would not compile here, since it
// needs a function returning void.
uint64_t body_index(const Sim& sim, std::string_view name) {
  for (size_t i = 0; i < sim.system->bodies.size(); ++i)
    if (sim.system->bodies[i].name == name) return i;
  ADD_FAILURE() << "no body " << name;
  return 0;
}

// The camera looks along its own -z axis, so backward is +z.
Vec3d forward_axis(const Sim& sim) { return quat_rotate(sim.orientation, {0.0, 0.0, -1.0}); }

// Flies frame by frame until the trip ends; the seconds it took.
double fly_until_arrival(SimFixture& f, double dt = DT) {
  double flown = 0.0;
  // The trip clears its target on arrival. The cap of 100 s lies far above the 14 s of the longest
  // trip at normal speed, so a trip that never ends fails the checks after it instead of hanging
  // the run.
  while (f.sim.autopilot.target && flown < 100.0) {
    f.frame({}, dt);
    // Counts the dt handed over, so the sum is the trip's time only while frame_seconds agrees
    // with it.
    flown += dt;
  }
  return flown;
}

// A deep-sky catalogue with one galaxy, restored when dropped.
struct OneGalaxy {
  // Initialised before the constructor body runs, so it holds the catalogue from before the store
  // below.
  std::shared_ptr<const DsoCatalogue> saved = DSO_CATALOGUE.get();
  OneGalaxy() {
    auto catalogue = std::make_shared<DsoCatalogue>();
    DsoObject galaxy;
    galaxy.names = {"Andromeda Galaxy", "M31"};
    galaxy.position = vadd(SUN_POSITION_LY, {-1.2e6, -0.9e6, -1.9e6});
    galaxy.radius = 1.1e5;
    galaxy.magnitude = 3.4;
    catalogue->objects = {galaxy};
    DSO_CATALOGUE.store(catalogue);
  }
  ~OneGalaxy() { DSO_CATALOGUE.store(saved); }
};

TEST(Autopilot, FliesToEveryKindOfTargetAndArrivesAtItsDistance) {
  const OneGalaxy galaxy;
  // The two targets differ for the Sun alone: asked for as body 0 of its system, it is flown to as
  // a star. It therefore gets a star's 6 radii and is not followed on arrival.
  struct Case {
    std::string name;
    std::function<Target(const Sim&)> target;  // what the go-to asks for
    std::function<Target(const Sim&)> flown;   // what the trip flies to
    double expected_arrival_radii;             // arrival distance / target radius
  };
  const auto body = [](std::string name) {
    // The name is captured by value because the parameter is gone once the outer lambda returns.
    // The lookup waits until a case runs, as the index comes from that case's own simulation.
    return [name](const Sim& s) -> Target { return BodyTarget{SUN, body_index(s, name)}; };
  };
  const auto star = [](std::string name) {
    return [name](const Sim&) -> Target { return StarTarget{ObjectId::builtin(builtin_row(name))}; };
  };
  // With a 60 degree view on 1280 x 720 the half angle is 30 degrees: a
  // target fills the view at 1.15 / sin 30 = 2.3 radii, nearer than any multiple.
  const std::vector<Case> cases = {
      {"Mars", body("Mars"), body("Mars"), 3.2},
      {"Moon", body("Moon"), body("Moon"), 3.2},
      {"Sun", [](const Sim&) -> Target { return BodyTarget{SUN, 0}; }, star("Sun"), 6.0},
      {"Sirius A", star("Sirius A"), star("Sirius A"), 6.0},
      {"Sagittarius A*", star("Sagittarius A*"), star("Sagittarius A*"), 32.0},
      {"Andromeda Galaxy", [](const Sim&) -> Target { return DeepSkyTarget{0}; },
       [](const Sim&) -> Target { return DeepSkyTarget{0}; }, 2.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimFixture f;
    f.frame();
    go_to_target(f.sim, c.target(f.sim));
    const Target flown = c.flown(f.sim);
    ASSERT_EQ(f.sim.autopilot.target, flown);
    EXPECT_EQ(f.sim.selection, flown);
    EXPECT_FALSE(f.sim.follow_target);
    EXPECT_EQ(*f.sim.status.text, "Autopilot: flying to " + c.name);
    const std::optional<TargetPosition> where = target_position(f.sim, flown);
    ASSERT_TRUE(where);
    // Measured before any frame runs, so start is the distance the trip was planned from.
    const double start = vlength(position_delta(f.sim.camera, where->position));
    const double arrival = c.expected_arrival_radii * where->radius_m;
    EXPECT_NEAR(f.sim.autopilot.arrival_distance / arrival, 1.0, 1e-12);
    // Each factor of ten in distance adds 0.9 s: a start at 1000 arrival distances gives 0.9 x 3 +
    // 1.5 = 4.2 s. The inner max keeps the logarithm at 0 or above for a start inside the arrival
    // distance. Ratios up to about 3.6 end at the floor of 2 s.
    const double duration = std::clamp(std::log10(std::max(start / arrival, 1.0)) * 0.9 + 1.5, 2.0, 14.0);
    EXPECT_NEAR(f.sim.autopilot.duration, duration, 1e-9);
    EXPECT_GE(f.sim.autopilot.duration, 2.0);
    EXPECT_LE(f.sim.autopilot.duration, 14.0);

    const double flown_s = fly_until_arrival(f);
    // Trips end on whole frames: one of 4.23 s takes 43 frames, 4.3 s, hence the tolerance of one
    // frame.
    EXPECT_NEAR(flown_s, duration, DT + 1e-9) << "the trip ends on the first frame past its duration";
    // Asked for again because a body can move along its orbit during the trip; the position from
    // the start would be out of date.
    const std::optional<TargetPosition> now = target_position(f.sim, flown);
    ASSERT_TRUE(now);
    const Vec3d to_target = position_delta(now->position, f.sim.camera);
    EXPECT_NEAR(vlength(to_target) / arrival, 1.0, 1e-6);
    EXPECT_NEAR(vdot(vnormalise_or_zero(to_target), forward_axis(f.sim)), 1.0, 1e-9) << "looks at it";
    EXPECT_EQ(f.sim.velocity, Vec3d{});
    if (std::holds_alternative<BodyTarget>(flown)) {
      EXPECT_EQ(f.sim.follow_target, flown) << "a body is followed on arrival";
      ASSERT_TRUE(f.sim.follow_anchor);
      // Following keeps the camera at the arrival distance while the body moves on.
      f.sim.time_rate = 1e5;
      // Ten frames are only 1 s of flight, so the rate is raised to carry the body well past the 1
      // km asked for below. Without that check a body standing still would pass the distance check
      // too.
      for (int i = 0; i < 10; ++i) f.frame({}, DT);
      const TargetPosition later = *target_position(f.sim, flown);
      EXPECT_GT(vlength(position_delta(later.position, now->position)), 1e3);
      EXPECT_NEAR(vlength(position_delta(later.position, f.sim.camera)) / arrival, 1.0, 1e-3);
    } else {
      EXPECT_FALSE(f.sim.follow_target);
    }
  }
}

TEST(Autopilot, SaturnStopsOutsideItsRings) {
  SimFixture f;
  const uint64_t saturn = body_index(f.sim, "Saturn");
  const BodyRecord& body = f.sim.system->bodies[saturn];
  ASSERT_TRUE(body.appearance.ring);
  const double ring = body.appearance.ring->outer_radius_m;
  go_to_target(f.sim, BodyTarget{SUN, saturn});
  // The half view angle is 30 degrees, so the last term is 1.15 / 0.5 = 2.3 ring radii and always
  // beats the 2.2. It also beats 3.2 body radii once the ring reaches past 1.39 body radii, which
  // the final check confirms for Saturn.
  const double expected = std::max({3.2 * body.radius_m, 2.2 * ring, 1.15 * ring / std::sin(std::numbers::pi / 6)});
  EXPECT_NEAR(f.sim.autopilot.arrival_distance / expected, 1.0, 1e-12);
  EXPECT_GT(expected, 3.2 * body.radius_m);
}

TEST(Autopilot, TripDurations) {
  struct Case {
    const char* name;
    double radius;     // the body's; arrival is 3.2 radii
    double distance;   // the camera from the body's centre
    double speed;      // the setting autopilot_speed
    double expected;   // seconds
  };
  // The speed divides the duration after the clamp, so the results may leave the range of 2 to 14
  // s: 2 / 4 = 0.5 and 14 / 0.25 = 56. In the first case the camera starts inside the arrival
  // distance, 3.2 x 3125 = 10,000 m. From 1e22 m the formula gives about 15.4 s, cut to 14.
  for (const Case c : {
           Case{"one metre to a 10 km arrival: the shortest trip", 3125.0, 1.0, 1.0, 2.0},
           Case{"at autopilot speed 4", 3125.0, 1.0, 4.0, 0.5},
           Case{"from 1e22 m: the longest trip", 1e6, 1e22, 1.0, 14.0},
           Case{"from 1e22 m at speed 0.25", 1e6, 1e22, 0.25, 56.0},
           Case{"a thousand arrival distances", 1e6, 3.2e9, 1.0, 0.9 * 3.0 + 1.5},
       }) {
    SCOPED_TRACE(c.name);
    test::OneBody f(c.radius);
    // Set before the go-to, since the duration is checked without a frame in between.
    f.sim.settings.autopilot_speed = c.speed;
    f.put_camera({0.0, 0.0, c.distance});
    go_to_target(f.sim, BodyTarget{f.host, 1});
    EXPECT_NEAR(f.sim.autopilot.arrival_distance, 3.2 * c.radius, 1e-9 * c.radius);
    EXPECT_NEAR(f.sim.autopilot.duration, c.expected, 1e-9);
  }
}

// With the camera at the rock's centre there is no direction from target to camera, so the trip
// takes the camera's backward axis. The turn of 0.7 makes that axis differ from the world's z
// axis, which a fixed fallback would give.
TEST(Autopilot, StartingOnTheTargetFliesOutBackwardsWithTheTargetAhead) {
  test::OneBody f(1000.0);
  f.sim.paused = true;
  f.sim.orientation = axis_rotation(1, 0.7);
  f.put_camera({});
  const Vec3d backward = quat_rotate(f.sim.orientation, {0.0, 0.0, 1.0});
  go_to_target(f.sim, BodyTarget{f.host, 1});
  EXPECT_EQ(f.sim.autopilot.direction, backward);
  fly_until_arrival(f);
  const Vec3d to_rock = position_delta(f.rock_position(), f.sim.camera);
  EXPECT_NEAR(vlength(to_rock), 3200.0, 1e-3);
  EXPECT_NEAR(vdot(vnormalise_or_zero(to_rock), forward_axis(f.sim)), 1.0, 1e-12);
}

TEST(Autopilot, TheViewFinishesTurningAfterThirtyPercentOrEightTenthsOfASecond) {
  test::OneBody f(1000.0);
  f.sim.paused = true;
  f.put_camera({0.0, 0.0, -5000.0});  // the identity orientation looks away from the rock
  go_to_target(f.sim, BodyTarget{f.host, 1});
  // At 2 s thirty percent is 0.6 s, so the 0.8 s decides. The view still turning at 0.7 s shows
  // that the longer of the two counts.
  ASSERT_EQ(f.sim.autopilot.duration, 2.0);
  const auto facing = [&] {
    return vdot(vnormalise_or_zero(position_delta(f.rock_position(), f.sim.camera)), forward_axis(f.sim));
  };
  for (int i = 0; i < 7; ++i) f.frame({}, DT);
  // A cosine short of 1 by 1e-6 is an angle of about 0.0014 radians, so the view must still be off
  // by more than that.
  EXPECT_LT(facing(), 1.0 - 1e-6) << "still turning at 0.7 s";
  f.frame({}, DT);
  EXPECT_NEAR(facing(), 1.0, 1e-12) << "turned at 0.8 s";
}

// On a slow machine (frames of 1.5 s, handed over clamped to 0.1 s) a trip
// still takes its planned time: it runs on the measured frame time, so the
// countdown (duration - elapsed) is what the user waits. The speed shown is
// the camera's own: the distance flown in a frame over the frame's length,
// here the change of d(e) = exp(ln s0 + (ln a - ln s0) S(e / D)) with
// S(t) = 6 t^5 - 15 t^4 + 10 t^3, s0 = 3.2e9 m, a = 3200 m and
// D = 0.9 log10(1e6) + 1.5 = 6.9 s.
TEST(Autopilot, ATripRunsOnTheWallClockAndShowsHowFastTheCameraMoves) {
  test::OneBody f(1000.0);
  f.sim.paused = true;
  f.put_camera({0.0, 0.0, 3.2e9});
  go_to_target(f.sim, f.rock());
  ASSERT_NEAR(f.sim.autopilot.duration, 6.9, 1e-12);
  // The distance shrinks evenly in its logarithm, eased at both ends. Half way, at 3.45 s, S is
  // 0.5 and the distance is the geometric mean of the ends, 3.2e6 m.
  const auto distance = [](double e) {
    const double t = std::min(e / 6.9, 1.0);
    const double smooth = t * t * t * (10.0 - 15.0 * t + 6.0 * t * t);
    return std::exp(std::log(3.2e9) + (std::log(3200.0) - std::log(3.2e9)) * smooth);
  };
  // Four frames of 1.5 s make 6.0 s and leave 0.9 s to fly; the fifth reaches 7.5 s and passes the
  // 6.9 s. Counted by DT, five frames would be only 0.5 s.
  for (int k = 1; k <= 4; ++k) {
    f.sim.frame_seconds = 1.5;
    f.frame({}, DT);
    ASSERT_TRUE(f.sim.autopilot.target) << "frame " << k;
    EXPECT_NEAR(f.sim.autopilot.duration - f.sim.autopilot.elapsed, 6.9 - 1.5 * k, 1e-9) << "frame " << k;
    // The rock is paused and the camera flies straight at it, so the drop in distance is the path
    // flown.
    const double expected = (distance(1.5 * (k - 1)) - distance(1.5 * k)) / 1.5;
    EXPECT_NEAR(f.sim.speed, expected, 1e-6 * expected) << "frame " << k;
  }
  f.sim.frame_seconds = 1.5;
  f.frame({}, DT);
  EXPECT_FALSE(f.sim.autopilot.target) << "arrived 7.5 s after the start, not 69 frames later";
  EXPECT_NEAR(vlength(position_delta(f.rock_position(), f.sim.camera)), 3200.0, 1e-3);
  f.frame({}, DT);
  EXPECT_EQ(f.sim.speed, 0.0) << "standing still after the arrival";
}

TEST(Autopilot, FlightInputCancelsATripWithoutAMessage) {
  struct Case {
    const char* name;
    FrameInput input;
  };
  // Each case sets one field of an otherwise default input, so each kind of input has to cancel on
  // its own. The size must cover the last index used below.
  std::vector<Case> cases(6);
  cases[0] = {"thrust", {}};
  cases[0].input.forward = 1.0;
  cases[1] = {"look", {}};
  cases[1].input.look_delta = {4.0, 0.0};
  cases[2] = {"roll", {}};
  cases[2].input.roll = -1.0;
  cases[3] = {"orbit", {}};
  cases[3].input.orbit_delta = {0.0, 3.0};
  cases[4] = {"pan", {}};
  cases[4].input.pan_delta = {2.0, 2.0};
  cases[5] = {"wheel", {}};
  cases[5].input.wheel = 1.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimFixture f;
    go_to_target(f.sim, BodyTarget{SUN, body_index(f.sim, "Mars")});
    f.frame({}, DT);
    ASSERT_TRUE(f.sim.autopilot.target) << "a frame without input flies on";
    const std::optional<std::string> status = f.sim.status.text;
    f.frame(c.input, DT);
    EXPECT_FALSE(f.sim.autopilot.target);
    EXPECT_EQ(f.sim.status.text, status);
    EXPECT_FALSE(f.sim.follow_target) << "a cancelled trip follows nothing";
  }
}

TEST(Autopilot, UnreachableTargetsSayWhyAndChangeNothing) {
  // Must stand before the store, so that it saves the catalogue that the store takes away.
  const test::UniverseGuard guard;
  STAR_CATALOGUE.store(nullptr);
  struct Case {
    Target target;
    const char* status;
  };
  // The index 9999 appears twice with different messages: under Sirius A, whose system is not the
  // active one, and under the Sun, whose system is.
  for (const Case& c : {
           Case{BodyTarget{ObjectId::catalogue(5), 1}, "Host star not available - wait for the catalogue to load"},
           Case{BodyTarget{ObjectId::builtin(builtin_row("Sirius A")), 9999},
                "Planet is no longer available in this catalogue"},
           Case{DeepSkyTarget{3}, "Target not reachable"},
           Case{StarTarget{ObjectId::procedural(ObjectKind::Procedural, 4, {1, 2, 3})}, "Target not reachable"},
           Case{BodyTarget{SUN, 9999}, "Target not reachable"},
       }) {
    SimFixture f;
    // Starts a valid trip first, so that the failing go-to has a trip, a selection and a status
    // text it could disturb.
    go_to_target(f.sim, BodyTarget{SUN, body_index(f.sim, "Mars")});
    const CellPos camera = f.sim.camera;
    const std::optional<Target> trip = f.sim.autopilot.target;
    const std::optional<Target> selection = f.sim.selection;
    go_to_target(f.sim, c.target);
    EXPECT_EQ(*f.sim.status.text, c.status);
    EXPECT_EQ(f.sim.autopilot.target, trip) << "the earlier trip goes on";
    EXPECT_EQ(f.sim.selection, selection);
    EXPECT_EQ(f.sim.camera, camera);
    EXPECT_EQ(f.sim.system->host, SUN) << "the failed system is dropped";
  }
}

TEST(Autopilot, ABodyOfAnotherSystemBringsItsSystemAlong) {
  SimFixture f;
  // Near Sirius, with its system active.
  const StarRecord sirius = place_star(BUILTIN_STARS[builtin_row("Sirius A")], builtin_row("Sirius A"));
  f.sim.system = instantiate_system_at(sirius, f.sim.time);
  f.sim.camera = cell_pos_from_light_years(vadd(sirius.position, {0.0, 0.0, 0.1}));
  f.sim.selection.reset();
  f.sim.follow_target.reset();

  handle_command_key(f.sim, Command::Home, false, {});
  // Has to hold before the next line, which looks Earth up in the active system; in that of Sirius
  // the index would be wrong.
  ASSERT_EQ(f.sim.system->host, SUN);
  const Target earth = BodyTarget{SUN, body_index(f.sim, "Earth")};
  EXPECT_EQ(f.sim.autopilot.target, earth);
  EXPECT_EQ(*f.sim.status.text, "Autopilot: flying to Earth");
  // Light-years from the Sun, the system stays active while the trip heads for it.
  fly_until_arrival(f);
  EXPECT_EQ(f.sim.system->host, SUN);
  EXPECT_EQ(f.sim.follow_target, earth);
  const double radius = f.sim.system->bodies[std::get<BodyTarget>(earth).index].radius_m;
  EXPECT_NEAR(vlength(position_delta(target_position(f.sim, earth)->position, f.sim.camera)) / (3.2 * radius), 1.0,
              1e-6);
}

}  // namespace
}  // namespace orvessa
