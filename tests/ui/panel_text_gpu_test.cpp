// The object panel's class lines of galaxies with their types, from dso.json
// to the pixels on the software Vulkan driver. At the panel's text size a
// pixel spans more than two texels of a 34-texel cell: each pixel must show
// the mean of the texels under it, so that every stroke of a letter shows.
// One bilinear sample per pixel fell between strokes, and the S of "S0 pec"
// read as the digit 5.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "astro/universe_guard.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "render/font_atlas.h"
#include "render/gpu/readback.h"
#include "render/gpu_test_support.h"
#include "render/renderer.h"
#include "render/sky_test_support.h"
#include "sim/object_info.h"
#include "sim/sim_fixture.h"
#include "ui/draw_list.h"
#include "ui/text_draw.h"

namespace orvessa {
namespace {

using render::FONT_ATLAS;
using render::GIn;

constexpr uint32_t W = 256, H = 224;

// The texel's coverage, 0 to 1.
double texel(uint32_t cell, int x, int y) {
  const uint32_t ox = (cell % 16) * 18, oy = (cell / 16) * 34;
  return FONT_ATLAS[size_t{oy + static_cast<uint32_t>(y)} * 288 + ox + static_cast<uint32_t>(x)] / 255.0;
}

// A glyph's coverage of the pixel whose centre is (cx, cy): the pixel's
// footprint on the cell is a box cell / size texels wide and high, and its
// coverage the texels' mean over that box, each weighted by its overlap.
double area_coverage(const GIn& g, double cx, double cy) {
  const auto cell = static_cast<uint32_t>(g.glyph[0]);
  const double span_x = 18.0 / g.rect[2], span_y = 34.0 / g.rect[3];
  const double lo_x = (cx - g.rect[0]) / g.rect[2] * 18.0 - span_x / 2, hi_x = lo_x + span_x;
  const double lo_y = (cy - g.rect[1]) / g.rect[3] * 34.0 - span_y / 2, hi_y = lo_y + span_y;
  const auto overlap = [](double lo, double hi, int t) { return std::min(hi, t + 1.0) - std::max(lo, double(t)); };
  double sum = 0;
  for (int y = std::max(0, int(std::floor(lo_y))); y < std::min(34, int(std::ceil(hi_y))); ++y)
    for (int x = std::max(0, int(std::floor(lo_x))); x < std::min(18, int(std::ceil(hi_x))); ++x)
      sum += overlap(lo_x, hi_x, x) * overlap(lo_y, hi_y, y) * texel(cell, x, y);
  return sum / (span_x * span_y);
}

// The frame the instances paint over black: each instance in order, over the
// pixels whose centres it covers, blends its colour with premultiplied alpha
// into the 8-bit target (rounded after each instance, as the target stores it).
std::vector<std::array<double, 3>> expected_image(const std::vector<GIn>& instances) {
  std::vector<std::array<double, 3>> image(size_t{W} * H, {0, 0, 0});
  for (const GIn& g : instances) {
    const auto x0 = static_cast<uint32_t>(std::max(0.0f, std::floor(g.rect[0])));
    const auto y0 = static_cast<uint32_t>(std::max(0.0f, std::floor(g.rect[1])));
    for (uint32_t py = y0; py < H && py < g.rect[1] + g.rect[3]; ++py) {
      for (uint32_t px = x0; px < W && px < g.rect[0] + g.rect[2]; ++px) {
        const double cx = px + 0.5, cy = py + 0.5;
        if (cx < g.rect[0] || cx >= g.rect[0] + g.rect[2] || cy < g.rect[1] || cy >= g.rect[1] + g.rect[3]) continue;
        const double a = (g.glyph[0] < 0 ? 1.0 : area_coverage(g, cx, cy)) * g.color[3];
        for (int c = 0; c < 3; ++c) {
          double& d = image[size_t{py} * W + px][c];
          d = std::round((g.color[c] * a + d / 255.0 * (1 - a)) * 255.0);
        }
      }
    }
  }
  return image;
}

// The galaxies' class lines as the panel gives them, from these records.
std::vector<TextLine> class_lines() {
  const char* records[] = {R"("k":1,"h":"S0 pec")", R"("k":0,"h":"SB(s)b")", R"("k":1,"h":"E0")",
                           R"("k":0,"h":"Sa")",     R"("k":2,"h":"Irr")",    R"("k":0,"h":"SABc")"};
  std::string json = R"({"objects":[)";
  for (const char* r : records) json += fmt::format(R"({}{{"d":1000,"n":["X"],{}}})", json.back() == '[' ? "" : ",", r);
  Result<DsoCatalogue> read = decode_dso_catalogue(json + "]}");
  EXPECT_TRUE(read.ok()) << read.error();
  if (!read.ok()) return {};
  DSO_CATALOGUE.store(std::make_shared<const DsoCatalogue>(std::move(*read)));
  test::SimFixture f;
  std::vector<TextLine> lines;
  for (uint32_t i = 0; i < std::size(records); ++i) {
    const std::vector<TextLine> panel = object_info_text(f.sim, DeepSkyTarget{i});
    if (panel.size() >= 2) lines.push_back(panel[1]);
  }
  return lines;
}

TEST(PanelText, EveryPixelOfAGalaxysTypeShowsTheTexelsUnderIt) {
  test::UniverseGuard guard;
  const std::vector<TextLine> lines = class_lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].text, "Elliptical galaxy (S0 pec)");

  Status gpu = test::load_gpu_library();
  ORV_NEED(gpu, "The GPU library");
  using render::gpu::WGPUTextureFormat;
  Result<render::Renderer> made = render::Renderer::create_offscreen({W, H, WGPUTextureFormat::BGRA8Unorm});
  if (!made.ok()) {
    Status missing = fail(made.error());
    ORV_NEED(missing, "An offscreen renderer");
  }
  render::Renderer& r = *made;
  r.faces_done = render::CUBE_FACES;  // the galaxy cube stays black

  // The panel block at scale 1: size-15 text, 15 pixels high from the cell's
  // 34 rows; and below it at scale 0.6, 9 pixels high, where a pixel spans
  // nearly four rows.
  UiDrawList list;
  draw_text_block(list, 4.0f, 4.0f, lines, false);
  list.scale = 0.6f;
  draw_text_block(list, 4.0f, 140.0f, lines, false);
  render::RenderFrame frame;
  test::take_applied_settings(r, frame);
  frame.vignette = 0.0f;
  frame.glyphs = list.instances;
  r.render_frame(frame);
  Result<render::gpu::Image> image =
      render::gpu::read_texture(r.instance, r.device, r.queue, r.output.offscreen_texture().get());
  ASSERT_TRUE(image.ok()) << image.error();

  const std::vector<std::array<double, 3>> want = expected_image(list.instances);
  int inked = 0, worst = 0;
  std::string worst_at;
  for (uint32_t y = 0; y < H; ++y) {
    for (uint32_t x = 0; x < W; ++x) {
      const uint8_t* t = image->texel(x, y);
      const std::array<int, 3> got = {t[2], t[1], t[0]};
      const std::array<double, 3>& w = want[size_t{y} * W + x];
      inked += w[1] > 128;
      for (int c = 0; c < 3; ++c) {
        const int off = static_cast<int>(std::lround(std::fabs(got[c] - w[c])));
        if (off > worst) {
          worst = off;
          worst_at = fmt::format("pixel {},{} channel {}: {} where {} was due", x, y, c, got[c], w[c]);
        }
      }
    }
  }
  EXPECT_GT(inked, 300) << "the lines have ink";
  EXPECT_LE(worst, 3) << worst_at;
}

}  // namespace
}  // namespace orvessa
