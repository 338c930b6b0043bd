#include "sim/scene_assembly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sim/camera_queries.h"
#include "sim_fixture.h"

namespace orvessa {
namespace {

using test::SimFixture;
constexpr double PI = std::numbers::pi;
constexpr double L_SUN = 3.828e26;

BodyRecord root_star(SurfaceKind kind, double radius, double luminosity) {
  BodyRecord b;
  b.name = "Root";
  b.surface = kind;
  b.radius_m = radius;
  b.luminosity_w = luminosity;
  return b;
}

// A one-star system (and optional bodies at fixed places) with the camera at
// `camera` metres from its origin, by default a place 10 ly from the Sun.
void set_system(Sim& sim, std::vector<BodyRecord> bodies, std::vector<Vec3d> positions, const Vec3d& camera,
                const Vec3d& origin_ly = {10.0, 65.0, 26000.0}) {
  StarSystem s;
  s.name = "Test";
  s.host = ObjectId::builtin(9);
  s.origin = cell_pos_from_light_years(origin_ly);
  s.bodies = std::move(bodies);
  s.positions = std::move(positions);
  sim.camera = s.origin;
  add_metres(sim.camera, camera);
  sim.system = std::move(s);
}

TEST(SceneAssembly, ExposureTargetFromTheStarsLight) {
  SimFixture f;
  const double d = 1.496e11;
  set_system(f.sim, {root_star(SurfaceKind::Star, 6.957e8, L_SUN)}, {{}}, {d, 0.0, 0.0});
  const double e = L_SUN / (4 * PI * d * d) * 0.3;  // about 408 W/m^2
  EXPECT_NEAR(e, 408.0, 1.0);
  const double open = exposure_target(f.sim).target;
  EXPECT_NEAR(open, 0.25 / (e / PI + 0.001), 1e-15);
  EXPECT_NEAR(open, 0.0019, 0.0001);

  // A planet across the line of sight dims the light 33-fold.
  BodyRecord planet = root_star(SurfaceKind::BarrenRock, 1e7, 0.0);
  set_system(f.sim, {root_star(SurfaceKind::Star, 6.957e8, L_SUN), planet}, {{}, {d / 2, 5e6, 0.0}}, {d, 0.0, 0.0});
  EXPECT_NEAR(exposure_target(f.sim).target / open, 1.0 / 0.03, 0.05);
  // Beside the line it does not.
  f.sim.system->positions[1] = {d / 2, 2e7, 0.0};
  EXPECT_NEAR(exposure_target(f.sim).target, open, 1e-15);
  // Behind the camera it does not either.
  f.sim.system->positions[1] = {2 * d, 0.0, 0.0};
  EXPECT_NEAR(exposure_target(f.sim).target, open, 1e-15);
}

TEST(SceneAssembly, InterstellarSpaceAdaptsToFullSkyGain) {
  SimFixture f;
  f.sim.system.reset();
  EXPECT_NEAR(exposure_target(f.sim).target, 250.0, 1e-9);
  for (int i = 0; i < 600; ++i) assemble_scene(f.sim, 0.05);
  EXPECT_NEAR(f.sim.exposure, 250.0, 1e-6);
  EXPECT_NEAR(f.sim.sky_gain, 1.0, 1e-9);
  // Without eye adaptation the exposure stays.
  f.sim.settings.auto_exposure = false;
  f.sim.exposure = 0.01;
  assemble_scene(f.sim, 0.05);
  EXPECT_EQ(f.sim.exposure, 0.01);
}

TEST(SceneAssembly, BlackHoleKeepsTheSkyBright) {
  SimFixture f;
  BodyRecord hole = root_star(SurfaceKind::BlackHole, 1.2e10, 1e30);
  hole.appearance.ring = Ring{3.6e10, 6e11, 1.0f, {}};
  set_system(f.sim, {hole}, {{}}, {1000 * 1.2e10, 0.0, 0.0});
  const ExposureTarget t = exposure_target(f.sim);
  EXPECT_TRUE(t.black_hole_near);
  const double disc = 1e30 / (2 * PI * PI * (6e11 * 6e11 - 3.6e10 * 3.6e10));
  EXPECT_NEAR(t.target, std::min(250.0, 1.2 / disc), 1e-12);
  f.sim.exposure = 1e-6;
  f.sim.settings.auto_exposure = false;
  assemble_scene(f.sim, 0.01);
  EXPECT_EQ(f.sim.sky_gain, 0.7);
  set_system(f.sim, {hole}, {{}}, {2001 * 1.2e10, 0.0, 0.0});
  EXPECT_FALSE(exposure_target(f.sim).black_hole_near);
}

// Near a black hole the sky gain is held up, but where the galaxy is dense
// the resolved stars would add up to a white screen at that gain: the hold
// is lowered by the ratio of 20 to the sky's mean radiance there (1403.13
// at the galactic centre, from the sky-level fixture; 4.71 near the Sun).
// Away from black holes the gain follows the exposure alone.
TEST(SceneAssembly, BlackHoleGainInDenseSky) {
  BodyRecord hole = root_star(SurfaceKind::BlackHole, 1.2e10, 1e30);
  hole.appearance.ring = Ring{3.6e10, 6e11, 1.0f, {}};
  struct Case {
    const char* place;
    BodyRecord root;
    Vec3d origin_ly;
    double star_set_radius, gain;
  };
  for (const Case& c : {Case{"galactic centre", hole, {0.0, 0.0, 0.0}, 25.0, 0.7 * 20.0 / 1403.13},
                        Case{"near the Sun", hole, {0.0, 65.0, 26000.0}, 218.6, 0.7},
                        Case{"Sun-like star at the centre", root_star(SurfaceKind::Star, 6.957e8, L_SUN),
                             {0.0, 0.0, 0.0}, 25.0, 0.00257467}}) {
    SimFixture f;
    set_system(f.sim, {c.root}, {{}}, {1000 * 1.2e10, 0.0, 0.0}, c.origin_ly);
    f.sim.star_set_radius = c.star_set_radius;
    f.sim.exposure = 1e-5;  // (1e-5 / 250)^0.35 = 0.00257467
    f.sim.settings.auto_exposure = false;
    assemble_scene(f.sim, 0.01);
    EXPECT_NEAR(f.sim.sky_gain, c.gain, 2e-4 * c.gain) << c.place;
  }
  // The estimate is kept while the camera stays, and taken again where it goes.
  SimFixture f;
  f.sim.exposure = 1e-5;
  f.sim.settings.auto_exposure = false;
  set_system(f.sim, {hole}, {{}}, {1000 * 1.2e10, 0.0, 0.0}, {0.0, 65.0, 26000.0});
  f.sim.star_set_radius = 218.6;
  assemble_scene(f.sim, 0.01);
  EXPECT_NEAR(f.sim.sky_gain, 0.7, 2e-4) << "near the Sun";
  set_system(f.sim, {hole}, {{}}, {1000 * 1.2e10, 0.0, 0.0}, {0.0, 0.0, 0.0});
  f.sim.star_set_radius = 25.0;
  assemble_scene(f.sim, 0.01);
  EXPECT_NEAR(f.sim.sky_gain, 0.7 * 20.0 / 1403.13, 2e-4 * 0.7 * 20.0 / 1403.13) << "then at the centre";
}

// The exposure compensation scales the sky gain handed to the shaders as
// it scales the exposure: near a black hole, whose rule holds the gain at
// 0.7, -8 EV gives 0.7 / 256 and +2 EV gives 2.8.
TEST(SceneAssembly, ExposureCompensationReachesTheSkyGain) {
  SimFixture f;
  BodyRecord hole = root_star(SurfaceKind::BlackHole, 1.2e10, 1e30);
  hole.appearance.ring = Ring{3.6e10, 6e11, 1.0f, {}};
  set_system(f.sim, {hole}, {{}}, {1000 * 1.2e10, 0.0, 0.0});
  f.sim.exposure = 1e-6;
  f.sim.settings.auto_exposure = false;
  for (const auto [bias, gain] : {std::pair{0.0, 0.7}, std::pair{-8.0, 0.00273437500}, std::pair{2.0, 2.8}}) {
    f.sim.exposure_bias = bias;
    assemble_scene(f.sim, 0.01);
    EXPECT_EQ(f.sim.sky_gain, 0.7) << bias << " EV";
    EXPECT_FLOAT_EQ(f.sim.globals.params[2], static_cast<float>(gain)) << bias << " EV";
  }
}

TEST(SceneAssembly, SkyRefreshAfterTravellingFarEnough) {
  struct Case {
    double from_centre, radius, moved;
    bool refresh;
  };
  for (const Case c : {Case{100, 150, 2.9, false}, Case{100, 150, 3.1, true}, Case{26000, 150, 25.9, false},
                       Case{26000, 150, 26.1, true}, Case{0, 10, 0.49, false}, Case{0, 10, 0.51, true}}) {
    SimFixture f;
    f.sim.system.reset();
    f.sim.star_set_radius = c.radius;
    f.sim.sky_camera = {0.0, 0.0, c.from_centre};
    f.sim.camera = cell_pos_from_light_years({c.moved, 0.0, c.from_centre});
    f.sim.sky_moved = false;
    assemble_scene(f.sim, 0.01);
    EXPECT_EQ(f.sim.sky_moved, c.refresh) << c.from_centre << " " << c.moved;
  }
}

TEST(SceneAssembly, SceneUniform) {
  SimFixture f;
  f.sim.system.reset();
  // Turned about a slanted axis: the view turns the world by the inverse.
  const Quat q = {0.36 * std::sin(0.45), 0.48 * std::sin(0.45), 0.8 * std::sin(0.45), std::cos(0.45)};
  f.sim.orientation = q;
  f.sim.fov = PI / 2;
  f.sim.viewport = {200.0, 100.0};
  f.sim.render_size = {50.0, 25.0};
  f.sim.time = -10.0;
  f.sim.exposure_bias = 1.0;
  f.sim.settings.terrain_quality = 3;
  f.sim.settings.atmo_quality = 1;
  f.sim.settings.deep_sky = false;
  assemble_scene(f.sim, 0.01);
  const render::Globals& g = f.sim.globals;
  // Projecting a point: column-major, clip = M p.
  auto project = [&](const Vec3d& p) {
    std::array<double, 4> clip{};
    for (int r = 0; r < 4; ++r)
      clip[r] = g.view_proj[r] * p[0] + g.view_proj[4 + r] * p[1] + g.view_proj[8 + r] * p[2] + g.view_proj[12 + r];
    return clip;
  };
  // Points given in the camera's own axes (right, up, back).
  auto seen = [&](const Vec3d& local) { return project(quat_rotate(q, local)); };
  const auto ahead = seen({0.0, 0.0, -5.0});
  EXPECT_NEAR(ahead[0], 0.0, 1e-6);
  EXPECT_NEAR(ahead[3], 5.0, 1e-6) << "clip w is the distance along the view axis";
  EXPECT_NEAR(ahead[2], 0.001, 1e-9);
  EXPECT_NEAR(ahead[1], 0.0, 1e-6);
  const auto corner = seen({2.0, 1.0, -1.0});  // f = 1, aspect 2
  EXPECT_NEAR(corner[0] / corner[3], 1.0, 1e-6);
  EXPECT_NEAR(corner[1] / corner[3], 1.0, 1e-6);
  // The inverse undoes it.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double v = 0.0;
      for (int k = 0; k < 4; ++k) v += g.view_proj[4 * k + r] * g.inv_view_proj[4 * c + k];
      EXPECT_NEAR(v, r == c ? 1.0 : 0.0, 1e-5);
    }
  EXPECT_EQ(f.sim.ui_view_proj, g.view_proj);
  EXPECT_EQ(g.cam_stars[3], -1.0f);
  EXPECT_EQ(g.screen, (render::Vec4f{50.0f, 25.0f, 0.02f, 0.04f}));
  EXPECT_FLOAT_EQ(g.params[0], 3590.0f) << "negative time wraps into [0, 3600)";
  EXPECT_FLOAT_EQ(g.params[1], static_cast<float>(f.sim.exposure * 2.0));
  EXPECT_FLOAT_EQ(g.params2[1], 2.0f / 25.0f);
  EXPECT_EQ(g.params2[3], 7.0f);
  EXPECT_EQ(f.sim.dso_uniform.cam[3], 0.0f) << "deep sky off";
  EXPECT_EQ(f.sim.dso_uniform.params[0], 1.5f);
  EXPECT_TRUE(f.sim.body_draws.empty());
  EXPECT_TRUE(f.sim.line_vertices.empty());

  // A matrix without an inverse gives zeros.
  EXPECT_EQ(invert_matrix(render::Mat4f{}), render::Mat4f{});
}

// One instance per star in list order, relative to the set's centre, as
// 32-bit floats: (1, 2, 103) - (0, 0, 100) = (1, 2, 3), luminosity 1; with
// how crowded the set is: both stars (magnitude -0.2 and -4.0 from the
// centre) are brighter than 8, two over the sphere's 4 pi steradians.
TEST(SceneAssembly, StarInstancesComeWithTheSet) {
  SimFixture f;
  f.frame();
  f.sent();
  StarBatch batch;
  batch.center = {0.0, 0.0, 100.0};
  batch.radius = 150.0;
  batch.generation = f.sim.star_generation;
  batch.stars = {test::star_at({1.0, 2.0, 103.0}), test::star_at({0.5, 0.0, 100.25}, 2)};
  f.batches.send(std::move(batch));
  f.frame();
  ASSERT_EQ(f.sim.star_instances->size(), 2u);
  EXPECT_EQ((*f.sim.star_instances)[0].pos_lum, (render::Vec4f{1.0f, 2.0f, 3.0f, 1.0f}));
  EXPECT_EQ((*f.sim.star_instances)[0].color, (render::Vec4f{1.0f, 0.9f, 0.8f, static_cast<float>(2.0 / (4.0 * PI))}));
  EXPECT_EQ((*f.sim.star_instances)[1].pos_lum, (render::Vec4f{0.5f, 0.0f, 0.25f, 1.0f}));
}

}  // namespace
}  // namespace orvessa
