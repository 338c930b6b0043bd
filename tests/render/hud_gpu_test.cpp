// The HUD pass on the software Vulkan driver: its set-up compiles and builds
// without a message or an error, and what an instance draws where: the
// rectangle covers its pixels, straight alpha blends over what lies below, a
// ring has its radius and width, a glyph shows its atlas cell and cells that
// do not exist draw nothing. The scene under the HUD is black (an empty frame
// with a black galaxy cube).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "render/font_atlas.h"
#include "render/gpu/device.h"
#include "render/gpu/readback.h"
#include "render/gpu/shader.h"
#include "render/gpu_test_support.h"
#include "render/hud_objects.h"
#include "render/pipelines.h"
#include "render/renderer.h"

namespace orvessa::render {
namespace {

using namespace gpu;

constexpr uint32_t W = 96, H = 64;

// One renderer per surface format for the whole suite.
class Hud : public ::testing::Test {
 protected:
  static Renderer* renderer(WGPUTextureFormat format) {
    std::optional<Renderer>& r = format == WGPUTextureFormat::BGRA8Unorm ? plain() : srgb();
    if (!r) {
      if (!test::load_gpu_library().ok()) return nullptr;
      Result<Renderer> made = Renderer::create_offscreen({W, H, format});
      if (!made.ok()) return nullptr;
      r.emplace(std::move(*made));
      r->faces_done = CUBE_FACES;  // the galaxy cube stays black
    }
    return &*r;
  }
  static void TearDownTestSuite() {
    plain().reset();
    srgb().reset();
  }

 private:
  static std::optional<Renderer>& plain() {
    static std::optional<Renderer> r;
    return r;
  }
  static std::optional<Renderer>& srgb() {
    static std::optional<Renderer> r;
    return r;
  }
};

#define NEED_RENDERER(r, format)                                                              \
  Renderer* r = renderer(format);                                                            \
  if (!r) {                                                                                  \
    Status missing = test::load_gpu_library();                                               \
    if (missing.ok()) missing = fail("the offscreen renderer could not be made");            \
    ORV_NEED(missing, "A GPU renderer");                                                     \
  }

GIn rect(float x, float y, float w, float h, std::array<float, 4> colour) {
  return GIn{{x, y, w, h}, {-1, 0, 0, 0}, {colour[0], colour[1], colour[2], colour[3]}};
}
GIn ring(float x, float y, float size, float thickness, std::array<float, 4> colour) {
  return GIn{{x, y, size, size}, {-2, thickness, 0, 0}, {colour[0], colour[1], colour[2], colour[3]}};
}
GIn glyph(float cell, float x, float y, float w, float h) {
  return GIn{{x, y, w, h}, {cell, 0, 0, 0}, {1, 1, 1, 1}};
}

// The surface after one frame whose only content is the HUD.
Image draw(Renderer& r, const std::vector<GIn>& glyphs) {
  RenderFrame f;
  const GraphicsSettings& s = r.applied_settings;
  f.render_scale = s.render_scale;
  f.cube_res = s.cube_res;
  f.galaxy_steps = s.galaxy_steps;
  f.vsync = s.vsync;
  f.distant_galaxies = s.distant_galaxies;
  f.vignette = 0.0f;
  f.glyphs = glyphs;
  r.render_frame(f);
  Result<Image> image = read_texture(r.instance, r.device, r.queue, r.output.offscreen_texture().get());
  EXPECT_TRUE(image.ok()) << image.error();
  return image.ok() ? std::move(*image) : Image{};
}

// Red, green and blue of a BGRA texel.
std::array<int, 3> rgb(const Image& image, uint32_t x, uint32_t y) {
  const uint8_t* t = image.texel(x, y);
  return {t[2], t[1], t[0]};
}

TEST_F(Hud, ModuleCompilesCleanlyAndTheObjectsRaiseNoError) {
  NEED_RENDERER(r, WGPUTextureFormat::BGRA8Unorm);
  Result<Shader> shader = create_shader_module(r->instance, r->device, "text", module_source("text"));
  ASSERT_TRUE(shader.ok()) << shader.error();
  for (const ShaderMessage& message : shader->messages) ADD_FAILURE() << describe(message, "text");
  EXPECT_FALSE(uses_prelude("text"));

  test::LogCapture log;
  for (WGPUErrorFilter filter : {WGPUErrorFilter::Validation, WGPUErrorFilter::OutOfMemory, WGPUErrorFilter::Internal})
    push_error_scope(r->device, filter);
  create_hud_objects(*r);
  for (int i = 0; i < 3; ++i) {
    Result<std::optional<GpuError>> caught = pop_error_scope(r->instance, r->device);
    ASSERT_TRUE(caught.ok()) << caught.error();
    EXPECT_FALSE(caught->has_value()) << error_type_name((*caught)->type) << ": " << (*caught)->message;
  }
  EXPECT_TRUE(log.records().empty()) << log.records().front();
  EXPECT_TRUE(r->pipelines.hud && r->text_bind_group && r->font_atlas);
  EXPECT_EQ(procs().buffer_get_size(r->font_atlas.get()), sizeof(FONT_ATLAS));  // the whole baked font
}

TEST_F(Hud, RectanglesCoverTheirPixelsAndBlendWithStraightAlpha) {
  NEED_RENDERER(r, WGPUTextureFormat::BGRA8Unorm);
  const Image image = draw(*r, {rect(10, 6, 40, 30, {1, 1, 1, 1}),          // white ground
                                rect(30, 6, 20, 30, {0, 0, 0, 0.5f}),        // halves its right half
                                rect(10, 20, 20, 16, {1, 0, 0, 0}),          // alpha 0: nothing
                                rect(60, 40, 10, 4, {0.2f, 0.6f, 1.0f, 1})});  // a colour written as it is
  for (uint32_t y = 0; y < H; ++y) {
    for (uint32_t x = 0; x < W; ++x) {
      std::array<int, 3> want = {0, 0, 0};
      if (x >= 10 && x < 50 && y >= 6 && y < 36) want = x >= 30 ? std::array{128, 128, 128} : std::array{255, 255, 255};
      if (x >= 60 && x < 70 && y >= 40 && y < 44) want = {51, 153, 255};
      const std::array<int, 3> got = rgb(image, x, y);
      for (int c = 0; c < 3; ++c) {
        ASSERT_NEAR(got[c], want[c], 1) << fmt::format("pixel {},{} channel {}", x, y, c);
      }
    }
  }
}

TEST_F(Hud, OnAnSrgbSurfaceTheBlendIsLinearAndTheDisplayEncodes) {
  NEED_RENDERER(r, WGPUTextureFormat::BGRA8UnormSrgb);
  const Image image = draw(*r, {rect(0, 0, 20, 20, {1, 1, 1, 1}), rect(0, 0, 10, 20, {0, 0, 0, 0.5f})});
  EXPECT_NEAR(rgb(image, 15, 10)[0], 255, 1);
  // Half of linear white, sRGB-encoded: 255 x 1.055 x 0.5^(1 / 2.4) - 0.055 = 187.5.
  EXPECT_NEAR(rgb(image, 5, 10)[0], 188, 1);
}

// Ring coverage at distance r from the centre: 1 - smoothstep over one pixel
// beyond half the thickness from the ring's radius.
double ring_coverage(double r, double radius, double thickness) {
  const double e0 = thickness / 2, e1 = thickness / 2 + 1;
  const double t = std::clamp((std::fabs(r - radius) - e0) / (e1 - e0), 0.0, 1.0);
  return 1.0 - t * t * (3.0 - 2.0 * t);
}

TEST_F(Hud, ARingOfThicknessTwoInFortyPixelsIsOpaqueFromRadiusSeventeenToNineteen) {
  NEED_RENDERER(r, WGPUTextureFormat::BGRA8Unorm);
  const Image image = draw(*r, {ring(20, 10, 40, 2, {1, 1, 1, 1})});
  // Radius 40 / 2 - 2 = 18; the centre at (40, 30).
  int opaque = 0, empty = 0;
  for (uint32_t y = 0; y < H; ++y) {
    for (uint32_t x = 0; x < W; ++x) {
      const double d = std::hypot(x + 0.5 - 40.0, y + 0.5 - 30.0);
      const int got = rgb(image, x, y)[0];
      const bool inside_rect = x >= 20 && x < 60 && y >= 10 && y < 50;
      const double want = inside_rect ? 255.0 * ring_coverage(d, 18.0, 2.0) : 0.0;
      ASSERT_NEAR(got, want, 2.0) << fmt::format("pixel {},{} at radius {}", x, y, d);
      if (d >= 17.0 && d <= 19.0) {
        EXPECT_GE(got, 254) << fmt::format("radius {} lies on the ring", d);
        ++opaque;
      }
      if (d <= 16.0 || (d >= 20.0 && inside_rect)) {
        EXPECT_LE(got, 1) << fmt::format("radius {} lies off the ring", d);
        ++empty;
      }
    }
  }
  EXPECT_GT(opaque, 100);
  EXPECT_GT(empty, 500);
}

TEST_F(Hud, AGlyphShowsItsWholeCellAndMissingCellsDrawNothing) {
  NEED_RENDERER(r, WGPUTextureFormat::BGRA8Unorm);
  // 'H' (cell 40) at its own size texel for texel, and '@' (cell 32, first of
  // an atlas row) stretched to twice its size.
  const Image image = draw(*r, {glyph(40, 4, 2, 18, 34), glyph(32, 40, 0, 36, 68)});
  const uint32_t ox = (40 % 16) * 18, oy = (40 / 16) * 34;
  for (uint32_t y = 0; y < 34; ++y) {
    for (uint32_t x = 0; x < 18; ++x) {
      ASSERT_NEAR(rgb(image, 4 + x, 2 + y)[1], FONT_ATLAS[(oy + y) * 288 + ox + x], 1)
          << fmt::format("texel {},{} of H", x, y);
    }
  }
  // The stretched glyph's ink is the cell's ink, twice as far from the corner.
  int ink_top = 99, ink_bottom = -1;
  for (uint32_t y = 0; y < H; ++y)
    for (uint32_t x = 40; x < 76; ++x)
      if (rgb(image, x, y)[1] > 128) {
        ink_top = std::min<int>(ink_top, y);
        ink_bottom = std::max<int>(ink_bottom, y);
      }
  int cell_top = 99;
  for (uint32_t y = 0; y < 34; ++y)
    for (uint32_t x = 0; x < 18; ++x)
      if (FONT_ATLAS[(68 + y) * 288 + x] > 128) cell_top = std::min<int>(cell_top, y);
  EXPECT_NEAR(ink_top, 2 * cell_top, 1);
  EXPECT_GT(ink_bottom, 2 * 20) << "the @ reaches down past row 20 of its cell";

  // The space, the blank cells and cells beyond the atlas leave the image black.
  const uint32_t last = FONT_CELL_COUNT - 1;  // blank: after the last character
  ASSERT_EQ(font_cell_char(last), 0u);
  const Image blank = draw(*r, {glyph(0, 0, 0, 48, 64), glyph(last, 48, 0, 48, 32), glyph(last + 1, 48, 32, 24, 32),
                                glyph(2000, 0, 0, 96, 64)});
  for (uint32_t y = 0; y < H; ++y)
    for (uint32_t x = 0; x < W; ++x) ASSERT_LE(rgb(blank, x, y)[1], 1) << fmt::format("pixel {},{}", x, y);
}

// Cells in the atlas's lower rows draw too: the shader finds them where the
// atlas puts them (o with diaeresis in the rows after the first seven, the
// less-than-or-equal sign in the last row with ink).
TEST_F(Hud, GlyphsOfTheLowerRowsShowTheirCells) {
  NEED_RENDERER(r, WGPUTextureFormat::BGRA8Unorm);
  const uint32_t cells[] = {font_cell(U'\u00f6'), font_cell(U'\u2264')};
  ASSERT_GE(cells[0], 7u * 16u);
  ASSERT_GE(cells[1] / 16 + 1, FONT_ATLAS_HEIGHT / 34);
  const Image image = draw(*r, {glyph(static_cast<float>(cells[0]), 4, 2, 18, 34),
                                glyph(static_cast<float>(cells[1]), 40, 2, 18, 34)});
  for (int k = 0; k < 2; ++k) {
    const uint32_t ox = (cells[k] % 16) * 18, oy = (cells[k] / 16) * 34, at = k == 0 ? 4 : 40;
    int inked = 0;
    for (uint32_t y = 0; y < 34; ++y) {
      for (uint32_t x = 0; x < 18; ++x) {
        const uint8_t want = FONT_ATLAS[size_t{oy + y} * 288 + ox + x];
        ASSERT_NEAR(rgb(image, at + x, 2 + y)[1], want, 1) << fmt::format("texel {},{} of cell {}", x, y, cells[k]);
        inked += want > 128;
      }
    }
    EXPECT_GT(inked, 10) << "cell " << cells[k];
  }
}

}  // namespace
}  // namespace orvessa::render
