// A galaxy seen from close by, its sprite's quad reaching past the frame's
// edges: every texel the deep-sky pass writes into "hdr" along the frame's
// edges is finite and no brighter than the galaxy's core, and the corners,
// which look past the galaxy's light, stay black. Where the quad is clipped
// at the frame's edge, a fragment's place on the screen carried from the
// vertices could come out not finite, which the output showed white with a
// wide glow; and an elliptical galaxy's light reached without end along its
// disc's normal, into the corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "astro/vec_math.h"
#include "data/dso.h"
#include "render/gpu_test_support.h"
#include "render/renderer.h"
#include "render/scene_camera.h"
#include "render/sky_setup.h"
#include "render/sky_test_support.h"
#include "sim/scene_assembly.h"

namespace orvessa::render {
namespace {

// Centaurus A as the public catalogue gives it: an elliptical galaxy 25.7
// arcminutes across, 16 million light-years away.
constexpr const char* CENTAURUS_A =
    R"({"objects":[{"n": ["Centaurus A", "NGC 5128", "Caldwell 77"], "k": 1, "ra": 201.365069, "de": -43.01911,)"
    R"( "d": 15981700.0, "a": 25.7, "b": 20.0, "pa": 42, "v": 6.84, "h": "S0 pec"}]})";

constexpr const char* LOAD_WGSL = R"(
@group(0) @binding(7) var probe_tex: texture_2d<f32>;
fn probe(i: u32, x: vec4<u32>) -> vec4<u32> {
  return bitcast<vec4<u32>>(textureLoad(probe_tex, vec2<i32>(i32(x.x), i32(x.y)), 0));
}
)";

// The brightest channel of "hdr" over `where` (texel x, y in the first two
// words), or NaN when one is not finite.
float hdr_peak(const Renderer& r, const std::vector<test::Words>& where) {
  Result<std::vector<test::Words>> texels = test::run_probe(r, LOAD_WGSL, where, {}, &r.post.hdr_view);
  EXPECT_TRUE(texels.ok()) << texels.error();
  if (!texels.ok()) return NAN;
  float peak = 0.0f;
  for (const test::Words& t : *texels) {
    for (int c = 0; c < 3; ++c) {
      const float v = test::word_float(t[c]);
      if (!std::isfinite(v)) return NAN;
      peak = std::max(peak, v);
    }
  }
  return peak;
}

// The texels within `band` of the frame's edges.
std::vector<test::Words> edge_band(uint32_t width, uint32_t height, uint32_t band) {
  std::vector<test::Words> where;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      if (x < band || y < band || x + band >= width || y + band >= height) where.push_back({x, y, 0, 0});
  return where;
}

struct Size {
  uint32_t width, height;
};

TEST(DeepSkyFrameEdge, TheArrivalAtAGalaxyShowsOnlyTheGalaxy) {
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  Result<DsoCatalogue> catalogue = decode_dso_catalogue(CENTAURUS_A);
  ASSERT_TRUE(catalogue.ok()) << catalogue.error();
  const DsoObject& galaxy = catalogue->objects.at(0);
  const std::vector<Inst> sprite = galaxy_instances(*catalogue);
  ASSERT_EQ(sprite.size(), 1u);
  for (const Size size : {Size{1920, 1080}, Size{1600, 900}}) {
    Result<Renderer> made = Renderer::create_offscreen({size.width, size.height, gpu::WGPUTextureFormat::RGBA8UnormSrgb});
    ORV_NEED(made, "A GPU renderer");
    Renderer& r = *made;
    r.faces_done = CUBE_FACES;
    replace_galaxy_cube(r, 64);  // a black sky: the picture holds the galaxy alone
    create_sky_bind_group(r);
    // The trip stops 2.6 radii from the galaxy, where its quad changes from
    // one that covers the screen to one that faces the camera: just inside
    // and just outside, the quad's sides level with the frame's and turned.
    for (const double radii : {2.59, 2.61}) {
      for (const double roll : {0.0, 0.8}) {
        const std::string where = fmt::format("{} x {}, {} radii, roll {}", size.width, size.height, radii, roll);
        // The camera as the program frames it, turned about its view axis.
        const Quat orientation = quat_mul(rotation_between(galaxy.direction, {0.0, 1.0, 0.0}), axis_rotation(2, roll));
        const double fov = 60.0 * 3.14159265358979 / 180.0;
        RenderFrame f;
        f.globals = test::camera_globals({0, 0, -1}, {0, 1, 0}, static_cast<float>(fov), size.width, size.height);
        f.globals.view_proj = view_projection(orientation, fov, static_cast<double>(size.width) / size.height);
        f.globals.inv_view_proj = invert_matrix(f.globals.view_proj);
        const double from_sun = galaxy.distance - radii * galaxy.radius;
        f.dso = DsoU{{static_cast<float>(galaxy.direction[0] * from_sun), static_cast<float>(galaxy.direction[1] * from_sun),
                      static_cast<float>(galaxy.direction[2] * from_sun), 1.0f},
                     {1.5f, 0.0f, 0.0f, 0.0f}};
        f.deep_sky = sprite;
        f.bloom = 0.045f;
        const Screenshot shot = test::still_frame(r, f);
        ASSERT_EQ(shot.width, size.width) << where;
        const uint32_t cx = size.width / 2, cy = size.height / 2;
        const float core = hdr_peak(r, {{cx - 1, cy - 1, 0, 0}, {cx, cy - 1, 0, 0}, {cx - 1, cy, 0, 0}, {cx, cy, 0, 0}});
        EXPECT_GT(core, 0.1f) << where << ": the galaxy's core is in view";
        const float edges = hdr_peak(r, edge_band(size.width, size.height, 12));
        EXPECT_TRUE(std::isfinite(edges)) << where << ": a texel at the frame's edge is not finite";
        EXPECT_LE(edges, core) << where;
        // Its light ends 1.8 radii from its centre; the corners look past it,
        // at 1.97 radii and more.
        const uint32_t w = size.width, h = size.height;
        for (const auto& [x0, y0] : {std::pair{0u, 0u}, {w - 12, 0u}, {0u, h - 12}, {w - 12, h - 12}}) {
          std::vector<test::Words> corner;
          for (uint32_t y = y0; y < y0 + 12; ++y)
            for (uint32_t x = x0; x < x0 + 12; ++x) corner.push_back({x, y, 0, 0});
          EXPECT_EQ(hdr_peak(r, corner), 0.0f) << where << ", the corner at " << x0 << ", " << y0;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvessa::render
