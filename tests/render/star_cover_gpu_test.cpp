// Stars under a black hole's lensing, on the software Vulkan driver: the
// stars shader leaves out a star only where its whole sprite lies inside the
// cone it is given, and with the cone the frame works out from the hole, a
// picture with thousands of stars around it is the same to the byte as one
// that draws every star.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "astro/vec_math.h"
#include "render/renderer.h"
#include "render/scene_camera.h"
#include "render/sky_test_support.h"
#include "render/star_cover.h"
#include "sim/scene_assembly.h"
#include "sim/sim_fixture.h"
#include "sim/test_system.h"

namespace orvessa::render::cover_test {
namespace {

constexpr double PI = 3.14159265358979;

// Frames over a black galaxy cube, with the body pass ready to draw.
class StarCoverPass : public test::BlackSkyRenderer {
 protected:
  void TearDown() override {
    if (!IsSkipped()) renderer().covers_stars = true;
  }
};

// The unit direction `angle` radians from `axis`, turned towards `towards`.
Vec3d turned(const Vec3d& axis, const Vec3d& towards, double angle) {
  const Vec3d side = vnormalise_or_zero(vsub(towards, vscale(axis, vdot(towards, axis))));
  return vadd(vscale(axis, std::cos(angle)), vscale(side, std::sin(angle)));
}

StarIn star_towards(const Vec3d& origin, const Vec3d& dir, double distance, float excess) {
  const float d = static_cast<float>(distance);
  return StarIn{{static_cast<float>(origin[0] + dir[0] * distance), static_cast<float>(origin[1] + dir[1] * distance),
                 static_cast<float>(origin[2] + dir[2] * distance), test::luminosity_for(8.0f - excess, d)},
                {1.0f, 0.9f, 0.8f, 0.0f}};
}

// A lone star six magnitudes above the limit: b = 0.06 (10^1.44 - 1) = 1.59,
// a spread of 0.6 + 0.5 log2(1 + 2b) = 1.63 pixels and an extent of 9.66;
// with a pixel of 2 tan(30 deg) / 48 = 0.02406 rad its light reaches 0.232
// rad out (0.256 with the rasteriser's pixel). Under a cone of 0.45 rad it is
// left out up to 0.45 - 0.256 = 0.194 rad from the axis; a star whose centre
// is covered but whose sprite reaches past the cone's edge is drawn.
TEST_F(StarCoverPass, AStarIsLeftOutOnlyWhereItsWholeSpriteIsCovered) {
  Renderer& r = renderer();
  r.covers_stars = false;  // the frame's own cone is drawn
  const Vec3d axis = vnormalise_or_zero({0.15, -0.1, -1.0});
  const Vec3d towards = {-0.4, 0.5, -1.0};
  struct Case {
    double angle;  // of the star from the axis
    bool left_out;
  };
  for (const Case c : {Case{0.1, true}, Case{0.18, true}, Case{0.22, false}, Case{0.35, false}, Case{0.55, false}}) {
    SCOPED_TRACE(c.angle);
    RenderFrame f;
    f.globals = test::camera_globals({0, 0, -1}, {0, 1, 0}, static_cast<float>(PI / 3.0), WIDTH, HEIGHT);
    f.tonemapper = 2;
    const std::vector<StarIn> stars = {star_towards({0, 0, 0}, turned(axis, towards, c.angle), 10.0, 6.0f)};
    f.stars = stars;
    const Screenshot plain = test::still_frame(r, f);
    f.globals.star_cover = {static_cast<float>(axis[0]), static_cast<float>(axis[1]), static_cast<float>(axis[2]), 0.45f};
    const Screenshot covered = test::still_frame(r, f);
    ASSERT_GT(test::brightest(plain, 0, 0, WIDTH - 1, HEIGHT - 1), 60) << "the star shows without a cone";
    if (c.left_out) {
      EXPECT_EQ(test::brightest(covered, 0, 0, WIDTH - 1, HEIGHT - 1), 0) << "left out";
    } else {
      EXPECT_EQ(covered.rgb, plain.rgb) << "drawn whole";
    }
  }
}

// A black hole with its disc seen from four places, each looking a
// different way past it or away from it, with 4,000 stars ahead of the camera, 2 to 40
// light-years away and 0.5 to 8 magnitudes above the limit: leaving out the
// stars under the cone changes no byte of the picture.
TEST_F(StarCoverPass, StarsLeftOutUnderABlackHoleChangeNoPixel) {
  Renderer& r = renderer();
  const double rs = 62e3;
  BodyRecord hole = test::test_body("Hole", SurfaceKind::BlackHole, rs, std::nullopt);
  hole.luminosity_w = 3000.0 * 3.828e26;
  hole.pole = {0.0, 1.0, 0.0};
  hole.appearance.ring = Ring{3.0 * rs, 14.0 * rs, 1.0f, {1.0f, 1.0f, 1.0f}};
  struct Place {
    std::string what;
    double distance;   // Schwarzschild radii
    double look_away;  // the view's centre from the hole, radians
    double cone;       // the opaque cone's half-angle: asin(21 / distance), or the whole sky
  };
  const std::vector<Place> places = {
      {"32 radii out", 32.0, 0.6, 0.7158381},
      {"29 radii out, inside the lensing region", 29.0, 0.9, 0.8097836},
      {"26 radii out, where it covers every way", 26.0, 2.0, WHOLE_SKY_COVER},
      {"34 radii out, looking away from the hole", 34.0, 2.4, 0.6657473},
  };
  std::mt19937 rng(20261215);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (const Place& place : places) {
    SCOPED_TRACE(place.what);
    test::SimFixture f;
    Sim& sim = f.sim;
    sim.fov = PI / 3.0;
    sim.exposure_bias = 0.0;
    sim.show_orbits = false;
    sim.selection.reset();
    sim.follow_target.reset();
    sim.settings.lensing_quality = 1;
    sim.settings.auto_exposure = false;
    sim.exposure = 1.2 / (hole.luminosity_w / (2.0 * PI * PI * (196.0 - 9.0) * rs * rs));
    const Vec3d from_hole = vnormalise_or_zero({0.3, 0.25, 0.92});
    test::put_system(sim, {hole}, {{}}, vscale(from_hole, place.distance * rs));
    const Vec3d forward = turned(vscale(from_hole, -1.0), {0.7, -0.2, 0.1}, place.look_away);
    sim.orientation = rotation_between(forward, {0.0, 1.0, 0.0});
    sim.render_size = {WIDTH, HEIGHT};
    sim.viewport = {WIDTH, HEIGHT};
    assemble_scene(sim, 0.0);
    ASSERT_EQ(sim.body_draws.size(), 1u);
    const Vec4f cover = star_cover(sim.body_draws, true);
    EXPECT_NEAR(cover[3], place.cone, 5e-4);

    RenderFrame frame;
    frame.globals = sim.globals;
    frame.globals.params[2] = 1.0f;  // the stars at the shader's own scale
    frame.globals.params[3] = 1.0f;
    frame.globals.params2[0] = 8.0f;
    frame.bodies = sim.body_draws;
    frame.tonemapper = 2;
    const Vec3d origin = {sim.globals.cam_stars[0], sim.globals.cam_stars[1], sim.globals.cam_stars[2]};
    std::vector<StarIn> stars;
    size_t under = 0;
    while (stars.size() < 4000) {
      const Vec3d dir = vnormalise_or_zero({2.0 * u(rng) - 1.0, 2.0 * u(rng) - 1.0, 2.0 * u(rng) - 1.0});
      if (vdot(dir, forward) < 0.7) continue;
      stars.push_back(star_towards(origin, dir, 2.0 + 38.0 * u(rng), static_cast<float>(0.5 + 7.5 * u(rng))));
      const double from_axis = std::acos(std::clamp(vdot(dir, {cover[0], cover[1], cover[2]}), -1.0, 1.0));
      under += from_axis < cover[3] - 0.3 ? 1 : 0;
    }
    if (place.look_away < 1.0) EXPECT_GT(under, 300u) << "many stars lie well inside the cone";
    frame.stars = stars;
    r.covers_stars = true;
    const Screenshot covered = test::still_frame(r, frame);
    r.covers_stars = false;
    const Screenshot plain = test::still_frame(r, frame);
    size_t lit = 0, differing = 0;
    for (size_t i = 0; i < plain.rgb.size(); ++i) {
      lit += plain.rgb[i] > 8 ? 1 : 0;
      differing += plain.rgb[i] != covered.rgb[i] ? 1 : 0;
    }
    if (place.cone < WHOLE_SKY_COVER) EXPECT_GT(lit, 300u) << "stars and the disc show";
    EXPECT_EQ(differing, 0u);
  }
}

}  // namespace
}  // namespace orvessa::render::cover_test
