// The scene's backdrop kept between frames, on the software Vulkan driver: a
// frame that copies the kept backdrop in shows, to the byte, what a frame
// drawing it shows; and whatever the backdrop's draws read, changed, has it
// drawn again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "render/gpu_test_support.h"
#include "render/painter.h"
#include "render/renderer.h"
#include "render/sky_test_support.h"

namespace orvessa::render {
namespace {

using test::paint;

constexpr uint32_t W = 64, H = 40;

Result<Renderer> painting(bool keep) {
  if (Status loaded = test::load_gpu_library(); !loaded.ok()) return std::move(loaded).take_error();
  Result<Renderer> made = Renderer::create_offscreen({W, H, gpu::WGPUTextureFormat::RGBA8UnormSrgb});
  if (!made.ok()) return made;
  test::install_painter(*made);
  made->keeps_still_pictures = keep;
  if (keep) {
    made->surface_config.usage |= gpu::WGPUTextureUsage_CopyDst;
    made->configure_surface();
  }
  return made;
}

Mat4f identity() {
  Mat4f m{};
  for (int i = 0; i < 4; ++i) m[5 * i] = 1.0f;
  return m;
}

size_t differing_bytes(const Screenshot& a, const Screenshot& b) {
  if (a.rgb.size() != b.rgb.size()) return std::max(a.rgb.size(), b.rgb.size());
  size_t n = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i] ? 1 : 0;
  return n;
}

// Painted stars behind an orbit line at height `line_y` (clip space), on a
// clock and an exposure of their own.
struct Painted {
  std::vector<StarIn> stars;
  std::array<LIn, 2> line{};
  RenderFrame frame;
};

void paint_frame(Painted& p, float line_y, float clock, float exposure, bool new_stars) {
  p.line = {LIn{{-0.8f, line_y, 0.5f, 0.0f}, {0.2f, 0.9f, 0.4f, 1.0f}},
            LIn{{0.8f, line_y, 0.5f, 0.0f}, {0.2f, 0.9f, 0.4f, 1.0f}}};
  RenderFrame& f = p.frame;
  f = RenderFrame{};
  f.globals.view_proj = identity();
  f.globals.params = {clock, exposure, 1.0f, 1.0f};
  if (new_stars) f.stars = std::span<const StarIn>(p.stars);
  f.lines = p.line;
  f.time = clock;
  f.screenshot = true;
}

TEST(Backdrop, AFrameThatCopiesTheKeptBackdropShowsWhatADrawnOneShows) {
  Result<Renderer> kept_made = painting(true);
  ORV_NEED(kept_made, "A GPU renderer");
  Result<Renderer> drawn_made = painting(false);
  ORV_NEED(drawn_made, "A GPU renderer");
  Renderer& kept = *kept_made;
  Renderer& drawn = *drawn_made;

  Painted p;
  p.stars = {paint(-1.0f, -1.0f, 0.25f, 0.5f, {0.6f, 0.3f, 0.1f}), paint(-0.5f, -0.75f, 1.0f, 1.0f, {0.1f, 0.2f, 0.7f})};
  // The line moves and the clock and the exposure run on every frame; the
  // stars are the same, and a new list of the same stars comes at frame 4.
  for (int i = 0; i < 7; ++i) {
    paint_frame(p, -0.6f + 0.2f * static_cast<float>(i), 3.0f + 0.5f * static_cast<float>(i),
                1.0f + 0.25f * static_cast<float>(i), i == 0 || i == 4);
    std::optional<Screenshot> a = kept.render_frame(p.frame);
    std::optional<Screenshot> b = drawn.render_frame(p.frame);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(differing_bytes(*a, *b), 0u) << "frame " << i;
  }
  ASSERT_TRUE(kept.backdrop) << "a backdrop drawn twice was not kept";
  EXPECT_FALSE(drawn.backdrop);

  // The next frame copies what the kept texture holds: a kept texture of
  // one grey shows where no star and no line is drawn.
  std::vector<uint16_t> grey(static_cast<size_t>(kept.backdrop_width) * kept.backdrop_height * 4, 0x3800);  // 0.5
  gpu::WGPUTexelCopyTextureInfo target;
  target.texture = kept.backdrop.get();
  gpu::WGPUTexelCopyBufferLayout layout;
  layout.bytesPerRow = kept.backdrop_width * 8;
  layout.rowsPerImage = kept.backdrop_height;
  const gpu::WGPUExtent3D extent{kept.backdrop_width, kept.backdrop_height, 1};
  gpu::procs().queue_write_texture(kept.queue.get(), &target, grey.data(), grey.size() * 2, &layout, &extent);
  paint_frame(p, 0.9f, 9.0f, 1.0f, false);
  std::optional<Screenshot> copied = kept.render_frame(p.frame);
  std::optional<Screenshot> drawn_shot = drawn.render_frame(p.frame);
  ASSERT_TRUE(copied && drawn_shot);
  // Below the blue star's square and right of the orange one: black when drawn.
  const auto at = [](const Screenshot& s, uint32_t x, uint32_t y) { return test::rgb_at(s, x, y)[1]; };
  EXPECT_EQ(at(*drawn_shot, 60, 36), 0);
  EXPECT_GT(at(*copied, 60, 36), 100) << "the frame drew its backdrop instead of copying the kept one";
}

// From a frame whose backdrop was kept, one change: the backdrop is copied
// only where the change reaches nothing its draws read.
TEST(Backdrop, AChangeToWhatTheBackdropReadsHasItDrawnAgain) {
  Result<Renderer> made = painting(true);
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;

  RenderFrame base;
  base.globals.view_proj = identity();
  base.globals.inv_view_proj = identity();
  base.globals.cam_stars = {1.5f, -2.0f, 0.25f, -1.0f};
  base.globals.screen = {W, H, 1.0f / W, 1.0f / H};
  base.globals.params = {7.0f, 0.8f, 1.2f, 0.9f};
  base.globals.params2 = {8.0f, 0.002f, 0.6f, 5.0f};
  base.dso.cam = {3.0f, 4.0f, 5.0f, 1.0f};
  base.dso.params = {2.0f, 0.0f, 0.0f, 0.0f};

  struct Case {
    std::string what;
    std::function<void(RenderFrame&, Renderer&)> change;
    bool copies;
  };
  const std::vector<Case> cases = {
      {"nothing", [](RenderFrame&, Renderer&) {}, true},
      {"the clock", [](RenderFrame& f, Renderer&) { f.globals.params[0] += 0.25f; }, true},
      {"the exposure", [](RenderFrame& f, Renderer&) { f.globals.params[1] *= 1.5f; }, true},
      {"the view", [](RenderFrame& f, Renderer&) { f.globals.view_proj[4] = 0.01f; }, false},
      {"the camera among the stars", [](RenderFrame& f, Renderer&) { f.globals.cam_stars[1] += 1e-6f; }, false},
      {"the sky's gain", [](RenderFrame& f, Renderer&) { f.globals.params[2] *= 1.01f; }, false},
      {"the stars' brightness", [](RenderFrame& f, Renderer&) { f.globals.params[3] *= 1.01f; }, false},
      {"the magnitude limit", [](RenderFrame& f, Renderer&) { f.globals.params2[0] = 7.5f; }, false},
      {"a pixel's angle", [](RenderFrame& f, Renderer&) { f.globals.params2[1] *= 1.01f; }, false},
      {"the deep sky's camera", [](RenderFrame& f, Renderer&) { f.dso.cam[2] += 0.5f; }, false},
      {"a star list uploaded", [](RenderFrame&, Renderer& rr) { ++rr.star_uploads; }, false},
      {"more of the list's stars drawn", [](RenderFrame&, Renderer& rr) { ++rr.stars_drawn; }, false},
      {"a deep-sky list uploaded", [](RenderFrame&, Renderer& rr) { ++rr.deep_sky_uploads; }, false},
      {"another sky shown", [](RenderFrame&, Renderer& rr) { ++rr.skies_shown; }, false},
      {"a setting", [](RenderFrame&, Renderer& rr) { rr.applied_settings.distant_galaxies ^= true; }, false},
      // Last: the sky stays without its pipeline.
      {"a pipeline gone", [](RenderFrame&, Renderer& rr) { rr.pipelines.sky = {}; }, false},
  };
  for (const Case& c : cases) {
    r.backdrop_choice = BackdropChoice{};
    EXPECT_EQ(choose_backdrop(r, base.globals, base), BackdropUse::Draw) << c.what;
    EXPECT_EQ(choose_backdrop(r, base.globals, base), BackdropUse::DrawAndKeep) << c.what;
    RenderFrame changed = base;
    c.change(changed, r);
    EXPECT_EQ(choose_backdrop(r, changed.globals, changed), c.copies ? BackdropUse::Copy : BackdropUse::Draw)
        << c.what;
  }

  // A backdrop that changes on every frame is never copied aside.
  r.backdrop_choice = BackdropChoice{};
  RenderFrame moving = base;
  for (int i = 0; i < 4; ++i) {
    moving.globals.cam_stars[0] += 0.5f;
    EXPECT_EQ(choose_backdrop(r, moving.globals, moving), BackdropUse::Draw) << "frame " << i;
  }
  // Where no picture is kept, the backdrop is drawn with the rest.
  r.keeps_still_pictures = false;
  r.backdrop_choice = BackdropChoice{};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(choose_backdrop(r, base.globals, base), BackdropUse::Draw);
}

}  // namespace
}  // namespace orvessa::render
