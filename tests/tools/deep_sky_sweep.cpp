// Stands the camera at 1, 1.8, 2.6, 3.5 and 5 radii from every deep-sky
// object of a data pack, on the line from the Sun and looking at it as a
// trip's arrival does, and draws the object alone over a black sky at
// 800 x 500, 1600 x 900 and 1920 x 1080 on the software Vulkan driver. A
// frame with a saturated block (3 x 3 pixels or more, every channel 250 or
// above) within 8 pixels of an edge is printed with the object, the distance
// and the size, and counted.
//
//   VK_ICD_FILENAMES=<lavapipe json> deep_sky_sweep <pack folder> [first count]
//
// `first` and `count` pick a run of the pack's sprites (all of them by
// default). A tool for looking for such frames by hand; nothing of the program
// or the tests runs it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "astro/vec_math.h"
#include "base/log.h"
#include "data/dso.h"
#include "render/gpu/library.h"
#include "render/renderer.h"
#include "render/scene_camera.h"
#include "render/sky_setup.h"
#include "render/sky_test_support.h"
#include "sim/scene_assembly.h"

namespace {

using namespace orvessa;
using namespace orvessa::render;

constexpr double RADII[] = {1.0, 1.8, 2.6, 3.5, 5.0};
constexpr uint32_t SIZES[][2] = {{800, 500}, {1600, 900}, {1920, 1080}};
constexpr uint32_t EDGE = 8;
constexpr uint8_t SATURATED = 250;

bool saturated(const Screenshot& s, uint32_t x, uint32_t y) {
  for (uint8_t c : test::rgb_at(s, x, y))
    if (c < SATURATED) return false;
  return true;
}

// The top-left corner of a saturated 3 x 3 block that touches the band of
// EDGE pixels along the frame's edges, if there is one.
std::optional<std::pair<uint32_t, uint32_t>> saturated_edge_block(const Screenshot& s) {
  for (uint32_t y = 0; y + 2 < s.height; ++y) {
    for (uint32_t x = 0; x + 2 < s.width; ++x) {
      const bool near_edge = x < EDGE || y < EDGE || x + 3 + EDGE > s.width || y + 3 + EDGE > s.height;
      if (!near_edge) continue;
      bool block = true;
      for (uint32_t dy = 0; dy < 3 && block; ++dy)
        for (uint32_t dx = 0; dx < 3 && block; ++dx) block = saturated(s, x + dx, y + dy);
      if (block) return std::make_pair(x, y);
    }
  }
  return std::nullopt;
}

// The program's frame of a camera `radii` object radii short of `object`,
// looking at it with the galactic north up.
RenderFrame arrival(const DsoObject& object, double radii, uint32_t width, uint32_t height) {
  const double fov = 60.0 * 3.14159265358979 / 180.0;
  const Quat orientation = rotation_between(object.direction, {0.0, 1.0, 0.0});
  RenderFrame f;
  f.globals = test::camera_globals({0, 0, -1}, {0, 1, 0}, static_cast<float>(fov), width, height);
  f.globals.view_proj = view_projection(orientation, fov, static_cast<double>(width) / height);
  f.globals.inv_view_proj = invert_matrix(f.globals.view_proj);
  const double from_sun = object.distance - radii * object.radius;
  f.dso = DsoU{{static_cast<float>(object.direction[0] * from_sun), static_cast<float>(object.direction[1] * from_sun),
                static_cast<float>(object.direction[2] * from_sun), 1.0f},
               {1.5f, 0.0f, 0.0f, 0.0f}};
  f.bloom = 0.045f;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: deep_sky_sweep <pack folder> [first count]\n");
    return 2;
  }
  log::configure_from_environment();
  Result<DsoCatalogue> catalogue = load_dso_catalogue(argv[1]);
  if (!catalogue.ok()) {
    std::fprintf(stderr, "%s\n", catalogue.error().c_str());
    return 1;
  }
  // The objects that get a sprite, in the order of their sprites.
  std::vector<const DsoObject*> objects;
  for (const DsoObject& o : catalogue->objects)
    if (o.kind != 3) objects.push_back(&o);
  const size_t first = argc == 4 ? std::min<size_t>(std::strtoull(argv[2], nullptr, 10), objects.size()) : 0;
  const size_t count = argc == 4 ? std::min<size_t>(std::strtoull(argv[3], nullptr, 10), objects.size() - first)
                                 : objects.size();
  if (Result<const gpu::Procs*> loaded = gpu::load_procs({ORV_GPU_LIBRARY}); !loaded.ok()) {
    std::fprintf(stderr, "%s\n", loaded.error().c_str());
    return 1;
  }

  size_t frames = 0, found = 0;
  for (const auto& size : SIZES) {
    Result<Renderer> made = Renderer::create_offscreen({size[0], size[1], gpu::WGPUTextureFormat::RGBA8UnormSrgb});
    if (!made.ok()) {
      std::fprintf(stderr, "%s\n", made.error().c_str());
      return 1;
    }
    Renderer& r = *made;
    r.faces_done = CUBE_FACES;
    replace_galaxy_cube(r, 64);  // a black sky: each frame holds its object alone
    create_sky_bind_group(r);
    for (size_t i = first; i < first + count; ++i) {
      const DsoObject& object = *objects[i];
      const std::vector<Inst> sprite = galaxy_instances(DsoCatalogue{{object}, 0});
      for (const double radii : RADII) {
        RenderFrame f = arrival(object, radii, size[0], size[1]);
        f.deep_sky = sprite;
        const Screenshot shot = test::still_frame(r, f);
        ++frames;
        if (const auto block = saturated_edge_block(shot)) {
          ++found;
          std::printf("%s (sprite %zu, kind %u): %g radii at %u x %u, saturated block at %u, %u\n",
                      object.names.empty() ? "(no name)" : object.names[0].c_str(), i, object.kind, radii, size[0],
                      size[1], block->first, block->second);
        }
      }
    }
  }
  std::printf("%zu frames of %zu objects, %zu with a saturated block at an edge or corner\n", frames, count, found);
  return 0;
}
