// The bodies' pipeline created on the GPU library's workers: the frames go on
// without bodies until it is made, then the bodies are drawn, on the software
// Vulkan driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "render/body_setup.h"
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

// The mean of the red, green and blue sums over the 7 x 7 pixels at the
// middle of an image whose pixel (x, y) starts at `pixel(x, y)`.
template <class Pixel>
double centre_light(uint32_t width, uint32_t height, Pixel pixel) {
  double sum = 0.0;
  for (uint32_t y = height / 2 - 3; y <= height / 2 + 3; ++y)
    for (uint32_t x = width / 2 - 3; x <= width / 2 + 3; ++x) {
      const uint8_t* c = pixel(x, y);
      sum += c[0] + c[1] + c[2];
    }
  return sum / 49.0;
}
double centre_light(const Screenshot& s) {
  return centre_light(s.width, s.height, [&](uint32_t x, uint32_t y) { return &s.rgb[(size_t{y} * s.width + x) * 3]; });
}
double centre_light(const gpu::Image& s) {
  return centre_light(s.width, s.height, [&](uint32_t x, uint32_t y) { return s.texel(x, y); });
}

void frames_without_bodies_until_the_pipeline_comes(bool keep) {
  constexpr uint32_t W = 160, H = 96;
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  Result<Renderer> made = Renderer::create_offscreen({W, H, gpu::WGPUTextureFormat::RGBA8UnormSrgb});
  ORV_NEED((made.ok() ? Status{} : fail(made.error())), "An offscreen renderer");
  Renderer& set_up = *made;
  // The pipelines keep what they need of their modules: the set-up lets go of them.
  const ShaderModules& m = set_up.modules;
  EXPECT_FALSE(m.sky || m.stars || m.orbit || m.body || m.galaxy || m.post || m.text || m.dso);
  set_up.faces_done = CUBE_FACES;
  replace_galaxy_cube(set_up, 64);
  create_sky_bind_group(set_up);
  create_body_bind_group(set_up);
  // As in the program's window on a device that renders on the CPU.
  set_up.pipelines.bodies = {};
  set_up.bodies_on_workers = true;
  set_up.keeps_still_pictures = keep;
  if (keep) {
    set_up.surface_config.usage |= gpu::WGPUTextureUsage_CopyDst;
    set_up.configure_surface();
  }

  // A grey planet 23 pixels in radius straight ahead, lit from behind the camera.
  test::SimFixture f;
  f.sim.fov = PI / 3.0;
  f.sim.orientation = QUAT_IDENTITY;
  BodyRecord planet = test::test_body("P", SurfaceKind::BarrenRock, 4.0e7);
  planet.appearance.colours = {Rgb{0.5f, 0.5f, 0.5f}, Rgb{0.5f, 0.5f, 0.5f}, Rgb{0.5f, 0.5f, 0.5f}};
  const double d = 4.0e7 / std::tan(23.0 / (H / 2.0) * std::tan(PI / 6.0));
  test::put_system(f.sim, {test::test_root(), planet}, {{}, {0.0, 0.0, -AU}}, {0.0, 0.0, -AU + d});
  f.sim.exposure = 0.25 / (1361.0 / PI);
  f.sim.exposure_bias = 0.0;
  f.sim.render_size = {W, H};
  f.sim.viewport = {W, H};
  f.sim.settings.auto_exposure = false;
  f.sim.show_orbits = false;
  assemble_scene(f.sim, 0.0);
  RenderFrame frame;
  frame.globals = f.sim.globals;
  frame.globals.cam_stars = {0, 0, 0, -1};
  frame.bodies = f.sim.body_draws;
  frame.tonemapper = 2;
  frame.bloom = 0.0f;
  frame.still = keep;

  // A frame as the program draws it: where the still view's picture is
  // kept, the frame's own image (a kept picture or one band of a whole one),
  // whose dither lights black by a few levels; else drawn whole.
  const auto shown = [&](Renderer& r) {
    if (!keep) return centre_light(test::still_frame(r, frame));
    RenderFrame next = frame;
    test::take_applied_settings(r, next);
    EXPECT_FALSE(r.render_frame(next).has_value());
    return centre_light(test::output_image(r));
  };
  const double first = shown(set_up);
  EXPECT_LT(first, 10.0) << "a frame before the pipeline is started, without the planet";
  EXPECT_FALSE(set_up.pipelines.bodies);
  // As the program's set-up does: started, then the renderer handed on.
  start_body_objects(set_up);
  Renderer r = std::move(set_up);

  // The pipeline comes while frames are drawn; each frame without it shows no planet.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  uint32_t frames_without = 0;
  double light = 0.0;
  while (std::chrono::steady_clock::now() < give_up) {
    light = shown(r);
    if (r.pipelines.bodies) break;
    EXPECT_LT(light, 10.0) << "a frame without the bodies' pipeline";
    ++frames_without;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(r.pipelines.bodies) << "the bodies' pipeline never came";
  EXPECT_FALSE(r.modules.body) << "the bodies' module is let go once their pipeline is made";
  std::printf("[ bodies ] %u frames without them; the planet's centre at %.1f\n", frames_without, light);
  EXPECT_GT(light, 40.0) << "the planet drawn from the frame that took the pipeline";
  EXPECT_GT(shown(r), 40.0);
}

// Drawn anew or, in a still view that keeps its picture, kept: either way
// the frame that takes the pipeline shows the planet, the latter without
// waiting for the bands of a whole picture.
TEST(BodySetup, FramesGoOnWithoutBodiesUntilTheLibraryHasMadeTheirPipeline) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "a still view's kept picture" : "drawn anew every frame");
    frames_without_bodies_until_the_pipeline_comes(keep);
  }
}

}  // namespace
}  // namespace orvessa::render
