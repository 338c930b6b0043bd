// The cone a black hole's lensing covers opaque, worked from the body
// shader's rule: a ray passing the hole within 0.7 of the lensing region's
// radius (30 radii) leaves alpha 1, and from inside 0.9 of its squared
// radius every ray does.
#include "render/star_cover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace orvessa::render {
namespace {

constexpr float BOUND = 30.0f;
const Vec4f AXIS = {0.36f, -0.48f, 0.8f, 0.0f};  // unit: 0.1296 + 0.2304 + 0.64

// A black hole (kind 10) `distance` radii from the camera, seen `radius_px`
// pixels wide per radius; the camera on a general line in its own frame.
Body hole(double distance, float radius_px = 2.0f, Vec4f axis = AXIS, float kind = 10.0f) {
  Body b{};
  b.center = {axis[0], axis[1], axis[2], static_cast<float>(distance / BOUND)};
  b.info = {BOUND, kind, 0.0f, radius_px};
  const double l = std::sqrt(4.0 + 9.0 + 36.0);  // (2, -3, 6) / 7
  b.cam = {static_cast<float>(2.0 * distance / l), static_cast<float>(-3.0 * distance / l),
           static_cast<float>(6.0 * distance / l), 0.0f};
  return b;
}

TEST(StarCover, TheConeIsWhereRaysPassTheHoleWithinSevenTenthsOfItsBound) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string what;
    std::vector<Body> bodies;
    bool drawn;
    double angle;  // the cone's half-angle before the margins; 0 none, 8 the whole sky
  };
  const std::vector<Case> cases = {
      // asin(0.7 x 30 / 40) = asin(0.525)
      {"from 40 radii", {hole(40.0)}, true, 0.5527151},
      // 29^2 = 841 is above 0.9 x 30^2 = 810: still a cone, asin(21 / 29)
      {"from 29 radii, just inside the region", {hole(29.0)}, true, 0.8097836},
      // 28^2 = 784 is below 810: every ray is covered
      {"from 28 radii", {hole(28.0)}, true, 8.0},
      {"the body pass not drawing", {hole(40.0)}, false, 0.0},
      {"a region below a pixel", {hole(40.0, 0.9f / BOUND)}, true, 0.0},
      {"a star, not a black hole", {hole(40.0, 2.0f, AXIS, 0.0f)}, true, 0.0},
      {"a camera that is not a number", {hole(nan)}, true, 0.0},
      // The nearer hole covers more: asin(21 / 32)
      {"two holes", {hole(40.0), hole(32.0, 2.0f, {0.6f, 0.0f, -0.8f, 0.0f})}, true, 0.7158381},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec4f cover = star_cover(c.bodies, c.drawn);
    if (c.angle == 0.0) {
      EXPECT_EQ(cover[3], 0.0f);
      continue;
    }
    if (c.angle == 8.0) {
      EXPECT_EQ(cover[3], WHOLE_SKY_COVER);
    } else {
      // A little inside the rule, never outside it.
      EXPECT_LT(cover[3], c.angle);
      EXPECT_GT(cover[3], c.angle - 5e-4);
    }
    const Vec4f& want = c.bodies.size() == 2 ? c.bodies[1].center : c.bodies[0].center;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(cover[k], want[k]) << "the axis towards the hole";
  }
}

}  // namespace
}  // namespace orvessa::render
