// Bodies as a user sees them from the simulation's own records, at the
// window-like size of 480 x 320: a planet close by with the view turned away
// from its centre (the horizon seen from low orbit).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>

#include "render/renderer.h"
#include "render/sky_setup.h"
#include "render/sky_test_support.h"
#include "sim/scene_assembly.h"
#include "sim/sim_fixture.h"
#include "sim/test_system.h"

namespace orvessa::render {
namespace {

constexpr double AU = 1.495978707e11;
constexpr double PI = 3.14159265358979;
constexpr uint32_t WIDTH = 480, HEIGHT = 320;

// One renderer of the larger size for the suite (making one compiles every module).
class BodyView : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!shared()) {
      ORV_NEED(test::load_gpu_library(), "The GPU library");
      Result<Renderer> made = Renderer::create_offscreen({WIDTH, HEIGHT, gpu::WGPUTextureFormat::RGBA8UnormSrgb});
      ORV_NEED(made, "A GPU renderer");
      shared().emplace(std::move(*made));
      Renderer& r = *shared();
      r.faces_done = CUBE_FACES;
      replace_galaxy_cube(r, 64);  // black
      create_sky_bind_group(r);
      create_body_bind_group(r);
    }
  }
  static void TearDownTestSuite() { shared().reset(); }

  // Assembles the scene of `sim` (no eye adaptation) and draws its bodies
  // with tone-mapping operator `op` and bloom strength `bloom`.
  static Screenshot draw(Sim& sim, uint32_t op = 2, float bloom = 0.0f) {
    sim.render_size = {WIDTH, HEIGHT};
    sim.viewport = {WIDTH, HEIGHT};
    sim.settings.auto_exposure = false;
    sim.show_orbits = false;
    sim.selection.reset();
    sim.follow_target.reset();
    assemble_scene(sim, 0.0);
    RenderFrame f;
    f.globals = sim.globals;
    f.bodies = sim.body_draws;
    f.lines = sim.line_vertices;
    f.stars = std::span<const StarIn>();
    f.tonemapper = op;
    f.bloom = bloom;
    return test::still_frame(*shared(), f);
  }

 private:
  static std::optional<Renderer>& shared() {
    static std::optional<Renderer> r;
    return r;
  }
};

// Pixels of the rectangle (x0, y0)-(x1, y1), both corners included, whose
// channels add up to at least `threshold`.
int lit_in(const Screenshot& s, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t threshold) {
  int n = 0;
  for (uint32_t y = y0; y <= y1; ++y)
    for (uint32_t x = x0; x <= x1; ++x) {
      const std::array<uint8_t, 3> c = test::rgb_at(s, x, y);
      n += uint32_t{c[0]} + c[1] + c[2] >= threshold;
    }
  return n;
}

int lit_pixels(const Screenshot& s, uint32_t threshold) { return lit_in(s, 0, 0, s.width - 1, s.height - 1, threshold); }

// The pixels whose centre ray meets a sphere of unit radius whose centre lies
// `distance` radii from the camera, `off` radians from the view axis, toward
// screen direction `toward` (unit, x right, y up); field of view fov_y high.
// Worked in the camera's own frame, apart from the shader's ray set-up.
int disc_pixels(double distance, double off, std::array<double, 2> toward, double fov_y) {
  const double cx = distance * std::sin(off) * toward[0], cy = distance * std::sin(off) * toward[1];
  const double cz = -distance * std::cos(off);
  const double t = std::tan(0.5 * fov_y), aspect = double(WIDTH) / HEIGHT;
  int n = 0;
  for (uint32_t y = 0; y < HEIGHT; ++y)
    for (uint32_t x = 0; x < WIDTH; ++x) {
      const double dx = (2.0 * (x + 0.5) / WIDTH - 1.0) * aspect * t, dy = (1.0 - 2.0 * (y + 0.5) / HEIGHT) * t;
      const double len = std::sqrt(dx * dx + dy * dy + 1.0);
      const double along = (cx * dx + cy * dy - cz) / len;  // the centre's projection on the ray
      const double miss2 = distance * distance - along * along;
      n += along > 0.0 && miss2 < 1.0;
    }
  return n;
}

// A smooth airless planet lit from behind the camera (every point the camera
// sees is in daylight), seen from low orbit with the view turned well away
// from its centre: the lit area is the planet's disc inside the view. A quad
// corner behind the camera must not take the visible part of the planet with it.
TEST_F(BodyView, ANearPlanetStaysWhenTheViewTurnsAwayFromItsCentre) {
  struct Pose {
    double distance_radii, turn_deg;
    std::array<double, 2> toward;  // where the centre lies on the screen
  };
  const Pose poses[] = {{1.35, 55.0, {0.0, -1.0}}, {1.6, 45.0, {1.0, 0.0}}, {2.0, 55.0, {0.0, -1.0}}};
  const double r = 6.371e6;
  const Vec3d planet = {-AU, 0.0, 0.0};  // its star shines from +x
  for (const Pose& pose : poses) {
    test::SimFixture f;
    f.sim.fov = PI / 3.0;
    f.sim.exposure = 0.002;
    f.sim.exposure_bias = 0.0;
    BodyRecord body = test::test_body("P", SurfaceKind::BarrenRock, r);
    body.appearance.colours = {Rgb{0.5f, 0.5f, 0.5f}, Rgb{0.5f, 0.5f, 0.5f}, Rgb{0.5f, 0.5f, 0.5f}};
    // The camera on the planet's sunlit side, the centre straight along -x;
    // the view turned by `turn` so that the centre lies toward `toward`.
    test::put_system(f.sim, {test::test_root(), body}, {{}, planet},
                     vadd(planet, {pose.distance_radii * r, 0.0, 0.0}));
    const double a = pose.turn_deg * PI / 180.0;
    const Vec3d screen_toward = pose.toward[1] != 0.0 ? Vec3d{0.0, pose.toward[1], 0.0} : Vec3d{0.0, 0.0, -pose.toward[0]};
    // Forward turns from -x away from the centre's screen side; up stays +y.
    const Vec3d forward = vsub(vscale(Vec3d{-1.0, 0.0, 0.0}, std::cos(a)), vscale(screen_toward, std::sin(a)));
    f.sim.orientation = rotation_between(forward, {0.0, 1.0, 0.0});
    const Screenshot shot = draw(f.sim);
    const int want = disc_pixels(pose.distance_radii, a, pose.toward, f.sim.fov);
    const int got = lit_pixels(shot, 60);
    std::printf("[ pose ] %.2f radii, turned %.0f degrees: %d lit pixels, %d in the disc\n", pose.distance_radii,
                pose.turn_deg, got, want);
    EXPECT_GT(want, 3000) << "the pose shows a large part of the disc";
    EXPECT_NEAR(got, want, 0.01 * want + 200) << pose.distance_radii << " radii, view turned " << pose.turn_deg;
  }
}

// A moon a pixel in radius beside its planet of 3.7 pixels, both at full
// phase: on the star scale the moon is ten magnitudes brighter than the
// brightest star, but it shows as the small point its light makes, not as a
// glow larger than the planet's disc.
TEST_F(BodyView, ASmallMoonGlowsNoLargerThanItsPlanet) {
  test::SimFixture f;
  f.sim.fov = PI / 3.0;
  f.sim.orientation = QUAT_IDENTITY;
  const Rgb grey = {0.5f, 0.5f, 0.5f};
  BodyRecord planet = test::test_body("P", SurfaceKind::BarrenRock, 6.371e6);
  BodyRecord moon = test::test_body("M", SurfaceKind::BarrenRock, 1.737e6, 1);
  planet.appearance.colours = moon.appearance.colours = {grey, grey, grey};
  // The star far behind the camera; the two bodies 15 degrees either side of the view's axis.
  const double d = 5.5e8;
  test::put_system(f.sim, {test::test_root(), planet, moon}, {{}, {-1.5e8, 0.0, -AU}, {1.5e8, 0.0, -AU}},
                   {0.0, 0.0, -AU + d});
  f.sim.exposure = 0.25 / (1361.0 / PI);
  f.sim.exposure_bias = 0.0;
  const Screenshot shot = draw(f.sim, 0, 0.045f);
  // Where the centres project: 160 x tan(15 deg) / tan(30 deg) = 74 pixels either side.
  const uint32_t left = WIDTH / 2 - 74, right = WIDTH / 2 + 74, cy = HEIGHT / 2;
  const int planet_px = lit_in(shot, left - 40, cy - 40, left + 40, cy + 40, 60);
  const int moon_px = lit_in(shot, right - 40, cy - 40, right + 40, cy + 40, 60);
  std::printf("[ moon ] planet %d lit pixels, moon %d\n", planet_px, moon_px);
  EXPECT_GT(planet_px, 25) << "the planet's disc (43 pixels)";
  EXPECT_GT(moon_px, 0) << "the moon shows";
  EXPECT_LT(moon_px, planet_px) << "and glows no larger than its planet";
}

// A cool red dwarf (2,560 K) seen from where its planets circle, at the
// exposure the eye settles on there, with the default tone mapping and bloom:
// its disc, far brighter than white, and its glare read orange-red, as its
// colour says, not lemon yellow. The colour (1, 0.367, 0) is the black body's
// at that temperature, worked out apart from the program.
TEST_F(BodyView, ACoolStarReadsOrangeRed) {
  test::SimFixture f;
  f.sim.fov = PI / 3.0;
  f.sim.orientation = QUAT_IDENTITY;
  BodyRecord star = test::test_root(8.29e7);
  star.temperature_k = 2560.0;
  star.luminosity_w = 5.53e-4 * test::SUN_LUMINOSITY_W;
  star.appearance.colours = {Rgb{1.0f, 0.367f, 0.0f}, Rgb{1.0f, 0.367f, 0.0f}, Rgb{1.0f, 0.367f, 0.0f}};
  const double d = 4.34e9;  // 0.029 AU: the star 5.3 pixels in radius
  test::put_system(f.sim, {star}, {{}}, {0.0, 0.0, d});
  const double irradiance = star.luminosity_w / (4.0 * PI * d * d);
  f.sim.exposure = 0.25 / (irradiance / PI);  // the level a lit planet there would be shown at
  f.sim.exposure_bias = 0.0;
  const Screenshot shot = draw(f.sim, 0, 0.045f);
  const uint32_t cx = WIDTH / 2, cy = HEIGHT / 2;
  // The disc's centre, two pixels in, and the glare four and eight pixels out.
  for (uint32_t dx : {0u, 3u, 9u, 13u}) {
    const std::array<uint8_t, 3> c = test::rgb_at(shot, cx + dx, cy);
    SCOPED_TRACE(::testing::Message() << dx << " pixels right of the centre: " << int(c[0]) << "," << int(c[1]) << ","
                                      << int(c[2]));
    EXPECT_GT(c[0], 40) << "seen";
    EXPECT_LT(c[1], 0.78 * c[0]) << "green well below red";
    EXPECT_LT(c[2], 0.25 * c[0]) << "hardly any blue";
  }
  EXPECT_GT(test::rgb_at(shot, cx, cy)[0], 230) << "the disc is at full brightness";
}

}  // namespace
}  // namespace orvessa::render
