#include "sim/flight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sim/camera_queries.h"
#include "sim/targets.h"
#include "sim_fixture.h"

namespace orvessa {
namespace {

using test::SimFixture;

constexpr double DT = 0.01;
const ObjectId HOST = ObjectId::builtin(7);
// The camera starts turned about a slanted axis, so that its own axes and the
// system's differ: a turn or a thrust taken along the system's axes shows.
const Quat START = {0.36 * std::sin(0.45), 0.48 * std::sin(0.45), 0.8 * std::sin(0.45), std::cos(0.45)};

// A body that sits at `at` metres from its root, moving at `velocity` m/s.
BodyRecord body_at(const std::string& name, double radius, const Vec3d& at, const Vec3d& velocity = {}) {
  BodyRecord b;
  b.name = name;
  b.parent = 0;
  b.radius_m = radius;
  b.motion.kind = MotionKind::Line;
  b.motion.line_origin = at;
  b.motion.line_velocity = velocity;
  return b;
}

// A star of radius 1e6 m at the origin, and one body.
struct FlightFixture : SimFixture {
  CellPos origin = cell_pos_from_light_years({0.0, 0.0, 20000.0});

  explicit FlightFixture(const BodyRecord& body = body_at("Rock", 1500.0, {1e9, 0.0, 0.0})) {
    StarSystem system;
    system.name = "Test";
    system.host = HOST;
    system.origin = origin;
    BodyRecord root;
    root.name = "Root";
    root.radius_m = 1e6;
    root.surface = SurfaceKind::Star;
    system.bodies = {root, body};
    system.positions = {{}, body.motion.line_origin};
    sim.system = system;
    sim.selection.reset();
    sim.follow_target.reset();
    sim.time = 0.0;
    sim.paused = true;
    sim.orientation = START;
    put_camera({0.0, 0.0, 1e9});
  }

  // The camera at metres from the system origin.
  void put_camera(const Vec3d& m) {
    sim.camera = origin;
    add_metres(sim.camera, m);
  }
  Vec3d camera_m() const { return position_delta(sim.camera, origin); }
  Target rock() const { return BodyTarget{HOST, 1}; }
  Vec3d forward() const { return quat_rotate(sim.orientation, {0.0, 0.0, -1.0}); }
  Vec3d up() const { return quat_rotate(sim.orientation, {0.0, 1.0, 0.0}); }
};

// The camera's axes as it starts.
const Vec3d START_RIGHT = quat_rotate(START, {1.0, 0.0, 0.0});
const Vec3d START_UP = quat_rotate(START, {0.0, 1.0, 0.0});
const Vec3d START_FORWARD = quat_rotate(START, {0.0, 0.0, -1.0});

// A vector in the starting camera's axes: right, up, forward.
Vec3d in_start_axes(const Vec3d& v) { return {vdot(v, START_RIGHT), vdot(v, START_UP), vdot(v, START_FORWARD)}; }

double angle_between(const Vec3d& a, const Vec3d& b) {
  return std::acos(std::clamp(vdot(a, b) / (vlength(a) * vlength(b)), -1.0, 1.0));
}

TEST(Flight, ThrustFollowsTheKeysAndTheSurfaceDistance) {
  struct Case {
    double forward;
    bool fast, slow;
    double factor;
  };
  for (const Case c : {Case{1, false, false, 1}, Case{2, false, false, 2}, Case{1, true, false, 8},
                       Case{1, false, true, 0.1}, Case{1, true, true, 0.8}}) {
    FlightFixture f;
    const double surface = nearest_surface_distance(f.sim);
    FrameInput in;
    in.forward = c.forward;
    in.fast = c.fast;
    in.slow = in.wheel_speed = c.slow;
    f.frame(in, DT);
    // From rest, one frame reaches the fraction a of the wanted velocity.
    const double a = 1.0 - std::exp(-DT * ((1.0 - 0.5) * 22.0 + 2.0));
    const Vec3d v = in_start_axes(f.sim.velocity);
    EXPECT_NEAR(v[2], surface * c.factor * a, 1e-6 * surface) << c.forward << c.fast << c.slow;
    EXPECT_NEAR(v[0], 0.0, 1e-9 * surface);
    EXPECT_NEAR(v[1], 0.0, 1e-9 * surface);
    const Vec3d moved = vsub(f.camera_m(), {0.0, 0.0, 1e9});
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(moved[k], f.sim.velocity[k] * DT, 1e-3);
    EXPECT_EQ(f.sim.speed, vlength(f.sim.velocity));
  }
}

TEST(Flight, PanelsTakeTheInput) {
  FrameInput in;
  in.forward = 1.0;
  in.look_delta = {40.0, 0.0};
  // The Esc menu takes everything and stops the camera at once.
  FlightFixture menu;
  menu.sim.velocity = {5.0, 0.0, 0.0};
  menu.sim.menu_open = true;
  const CellPos before = menu.sim.camera;
  menu.frame(in, DT);
  EXPECT_EQ(menu.sim.velocity, (Vec3d{0.0, 0.0, 0.0}));
  EXPECT_EQ(menu.sim.camera, before);
  EXPECT_EQ(menu.sim.orientation, START);
  // With only the pointer over a panel the keys still fly, the mouse does nothing.
  FlightFixture over;
  over.sim.pointer_over_ui = true;
  over.sim.pending_zoom = 3.0;
  over.frame(in, DT);
  EXPECT_GT(vdot(over.sim.velocity, START_FORWARD), 0.0);
  EXPECT_EQ(over.sim.orientation, START);
  EXPECT_EQ(over.sim.pending_zoom, 0.0);
}

TEST(Flight, LookAndRollTurnTheCamera) {
  const double k = 0.0022;  // rad per pixel at 60 degrees and sensitivity 1
  FlightFixture f;
  FrameInput in;
  in.look_delta = {100.0, 0.0};
  f.frame(in, DT);
  // About the camera's own up axis, toward its right.
  const Vec3d right = in_start_axes(f.forward());
  EXPECT_NEAR(right[0], std::sin(100 * k), 1e-12) << "dragging right looks right";
  EXPECT_NEAR(right[1], 0.0, 1e-12);
  EXPECT_NEAR(right[2], std::cos(100 * k), 1e-12);

  FlightFixture down;
  in.look_delta = {0.0, 50.0};
  down.frame(in, DT);
  const Vec3d lower = in_start_axes(down.forward());
  EXPECT_NEAR(lower[1], -std::sin(50 * k), 1e-12) << "dragging down looks down";
  EXPECT_NEAR(lower[0], 0.0, 1e-12);
  FlightFixture inverted;
  inverted.sim.settings.invert_y = true;
  inverted.frame(in, DT);
  EXPECT_NEAR(in_start_axes(inverted.forward())[1], std::sin(50 * k), 1e-12);

  FlightFixture roll;
  FrameInput e;
  e.roll = 1.0;  // E held for 0.1 s: 0.14 rad, the camera's top toward its right
  roll.frame(e, 0.1);
  const Vec3d up = in_start_axes(roll.up());
  EXPECT_NEAR(up[0], std::sin(0.14), 1e-12);
  EXPECT_NEAR(up[1], std::cos(0.14), 1e-12);
  const Vec3d ahead = in_start_axes(roll.forward());
  EXPECT_NEAR(ahead[0], 0.0, 1e-12);
  EXPECT_NEAR(ahead[1], 0.0, 1e-12);
}

TEST(Flight, PanMovesTheSceneWithThePointer) {
  FlightFixture f;
  f.sim.selection = f.rock();
  const Vec3d to_rock = vsub(Vec3d{1e9, 0.0, 0.0}, f.camera_m());
  FrameInput in;
  in.pan_delta = {10.0, -4.0};
  f.frame(in, DT);
  const double s = 2.0 * std::tan(std::numbers::pi / 6.0) * vlength(to_rock) / 720.0;
  // Along the camera's right and up axes.
  const Vec3d moved = in_start_axes(vsub(f.camera_m(), {0.0, 0.0, 1e9}));
  EXPECT_NEAR(moved[0], -10.0 * s, 1e-6 * s);
  EXPECT_NEAR(moved[1], -4.0 * s, 1e-6 * s);
  EXPECT_NEAR(moved[2], 0.0, 1e-3);
}

TEST(Flight, OrbitSwingsAroundTheSelection) {
  FlightFixture f;
  f.sim.selection = f.rock();
  f.sim.follow_target = f.rock();
  const Vec3d rock = {1e9, 0.0, 0.0};
  f.put_camera({1e9, 0.0, 5e6});
  const Vec3d local_before = quat_rotate(quat_conjugate(f.sim.orientation), vsub(rock, f.camera_m()));
  FrameInput in;
  in.orbit_delta = {80.0, 30.0};
  f.frame(in, DT);
  const Vec3d offset = vsub(rock, f.camera_m());
  EXPECT_NEAR(vlength(offset), 5e6, 1e-3);
  EXPECT_GT(angle_between(offset, {0.0, 0.0, -1.0}), 0.1);
  // The object keeps its place in the view.
  const Vec3d local_after = quat_rotate(quat_conjugate(f.sim.orientation), offset);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(local_after[i], local_before[i], 1e-3);
  EXPECT_EQ(f.sim.follow_target, f.rock()) << "orbiting the followed selection keeps following";

  FlightFixture other;
  other.sim.selection = StarTarget{HOST};
  other.sim.follow_target = other.rock();
  other.frame(in, DT);
  EXPECT_FALSE(other.sim.follow_target) << "orbiting another object ends following";
}

TEST(Flight, WheelZoomStopsAboveTheSurface) {
  struct Case {
    double radius, start, floor;
  };
  for (const Case c : {Case{1500.0, 3000.0, 10.0}, Case{6.4e6, 8e6, 6.4e3}}) {
    FlightFixture f(body_at("Rock", c.radius, {1e9, 0.0, 0.0}));
    f.sim.selection = f.rock();
    f.put_camera({1e9, 0.0, c.start});
    FrameInput in;
    in.wheel = 30.0;
    for (int i = 0; i < 400; ++i) {
      f.frame(in, DT);
      in.wheel = 0.0;
    }
    EXPECT_EQ(f.sim.pivot_target, f.rock());
    EXPECT_NEAR(vlength(vsub(f.camera_m(), {1e9, 0.0, 0.0})), c.radius + c.floor, 1e-6 * c.radius) << c.radius;
  }
}

TEST(Flight, WheelWithoutPivotDolliesForward) {
  FlightFixture f;
  const double surface = nearest_surface_distance(f.sim);
  FrameInput in;
  in.wheel = 1.0;
  f.frame(in, DT);
  const double step = 1.0 - std::exp(-18.0 * DT);
  const Vec3d moved = in_start_axes(vsub(f.camera_m(), {0.0, 0.0, 1e9}));
  EXPECT_NEAR(moved[2], (1.0 - std::pow(0.8, step)) * surface, 1e-3) << "along the view";
  EXPECT_NEAR(moved[0], 0.0, 1e-3);
  EXPECT_NEAR(moved[1], 0.0, 1e-3);
  EXPECT_NEAR(f.sim.pending_zoom, 1.0 - step, 1e-12);
}

TEST(Flight, ControlWheelSetsTheCruiseFactor) {
  FlightFixture f;
  FrameInput in;
  in.wheel_speed = in.slow = true;
  in.wheel = 1.0;
  f.frame(in, DT);
  EXPECT_NEAR(f.sim.cruise_factor, 1.3, 1e-12);
  in.wheel = 100.0;  // counts as 30
  f.frame(in, DT);
  EXPECT_NEAR(f.sim.cruise_factor, 1.3 * std::pow(1.3, 30), 1e-6);
  f.frame(in, DT);
  EXPECT_EQ(f.sim.cruise_factor, 1e4);
  in.wheel = -1000.0;
  for (int i = 0; i < 3; ++i) f.frame(in, DT);
  EXPECT_EQ(f.sim.cruise_factor, 1e-4);
  EXPECT_EQ(f.sim.pending_zoom, 0.0);
  in.wheel = std::nan("");
  f.frame(in, DT);
  EXPECT_EQ(f.sim.cruise_factor, 1e-4);
}

TEST(Flight, CameraRidesWithTheFollowedObject) {
  const Vec3d v = {0.0, 3e4, 0.0};
  FlightFixture f(body_at("Rock", 1500.0, {1e9, 0.0, 0.0}, v));
  f.sim.paused = false;
  f.sim.follow_target = f.rock();
  f.put_camera({1e9, 0.0, 1e7});
  f.frame({}, DT);  // sets the anchor, no jump
  ASSERT_TRUE(f.sim.follow_anchor);
  const Vec3d first = f.camera_m();
  EXPECT_NEAR(first[1], 0.0, 1e-3);
  for (int i = 0; i < 10; ++i) f.frame({}, DT);
  const Vec3d rock = vadd(Vec3d{1e9, 0.0, 0.0}, vscale(v, f.sim.time));
  const Vec3d offset = vsub(f.camera_m(), rock);
  EXPECT_NEAR(offset[1], -v[1] * DT, 1e-3) << "one frame behind the first position";
  EXPECT_NEAR(offset[2], 1e7, 1e-3);

  // A target that stops resolving ends following.
  f.sim.system->host = ObjectId::builtin(8);
  f.frame({}, DT);
  EXPECT_FALSE(f.sim.follow_target);
  EXPECT_FALSE(f.sim.follow_anchor);
}

TEST(Flight, WhatInputCancels) {
  FrameInput thrust;
  thrust.right = 1.0;
  FlightFixture a;
  a.sim.follow_target = a.rock();
  a.sim.autopilot.target = a.rock();
  a.sim.pending_zoom = 4.0;
  a.frame(thrust, DT);
  EXPECT_FALSE(a.sim.autopilot.target);
  EXPECT_FALSE(a.sim.follow_target);
  EXPECT_EQ(a.sim.pending_zoom, 0.0);

  FrameInput look;
  look.look_delta = {3.0, 0.0};
  FlightFixture b;
  b.sim.follow_target = b.rock();
  b.sim.autopilot.target = b.rock();
  b.sim.home_pending = true;
  b.frame(look, DT);
  EXPECT_FALSE(b.sim.autopilot.target);
  EXPECT_FALSE(b.sim.home_pending);
  EXPECT_EQ(b.sim.follow_target, b.rock()) << "a look drag keeps following";
}

// Holding W toward a star: the camera leaves the inner fifth of the star set,
// which asks for a new one, and then enters the star's system.
TEST(Flight, FlyingToAStarRequestsStarsAndEntersItsSystem) {
  SimFixture f;
  const Vec3d start = {500.0, 0.0, 20000.0};
  f.sim.camera = cell_pos_from_light_years(start);
  f.sim.orientation = QUAT_IDENTITY;  // looking along -z
  f.sim.selection.reset();
  f.sim.follow_target.reset();
  f.frame({}, 0.1);  // leaves the Sun's system and asks for stars here
  const StarRecord star = test::star_at(vadd(start, {0.0, 0.0, -3.0}), 5);
  f.answer({star}, 5.0);
  FrameInput w;
  w.forward = 1.0;
  bool asked_again = false;
  Vec3d previous = start;
  for (int i = 0; i < 600 && !f.sim.system; ++i) {
    f.frame(w, 0.1);
    const std::vector<StreamRequest> asked = f.sent();
    if (!asked.empty()) {
      // Asked from where the camera stood when the frame began.
      asked_again = true;
      EXPECT_GT(vlength(vsub(asked.back().camera, start)), 1.0) << "asked before leaving the inner fifth";
      EXPECT_NEAR(vlength(vsub(asked.back().camera, previous)), 0.0, 1e-9);
    }
    previous = camera_position_ly(f.sim);
  }
  EXPECT_TRUE(asked_again);
  ASSERT_TRUE(f.sim.system);
  EXPECT_EQ(f.sim.system->host, star.id);
  EXPECT_LT(vlength(vsub(camera_position_ly(f.sim), star.position)), 0.5);
  EXPECT_EQ(f.sim.status.text->rfind("Entered the " + f.sim.system->name + " system - ", 0), 0u);
}

// Far outside the galaxy the thrust speed grows with the distance from it;
// the camera must stop at the edge of the universe, not run off to infinity.
TEST(Flight, CameraStaysFiniteFarOutsideTheGalaxy) {
  SimFixture f;
  f.sim.system.reset();
  f.sim.follow_target.reset();
  f.sim.selection.reset();
  f.sim.camera = cell_pos_from_light_years({0.0, 0.0, 5e6});
  FrameInput in;
  in.forward = 1.0;
  in.fast = true;
  f.sim.cruise_factor = 1e4;
  f.sim.orientation = rotation_between({0.0, 0.0, 1.0}, {0.0, 1.0, 0.0});  // flying away from the galaxy
  for (int i = 0; i < 2000; ++i) {
    f.frame(in, 0.1);
    ASSERT_TRUE(std::isfinite(f.sim.speed)) << "frame " << i;
  }
  const Vec3d ly = camera_position_ly(f.sim);
  for (double c : ly) EXPECT_TRUE(std::isfinite(c));
  EXPECT_NEAR(vlength(ly), MAX_CAMERA_DISTANCE_LY, MAX_CAMERA_DISTANCE_LY * 1e-9);
  EXPECT_LE(f.sim.velocity[2], 0.0) << "the outward part of the velocity is dropped at the edge";
  // Turning around flies back in.
  f.sim.orientation = QUAT_IDENTITY;
  f.frame(in, 0.1);
  EXPECT_LT(vlength(camera_position_ly(f.sim)), MAX_CAMERA_DISTANCE_LY);
}

}  // namespace
}  // namespace orvessa
