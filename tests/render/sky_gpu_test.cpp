// The sky set-up and the sky and deep-sky passes on the software Vulkan
// driver: the modules compile without a message and the pipelines without an
// error; the sky pass shows the galaxy cube the right way round on every
// face; deep-sky sprites show where their objects are, also far off the axis
// of the view, and follow their culling rules.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "render/gpu/device.h"
#include "render/gpu/shader.h"
#include "render/pipelines.h"
#include "render/renderer.h"
#include "render/scene_camera.h"
#include "render/sky_setup.h"
#include "render/sky_test_support.h"

namespace orvessa::render {
namespace {

using namespace gpu;

class SkySetUp : public test::SharedRenderer {};
class SkyPass : public test::SharedRenderer {};
class DeepSky : public test::SharedRenderer {};

constexpr float PI_F = 3.14159265f;

TEST_F(SkySetUp, ModulesCompileCleanlyAndPipelinesRaiseNoError) {
  Renderer& r = renderer();
  for (const char* m : {"sky", "stars", "orbit", "galaxy", "dso"}) {
    Result<Shader> shader = create_shader_module(r.instance, r.device, m, module_source(m));
    ASSERT_TRUE(shader.ok()) << shader.error();
    for (const ShaderMessage& message : shader->messages) ADD_FAILURE() << describe(message, m);
  }

  test::LogCapture log;
  for (WGPUErrorFilter filter : {WGPUErrorFilter::Validation, WGPUErrorFilter::OutOfMemory, WGPUErrorFilter::Internal}) {
    push_error_scope(r.device, filter);
  }
  create_sky_objects(r);
  for (int i = 0; i < 3; ++i) {
    Result<std::optional<GpuError>> caught = pop_error_scope(r.instance, r.device);
    ASSERT_TRUE(caught.ok()) << caught.error();
    EXPECT_FALSE(caught->has_value()) << error_type_name((*caught)->type) << ": " << (*caught)->message;
  }
  EXPECT_TRUE(log.records().empty()) << log.records().front();
  EXPECT_TRUE(r.pipelines.sky && r.pipelines.stars && r.pipelines.orbits && r.pipelines.deep_sky && r.pipelines.galaxy);
  ASSERT_TRUE(r.galaxy_cube.has_value());
  EXPECT_EQ(r.galaxy_cube->size, INITIAL_CUBE_SIZE);
  const Procs& p = procs();
  EXPECT_EQ(p.texture_get_width(r.galaxy_cube->texture.get()), INITIAL_CUBE_SIZE);
  EXPECT_EQ(p.texture_get_height(r.galaxy_cube->texture.get()), INITIAL_CUBE_SIZE);
  EXPECT_EQ(p.texture_get_format(r.galaxy_cube->texture.get()), r.cube_format);
  for (const TextureView& face : r.galaxy_cube->face_views) EXPECT_TRUE(face);
  EXPECT_TRUE(r.galaxy_cube->cube_view);

  // A new cube of another size, and the bind groups rebuilt on it.
  push_error_scope(r.device, WGPUErrorFilter::Validation);
  replace_galaxy_cube(r, 512);
  create_sky_bind_group(r);
  create_body_bind_group(r);
  Result<std::optional<GpuError>> caught = pop_error_scope(r.instance, r.device);
  ASSERT_TRUE(caught.ok()) << caught.error();
  EXPECT_FALSE(caught->has_value()) << (*caught)->message;
  EXPECT_EQ(p.texture_get_width(r.galaxy_cube->texture.get()), 512u);
}

RenderFrame looking(test::V3 forward, test::V3 up, float fov_degrees) {
  RenderFrame f;
  f.globals = test::camera_globals(forward, up, fov_degrees * PI_F / 180.0f, test::SharedRenderer::WIDTH,
                                   test::SharedRenderer::HEIGHT);
  f.tonemapper = 2;
  return f;
}

uint32_t sum_of(const std::array<uint8_t, 3>& c) { return c[0] + c[1] + c[2]; }

// The brightest pixel's value (the sum of its channels) and the centroid of
// the image's bright core, in pixels from the top-left corner: the pixels
// above half the brightest, each weighted by how far it stands above that.
struct Core {
  uint32_t peak = 0;
  double x = 0;
  double y = 0;
};
Core bright_core(const Screenshot& s) {
  Core core;
  for (uint32_t y = 0; y < s.height; ++y)
    for (uint32_t x = 0; x < s.width; ++x) core.peak = std::max(core.peak, sum_of(test::rgb_at(s, x, y)));
  double sx = 0, sy = 0, sw = 0;
  for (uint32_t y = 0; y < s.height; ++y) {
    for (uint32_t x = 0; x < s.width; ++x) {
      const double w = static_cast<double>(sum_of(test::rgb_at(s, x, y))) - core.peak / 2.0;
      if (w <= 0) continue;
      sx += w * (x + 0.5);
      sy += w * (y + 0.5);
      sw += w;
    }
  }
  if (sw > 0) {
    core.x = sx / sw;
    core.y = sy / sw;
  }
  return core;
}

// The cube drawn from the Sun (a whole refresh at edge 64), then the sky seen
// through it: towards the galactic centre the Milky Way is a bright band along
// the middle of the image, brighter than towards the pole; the sky gain
// scales it and 0 leaves black.
TEST_F(SkyPass, ShowsTheGalaxyCubeTheRightWayRound) {
  Renderer& r = renderer();
  RenderFrame f = looking({0, 0, -1}, {0, 1, 0}, 90.0f);
  f.sky_camera = {0.0f, 65.0f, 26000.0f, 200.0f};
  f.milky_way_brightness = 0.01f;
  f.cube_res = 64;
  f.sky_restart = true;
  r.render_frame(f);
  f.sky_restart = false;
  for (int i = 0; i < 5; ++i) r.render_frame(f);
  ASSERT_EQ(r.faces_done, CUBE_FACES) << "a face a frame at edge 64 and 128 steps";

  const Screenshot centre = test::still_frame(r, f);
  const uint32_t mid = sum_of(test::rgb_at(centre, WIDTH / 2, HEIGHT / 2));
  const uint32_t top = sum_of(test::rgb_at(centre, WIDTH / 2, 1));
  const uint32_t bottom = sum_of(test::rgb_at(centre, WIDTH / 2, HEIGHT - 2));
  EXPECT_GT(mid, 2 * top) << "the band runs along the middle row";
  EXPECT_GT(mid, 2 * bottom);

  const Screenshot pole = test::still_frame(r, looking({0, 1, 0}, {0, 0, -1}, 90.0f));
  EXPECT_GT(mid, 2 * sum_of(test::rgb_at(pole, WIDTH / 2, HEIGHT / 2))) << "the galactic pole is darker";

  RenderFrame brighter = f;
  brighter.globals.params[2] = 2.0f;
  EXPECT_GT(sum_of(test::rgb_at(test::still_frame(r, brighter), WIDTH / 2, HEIGHT / 2)), mid) << "sky gain 2";
  RenderFrame dark = f;
  dark.globals.params[2] = 0.0f;
  const Screenshot black = test::still_frame(r, dark);
  EXPECT_EQ(test::brightest(black, 0, 0, WIDTH - 1, HEIGHT - 1), 0) << "sky gain 0";
}

// The galaxy seen from far away is a bright blob toward its centre. For one
// direction on each face, off the face's centre along both of its axes, the
// camera is put far out on the other side of the galaxy, the cube refreshed
// from there, and the sky looked at along that direction: the blob must sit
// in the middle of the view. A face drawn mirrored, upside down or into
// another face's layer puts it elsewhere.
TEST_F(SkyPass, EveryFaceShowsAnOffCentreDirectionWhereItIs) {
  Renderer& r = renderer();
  // Layers +X, -X, +Y, -Y, +Z, -Z; each direction's largest part is its face's axis.
  const std::array<test::V3, CUBE_FACES> directions = {{{1.0f, 0.3f, 0.45f},
                                                        {-1.0f, -0.45f, 0.3f},
                                                        {0.45f, 1.0f, 0.3f},
                                                        {-0.3f, -1.0f, 0.45f},
                                                        {0.3f, -0.45f, 1.0f},
                                                        {-0.45f, 0.3f, -1.0f}}};
  constexpr float DISTANCE = 120000.0f;  // light-years from the galactic centre
  for (uint32_t face = 0; face < CUBE_FACES; ++face) {
    const test::V3 d = test::unit3(directions[face]);
    const test::V3 up = std::fabs(d[1]) > 0.9f ? test::V3{0, 0, -1} : test::V3{0, 1, 0};
    RenderFrame f = looking(d, up, 40.0f);
    f.sky_camera = {-d[0] * DISTANCE, -d[1] * DISTANCE, -d[2] * DISTANCE, 1.0f};
    f.milky_way_brightness = 1e-4f;
    f.cube_res = 64;
    f.sky_restart = true;
    r.render_frame(f);
    f.sky_restart = false;
    for (int i = 0; i < 5; ++i) r.render_frame(f);
    ASSERT_EQ(r.faces_done, CUBE_FACES);

    const Core core = bright_core(test::still_frame(r, f));
    EXPECT_GT(core.peak, 150u) << "face " << face << ": the galaxy is in view";
    EXPECT_NEAR(core.x, WIDTH / 2.0, 1.5) << "face " << face << " core at " << core.x << ", " << core.y;
    EXPECT_NEAR(core.y, HEIGHT / 2.0, 1.5) << "face " << face << " core at " << core.x << ", " << core.y;
  }
}

// One deep-sky object `distance` light-years along `dir`, `radius` light-years
// across, facing the camera (its first axis horizontal, the second vertical).
Inst object_at(test::V3 dir, float distance, float radius, float kind, float radiance = 1.0f) {
  const test::V3 d = test::unit3(dir);
  const test::V3 x = test::unit3(test::cross3({0, 1, 0}, d));
  const test::V3 y = test::cross3(d, x);
  return Inst{{d[0] * distance, d[1] * distance, d[2] * distance, radius},
              {x[0], x[1], x[2], kind},
              {y[0], y[1], y[2], 1.0f},
              {radiance, 7.0f, 0.0f, 0.0f}};
}

RenderFrame deep_sky_frame(const std::vector<Inst>& objects, float gain = 1.0f) {
  RenderFrame f = looking({0, 0, -1}, {0, 1, 0}, 60.0f);
  f.dso = DsoU{{0.0f, 0.0f, 0.0f, gain}, {1.5f, 0.0f, 0.0f, 0.0f}};
  f.deep_sky = std::span<const Inst>(objects);
  return f;
}

uint8_t whole(const Screenshot& s) { return test::brightest(s, 0, 0, s.width - 1, s.height - 1); }

TEST_F(DeepSky, SpritesShowWhereTheirObjectsAreAndFollowTheGain) {
  Renderer& r = renderer();
  r.faces_done = CUBE_FACES;
  replace_galaxy_cube(r, 64);  // a black cube: the image holds only the sprites
  create_sky_bind_group(r);
  // A spiral to the left, an elliptical to the right: 10 degrees off the axis,
  // 4 degrees in radius.
  const float off = std::tan(10.0f * PI_F / 180.0f);
  const float radius = std::tan(4.0f * PI_F / 180.0f) * 1.0e6f;
  const std::vector<Inst> galaxies = {object_at({-off, 0, -1}, 1.0e6f, radius, 0.0f),
                                      object_at({off, 0, -1}, 1.0e6f, radius, 1.0f)};
  const Screenshot shot = test::still_frame(r, deep_sky_frame(galaxies));
  const uint32_t dx = static_cast<uint32_t>(std::lround(off / std::tan(PI_F / 6.0f) * HEIGHT / 2));
  EXPECT_GT(test::brightest(shot, WIDTH / 2 - dx - 1, HEIGHT / 2 - 1, WIDTH / 2 - dx, HEIGHT / 2), 30) << "spiral";
  EXPECT_GT(test::brightest(shot, WIDTH / 2 + dx - 1, HEIGHT / 2 - 1, WIDTH / 2 + dx, HEIGHT / 2), 30) << "elliptical";
  EXPECT_EQ(test::brightest(shot, 0, 0, WIDTH - 1, 4), 0) << "nothing far above them";
  EXPECT_EQ(test::brightest(shot, WIDTH / 2 - 1, 0, WIDTH / 2, HEIGHT - 1), 0) << "nothing between them";

  // A gain of 0 hides every object; code 3 and unknown codes draw nothing
  // (codes are read as the integer part of w + 0.5: -1 would read as 0).
  EXPECT_EQ(whole(test::still_frame(r, deep_sky_frame(galaxies, 0.0f))), 0);
  const std::vector<Inst> codes = {object_at({0, 0, -1}, 1.0e6f, radius, 3.0f, 100.0f),
                                   object_at({0, 0, -1}, 1.0e6f, radius, 9.0f, 100.0f),
                                   object_at({0, 0, -1}, 1.0e6f, radius, -2.0f, 100.0f)};
  EXPECT_EQ(whole(test::still_frame(r, deep_sky_frame(codes))), 0);
}

TEST_F(DeepSky, TinyObjectsAreCulledAndSmallOnesKeepTheMinimumSize) {
  Renderer& r = renderer();
  r.faces_done = CUBE_FACES;
  replace_galaxy_cube(r, 64);
  create_sky_bind_group(r);
  // The angle of one pixel; an object whose 1.75 radii span `pixels` pixels,
  // centred on the pixel right of and below the image's centre.
  const float pix = 2.0f * std::tan(PI_F / 6.0f) / HEIGHT;
  const float half_pixel = 0.5f * pix;
  auto spanning = [&](float pixels, float radiance) {
    const float radius = std::tan(pixels * pix) / 1.75f * 1.0e4f;
    // A planetary nebula: its central star is bright.
    return object_at({half_pixel, -half_pixel, -1}, 1.0e4f, radius, 7.0f, radiance);
  };
  const std::vector<Inst> tiny = {spanning(0.1f, 1.0e6f)};
  EXPECT_EQ(whole(test::still_frame(r, deep_sky_frame(tiny))), 0) << "a tenth of a pixel is culled";
  const std::vector<Inst> small = {spanning(0.75f, 1.0e3f)};
  EXPECT_GT(whole(test::still_frame(r, deep_sky_frame(small))), 0) << "three quarters of a pixel is drawn";
}

TEST_F(DeepSky, ACameraInsideAnObjectSeesItAllAroundFadingAtTheCentre) {
  Renderer& r = renderer();
  r.faces_done = CUBE_FACES;
  replace_galaxy_cube(r, 64);
  create_sky_bind_group(r);
  // A planetary nebula of radius 10 ahead: its glow reaches 1.4 radii.
  auto at_distance = [&](float radii) {
    const std::vector<Inst> nebula = {object_at({0, 0, -1}, 10.0f * radii, 10.0f, 7.0f, 4.0f)};
    return test::still_frame(r, deep_sky_frame(nebula));
  };
  // At 0.5 radii the quad covers the screen and the shell lights the corners.
  const Screenshot inside = at_distance(0.5f);
  EXPECT_GT(test::brightest(inside, 0, 0, 1, 1), 0);
  EXPECT_GT(test::brightest(inside, WIDTH - 2, HEIGHT - 2, WIDTH - 1, HEIGHT - 1), 0);
  // At 2.7 radii it is a billboard again, with black corners.
  const Screenshot outside = at_distance(2.7f);
  EXPECT_GT(test::brightest(outside, WIDTH / 2 - 1, HEIGHT / 2 - 1, WIDTH / 2, HEIGHT / 2), 0);
  EXPECT_EQ(test::brightest(outside, 0, 0, 2, 2), 0);
  // At the centre its brightness has fallen to nothing.
  EXPECT_EQ(whole(at_distance(0.0f)), 0);
}

// A large sprite far off the axis: its quad is seen at a slant, so every
// fragment must rebuild its view ray from where it really is on the screen.
// The bright core of an elliptical galaxy (round: axis ratio 1) must sit
// where the object's centre projects, worked out here from the field of view
// alone.
TEST(DeepSkyPlacement, ALargeSpriteFarOffAxisIsCentredOnItsObject) {
  constexpr uint32_t W = 640, H = 360;
  constexpr float FOV_DEG = 70.0f;
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  Result<Renderer> made = Renderer::create_offscreen({W, H, WGPUTextureFormat::RGBA8UnormSrgb});
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;

  // 30 degrees off the axis, toward the lower left (30 degrees below the
  // horizontal on the screen); the sprite's half-angle is 0.3 rad.
  const float off = 30.0f * PI_F / 180.0f, tilt = 30.0f * PI_F / 180.0f;
  const test::V3 dir = {-std::sin(off) * std::cos(tilt), -std::sin(off) * std::sin(tilt), -std::cos(off)};
  const float distance = 1.0e5f;
  const float radius = distance * std::tan(0.3f) / 1.75f;
  const std::vector<Inst> galaxy = {object_at(dir, distance, radius, 1.0f, 0.5f)};

  RenderFrame f;
  f.globals = test::camera_globals({0, 0, -1}, {0, 1, 0}, FOV_DEG * PI_F / 180.0f, W, H);
  f.tonemapper = 2;
  f.dso = DsoU{{0.0f, 0.0f, 0.0f, 1.0f}, {1.5f, 0.0f, 0.0f, 0.0f}};
  f.deep_sky = std::span<const Inst>(galaxy);
  const Screenshot shot = test::still_frame(r, f);
  ASSERT_EQ(shot.width, W);

  // Where the centre projects: the tangent-plane offset over the tangent of
  // half the vertical field, in half-heights; y grows downwards.
  const double t = std::tan(FOV_DEG / 2.0 * std::numbers::pi / 180.0);
  const double want_x = W / 2.0 + dir[0] / -dir[2] / t * (H / 2.0);
  const double want_y = H / 2.0 - dir[1] / -dir[2] / t * (H / 2.0);

  const Core core = bright_core(shot);
  ASSERT_GT(core.peak, 150u) << "the galaxy's core is drawn";
  EXPECT_NEAR(core.x, want_x, 0.5) << "core at " << core.x << ", " << core.y;
  EXPECT_NEAR(core.y, want_y, 0.5) << "core at " << core.x << ", " << core.y;
}

}  // namespace
}  // namespace orvessa::render
