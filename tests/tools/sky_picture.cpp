// Draws the sky seen from near the Sun, looking toward the galactic centre,
// with a synthetic list of resolved stars and one of deep-sky objects, on the
// software Vulkan driver, and writes the picture as PNG.
//
//   VK_ICD_FILENAMES=<lavapipe json> sky_picture [out.png] [width height] [cube_res] [steps]
//                                                [x y z radius sky_gain]
//
// The last five place the sky camera elsewhere (galactocentric light-years,
// resolved-star radius) with that sky gain, e.g. 0 0 0 25 0.7 for the
// galactic centre beside its black hole; the picture's mean and brightest
// byte are printed.
//
// A tool for looking at the sky passes by eye; nothing of the program runs it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/splitmix.h"
#include "platform/files.h"
#include "render/gpu/library.h"
#include "render/png.h"
#include "render/renderer.h"
#include "render/scene_camera.h"

namespace {

using namespace orvessa;
using namespace orvessa::render;
using test::V3;

// Colours of the star classes' light (linear), O to M.
constexpr V3 CLASS_COLOURS[] = {{0.62f, 0.72f, 1.0f}, {0.72f, 0.80f, 1.0f}, {0.95f, 0.95f, 1.0f},
                                {1.0f, 0.96f, 0.88f}, {1.0f, 0.88f, 0.70f}, {1.0f, 0.72f, 0.45f},
                                {1.0f, 0.55f, 0.32f}};

StarIn star(V3 dir, float distance, float luminosity, V3 colour) {
  const V3 d = test::unit3(dir);
  return StarIn{{d[0] * distance, d[1] * distance, d[2] * distance, luminosity}, {colour[0], colour[1], colour[2], 0}};
}

// A bubble of 218.6 ly around the camera: mostly faint red and orange dwarfs,
// fewer bright white and blue stars; and five bright stars in view whose
// colours are easy to tell apart.
std::vector<StarIn> star_list() {
  std::vector<StarIn> stars;
  uint64_t state = 2026;
  auto uniform = [&] { return static_cast<float>(splitmix_unit(state)); };
  for (int i = 0; i < 90000; ++i) {
    const float u = uniform();
    const int cls = u < 0.002f ? 0 : u < 0.01f ? 1 : u < 0.05f ? 2 : u < 0.12f ? 3 : u < 0.3f ? 4 : u < 0.55f ? 5 : 6;
    const float luminosity = std::pow(10.0f, 3.5f - 0.9f * static_cast<float>(cls) + 0.6f * (uniform() - 0.5f));
    const float z = 2.0f * uniform() - 1.0f;
    const float phi = 6.2831853f * uniform();
    const float ring = std::sqrt(1.0f - z * z);
    stars.push_back(star({ring * std::cos(phi), z, ring * std::sin(phi)}, 218.6f * std::cbrt(uniform()), luminosity,
                         CLASS_COLOURS[cls]));
  }
  stars.push_back(star({-0.30f, -0.28f, -1.0f}, 30.0f, 400.0f, CLASS_COLOURS[0]));   // blue giant
  stars.push_back(star({0.10f, -0.33f, -1.0f}, 25.0f, 40.0f, CLASS_COLOURS[2]));     // white, magnitude 0
  stars.push_back(star({0.45f, 0.30f, -1.0f}, 20.0f, 30.0f, CLASS_COLOURS[3]));      // yellow
  stars.push_back(star({-0.65f, 0.38f, -1.0f}, 40.0f, 150.0f, CLASS_COLOURS[5]));    // orange giant
  stars.push_back(star({0.75f, -0.20f, -1.0f}, 60.0f, 900.0f, CLASS_COLOURS[6]));    // red supergiant
  return stars;
}

// One deep-sky object at `distance` light-years along `dir` with `radius`
// light-years; galaxies are tilted so that their disc shows the axis ratio.
Inst object(V3 dir, float distance, float radius, int kind, float ratio, float radiance, float seed, bool barred) {
  const V3 d = test::unit3(dir);
  const V3 x = test::unit3(test::cross3({0, 1, 0}, d));
  const V3 y = test::cross3(d, x);
  const float tilt = std::sqrt(1.0f - ratio * ratio);
  const V3 u2 = {y[0] * ratio + d[0] * tilt, y[1] * ratio + d[1] * tilt, y[2] * ratio + d[2] * tilt};
  return Inst{{d[0] * distance, d[1] * distance, d[2] * distance, radius},
              {x[0], x[1], x[2], static_cast<float>(kind)},
              {u2[0], u2[1], u2[2], ratio},
              {radiance, seed, barred ? 1.0f : 0.0f, 0.0f}};
}

std::vector<Inst> deep_sky_list() {
  return {
      object({-0.42f, 0.30f, -1.0f}, 2.0e6f, 1.5e5f, 0, 0.45f, 1.5f, 117.0f, false),  // spiral, tilted
      object({0.38f, 0.33f, -1.0f}, 3.0e6f, 1.6e5f, 0, 1.0f, 1.5f, 402.0f, true),    // barred spiral, face-on
      object({0.22f, -0.36f, -1.0f}, 4.0e6f, 1.2e5f, 1, 0.7f, 1.5f, 56.0f, false),   // elliptical
      object({-0.62f, -0.34f, -1.0f}, 1.0e6f, 3.0e4f, 2, 0.6f, 1.2f, 733.0f, false), // irregular
      object({-0.12f, 0.05f, -1.0f}, 4000.0f, 150.0f, 5, 1.0f, 1.0f, 21.0f, false),  // emission nebula
      object({0.60f, -0.08f, -1.0f}, 15000.0f, 200.0f, 4, 1.0f, 2.0f, 300.0f, false),// globular cluster
      object({-0.80f, 0.10f, -1.0f}, 2000.0f, 15.0f, 7, 1.0f, 1.5f, 77.0f, false),   // planetary nebula
      object({0.82f, 0.16f, -1.0f}, 6000.0f, 80.0f, 8, 1.0f, 1.5f, 640.0f, false),   // supernova remnant
      object({0.05f, 0.40f, -1.0f}, 400.0f, 8.0f, 6, 1.0f, 1.0f, 5.0f, false),      // reflection nebula
  };
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "sky.png";
  const uint32_t width = argc > 3 ? static_cast<uint32_t>(std::atoi(argv[2])) : 1280;
  const uint32_t height = argc > 3 ? static_cast<uint32_t>(std::atoi(argv[3])) : 720;
  const uint32_t cube_res = argc > 4 ? static_cast<uint32_t>(std::atoi(argv[4])) : 1024;
  const float steps = argc > 5 ? static_cast<float>(std::atof(argv[5])) : 128.0f;
  Vec4f sky_camera = {0.0f, 65.0f, 26000.0f, 218.6f};  // the Sun, galactocentric light-years
  float sky_gain = 1.0f;
  if (argc > 10) {
    for (int i = 0; i < 4; ++i) sky_camera[i] = static_cast<float>(std::atof(argv[6 + i]));
    sky_gain = static_cast<float>(std::atof(argv[10]));
  }

  log::configure_from_environment();
  if (Result<const gpu::Procs*> loaded = gpu::load_procs({ORV_GPU_LIBRARY}); !loaded.ok()) {
    std::fprintf(stderr, "%s\n", loaded.error().c_str());
    return 1;
  }
  Result<Renderer> made = Renderer::create_offscreen({width, height, gpu::WGPUTextureFormat::RGBA8UnormSrgb});
  if (!made.ok()) {
    std::fprintf(stderr, "%s\n", made.error().c_str());
    return 1;
  }
  Renderer& r = *made;
  const std::vector<StarIn> stars = star_list();
  const std::vector<Inst> deep_sky = deep_sky_list();

  RenderFrame frame;
  frame.globals = test::camera_globals({0, 0, -1}, {0, 1, 0}, 70.0f * 3.14159265f / 180.0f, width, height);
  frame.dso = DsoU{{0.0f, 0.0f, 0.0f, 1.0f}, {1.5f, 0.0f, 0.0f, 0.0f}};
  frame.stars = stars;
  frame.deep_sky = deep_sky;
  frame.deep_sky_shown = true;
  frame.globals.params[2] = sky_gain;
  frame.sky_camera = sky_camera;
  frame.milky_way_brightness = 0.003f;  // the default galaxy_brightness 1 x 0.003
  frame.sky_restart = true;
  frame.cube_res = cube_res;
  frame.galaxy_steps = steps;
  frame.bloom = 0.05f;
  int frames = 0;
  while (r.faces_done < CUBE_FACES) {
    r.render_frame(frame);
    // One band at a time: a queue of them could outlast the read-back's wait.
    if (Status idle = r.wait_until_idle(); !idle.ok()) {
      std::fprintf(stderr, "%s\n", idle.error().c_str());
      return 1;
    }
    frame.stars.reset();
    frame.deep_sky.reset();
    frame.sky_restart = false;
    ++frames;
  }
  frame.screenshot = true;
  std::optional<Screenshot> shot = r.render_frame(frame);
  if (!shot) {
    std::fprintf(stderr, "The frame could not be read back.\n");
    return 1;
  }
  Result<std::vector<uint8_t>> png = encode_png(shot->rgb, shot->width, shot->height);
  if (!png.ok()) {
    std::fprintf(stderr, "%s\n", png.error().c_str());
    return 1;
  }
  if (std::error_code e = platform::write_file_atomic(out, std::span<const uint8_t>(*png))) {
    std::fprintf(stderr, "Could not write %s: %s\n", out.c_str(), e.message().c_str());
    return 1;
  }
  double mean = 0.0;
  uint8_t most = 0;
  for (uint8_t b : shot->rgb) {
    mean += b;
    most = std::max(most, b);
  }
  mean /= static_cast<double>(shot->rgb.size());
  std::printf("%s: %u x %u after %d frames (cube %u, %g steps); bytes: mean %.1f, brightest %u\n", out.c_str(),
              shot->width, shot->height, frames + 1, cube_res, steps, mean, most);
  return 0;
}
