// Whether the view is still: its place measured from the object the camera
// rides with, and a step that shows (a tenth of a pixel) told from one that
// does not.
#include "app/view_pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "sim/sim_fixture.h"

namespace orvessa::app {
namespace {

constexpr double PIXEL = 1.3e-3;  // radians
// Together with PIXEL this sets the smallest move that shows: 0.1 x 1.3e-3 rad x 2.5e7 m = 3250 m.
constexpr double DEPTH = 2.5e7;   // metres to the nearest surface

Quat turned(const Quat& q, double angle) {
  // About an axis at an angle to every camera axis.
  const double s = std::sin(angle / 2.0);
  // The axis has unit length (0.1296 + 0.2304 + 0.64 = 1), so the product stays a unit quaternion
  // and the turn is exactly the angle given.
  return quat_mul(Quat{0.36 * s, 0.48 * s, 0.8 * s, std::cos(angle / 2.0)}, q);
}

// Only the place that matters for the mode is filled in: from_followed when following, the
// camera's cell and offset otherwise. The other keeps its default.
ViewPose pose(bool following) {
  ViewPose p;
  p.orientation = quat_normalise(Quat{0.1, -0.3, 0.2, 0.9});
  p.fov = 0.93;
  p.selection = BodyTarget{ObjectId{}, 3};
  if (following) {
    p.follow = BodyTarget{ObjectId{}, 3};
    p.from_followed = {1.2e7, -3.0e6, 2.1e7};
  } else {
    p.camera.cell = {4, -7, 26};
    p.camera.offset = {3.0e11, 5.5e11, 1.25e11};
  }
  return p;
}

TEST(ViewPose, AStepMovesTheViewWhenItShiftsThePictureByATenthOfAPixel) {
  struct Case {
    std::string what;
    bool following;
    std::function<void(ViewPose&)> step;
    bool moved;
  };
  // The steps below stand at half and at twice this limit, 1625 m and 6500 m for moves, so
  // rounding cannot tip a case over. The ride with the followed object shifts the camera by some
  // 36 km, far past the limit, and must still count as still because from_followed is unchanged.
  // The field of view changes by only 9.3e-5 rad, less than the 1.3e-4 allowed to a turn, yet must
  // count as a move.
  const double visible = 0.1 * PIXEL;
  const Case cases[] = {
      {"no step", false, [](ViewPose&) {}, false},
      {"turned by 0.05 pixel", false, [&](ViewPose& p) { p.orientation = turned(p.orientation, 0.5 * visible); }, false},
      {"turned by 0.2 pixel", false, [&](ViewPose& p) { p.orientation = turned(p.orientation, 2.0 * visible); }, true},
      {"a move of 0.05 pixel at the nearest surface", false,
       [&](ViewPose& p) { add_metres(p.camera, {0.3 * 0.5 * visible * DEPTH, 0.0, -0.954 * 0.5 * visible * DEPTH}); },
       false},
      {"a move of 0.2 pixel", false,
       [&](ViewPose& p) { add_metres(p.camera, {0.3 * 2.0 * visible * DEPTH, 0.0, -0.954 * 2.0 * visible * DEPTH}); },
       true},
      {"riding with the followed object, wherever it goes", true,
       [](ViewPose& p) { add_metres(p.camera, {3.0e4, 1.0e3, -2.0e4}); }, false},
      {"a move of 0.2 pixel from the followed object", true,
       [&](ViewPose& p) { p.from_followed[1] += 2.0 * visible * DEPTH; }, true},
      {"another selection", false, [](ViewPose& p) { p.selection = BodyTarget{ObjectId{}, 4}; }, true},
      {"no selection", false, [](ViewPose& p) { p.selection.reset(); }, true},
      {"following another object", true, [](ViewPose& p) { p.follow = BodyTarget{ObjectId{}, 5}; }, true},
      {"another field of view", false, [](ViewPose& p) { p.fov *= 1.0001; }, true},
  };
  for (const Case& c : cases) {
    const ViewPose before = pose(c.following);
    // The step works on a copy, so the two poses differ in nothing but what it changed.
    ViewPose now = before;
    c.step(now);
    EXPECT_EQ(view_moved(before, now, PIXEL, DEPTH), c.moved) << c.what;
  }
}

TEST(ViewPose, ThePlaceIsMeasuredFromTheObjectTheCameraRidesWith) {
  test::SimFixture f;
  Sim& sim = f.sim;
  CellPos anchor;
  anchor.cell = {3, 0, 26};
  anchor.offset = {1.0e11, 2.0e11, 9.0e11};
  sim.camera = anchor;
  // The camera starts at the anchor, so this shift is exactly the from_followed expected below.
  add_metres(sim.camera, {1.0e7, -2.5e6, 4.0e6});
  sim.follow_target = BodyTarget{ObjectId{}, 3};
  sim.follow_anchor = anchor;
  ViewPose p = view_pose(sim);
  EXPECT_EQ(p.follow, sim.follow_target);
  // Doubles near the largest offset, 9.0e11, lie about 1.2e-4 apart, so a tolerance of a
  // millimetre leaves room for rounding.
  EXPECT_NEAR(p.from_followed[0], 1.0e7, 1e-3);
  EXPECT_NEAR(p.from_followed[1], -2.5e6, 1e-3);
  EXPECT_NEAR(p.from_followed[2], 4.0e6, 1e-3);
  // Before its first frame rides with the object the camera stays in space.
  sim.follow_anchor.reset();
  p = view_pose(sim);
  // follow_target is still set here; without an anchor it is not enough to make the pose a
  // following one.
  EXPECT_FALSE(p.follow.has_value());
  EXPECT_EQ(p.camera, sim.camera);
}

}  // namespace
}  // namespace orvessa::app
