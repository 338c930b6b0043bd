// The renderer on the software Vulkan driver, drawing offscreen: set-up, the
// post-processing chain against its CPU formulas, the screenshot read-back,
// the frame state carried between frames, frames whose image is withheld, the
// galaxy cube refresh, and a lost device.
//
// To hold the post chain against its formulas, a test pipeline paints known
// HDR colours into "hdr" (render/painter.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/give_way.h"
#include "render/backends.h"
#include "render/gpu/device.h"
#include "render/gpu/objects.h"
#include "render/gpu/readback.h"
#include "render/gpu/shader.h"
#include "render/gpu_test_support.h"
#include "render/painter.h"
#include "render/renderer.h"
#include "render/scene_camera.h"
#include "render/sky_test_support.h"

namespace orvessa::render {
namespace {

using namespace gpu;
using Rgb = std::array<float, 3>;

Result<Renderer> offscreen(uint32_t width, uint32_t height,
                           WGPUTextureFormat format = WGPUTextureFormat::BGRA8UnormSrgb) {
  if (Status loaded = test::load_gpu_library(); !loaded.ok()) return std::move(loaded).take_error();
  return Renderer::create_offscreen({width, height, format});
}

using test::install_painter;
using test::paint;

// ---- The CPU formulas ---------------------------------------------------------

float half(float x) { return static_cast<float>(static_cast<_Float16>(x)); }
Rgb half(Rgb c) { return {half(c[0]), half(c[1]), half(c[2])}; }
float luma(Rgb c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

template <class F>
Rgb each(Rgb c, F f) {
  return {f(c[0]), f(c[1]), f(c[2])};
}
float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

Rgb aces(Rgb c) {
  return each(c, [](float x) { return clamp01((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f)); });
}
Rgb reinhard(Rgb c) {
  const float l = luma(c);
  return each(c, [l](float x) { return clamp01(x / (1.0f + l)); });
}
float u2(float x) {
  const float A = 0.15f, B = 0.50f, C = 0.10f, D = 0.20f, E = 0.02f, F = 0.30f;
  return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}
Rgb uncharted2(Rgb c) {
  return each(c, [](float x) { return clamp01(u2(2.0f * x) / u2(11.2f)); });
}
Rgb agx(Rgb c) {
  const double m[3][3] = {{0.842479062253094, 0.0423282422610123, 0.0423756549057051},
                          {0.0784335999999992, 0.878468636469772, 0.0784336},
                          {0.0792237451477643, 0.0791661274605434, 0.879142973793104}};
  const double n[3][3] = {{1.19687900512017, -0.0528968517574562, -0.0529716355144438},
                          {-0.0980208811401368, 1.15190312990417, -0.0980434501171241},
                          {-0.0990297440797205, -0.0989611768448433, 1.15107367264116}};
  double x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    x[i] = 0;
    for (int j = 0; j < 3; ++j) x[i] += m[j][i] * std::max<double>(c[j], 1e-10);  // columns m[j]
    x[i] = std::clamp((std::log2(x[i]) + 12.47393) / (4.026069 + 12.47393), 0.0, 1.0);
    const double v = x[i];
    x[i] = 15.5 * std::pow(v, 6) - 40.14 * std::pow(v, 5) + 31.96 * std::pow(v, 4) - 6.868 * std::pow(v, 3) +
           0.4298 * v * v + 0.1191 * v - 0.00232;
  }
  for (int i = 0; i < 3; ++i) {
    y[i] = 0;
    for (int j = 0; j < 3; ++j) y[i] += n[j][i] * x[j];
  }
  return {static_cast<float>(std::pow(std::clamp(y[0], 0.0, 1.0), 2.2)),
          static_cast<float>(std::pow(std::clamp(y[1], 0.0, 1.0), 2.2)),
          static_cast<float>(std::pow(std::clamp(y[2], 0.0, 1.0), 2.2))};
}
Rgb tonemap(Rgb c, uint32_t op) {
  switch (op) {
    case 1: return agx(c);
    case 2: return reinhard(c);
    case 3: return uncharted2(c);
    default: return aces(c);
  }
}
float srgb(float c) { return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

// The six bloom levels of an image of constant colour c (as stored in
// "hdr"): every level keeps c, and the up steps add each smaller level in
// turn, each sum stored in half precision.
Rgb bloom_of_constant(Rgb c) {
  Rgb level = c;  // level 5
  for (int j = 4; j >= 0; --j) level = half(Rgb{c[0] + level[0], c[1] + level[1], c[2] + level[2]});
  return level;
}

// What the output pass writes for pixel (x, y) of a w x h image whose "hdr"
// is the constant colour `hdr`: 0..1, before the dither.
Rgb expected_pixel(Rgb painted, float bloom, uint32_t op, float vignette, uint32_t x, uint32_t y, uint32_t w,
                   uint32_t h, bool encode) {
  const Rgb stored = half(painted);
  const Rgb bloomed = bloom_of_constant(stored);
  Rgb c;
  for (int i = 0; i < 3; ++i) c[i] = std::max(stored[i] * (1.0f - bloom) + bloomed[i] * bloom, 0.0f);
  // Far into the shoulder a colour keeps its ratios, scaled by the curve's
  // value for its brightest channel, rather than turning toward yellow and
  // white channel by channel; between 0.4 and 1 the two blend (smoothstep).
  const float m = std::max({c[0], c[1], c[2]});
  const float grey = tonemap(Rgb{m, m, m}, op)[0];
  const float t = std::clamp((m - 0.4f) / 0.6f, 0.0f, 1.0f), k = t * t * (3.0f - 2.0f * t);
  const Rgb per_channel = tonemap(c, op);
  for (int i = 0; i < 3; ++i) c[i] = per_channel[i] * (1.0f - k) + c[i] / std::max(m, 1e-6f) * grey * k;
  const float du = (x + 0.5f) / w - 0.5f, dv = (y + 0.5f) / h - 0.5f;
  const float dark = 1.0f - vignette * (du * du + dv * dv);
  for (float& v : c) v *= dark;
  if (encode) c = each(c, srgb);
  return c;
}

// The dither moves a value by at most half a step, and rounding to 8 bits by
// half a step more; the rest covers the GPU's own rounding of pow and log2.
constexpr float TOLERANCE = 1.5f;

void expect_pixel(const uint8_t* got, Rgb want, float tolerance, const std::string& what) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got[i], want[i] * 255.0f, tolerance) << what << " channel " << i << " wanted " << want[i] * 255.0f;
  }
}

const uint8_t* rgb_at(const Screenshot& s, uint32_t x, uint32_t y) {
  return s.rgb.data() + (size_t{y} * s.width + x) * 3;
}

// A frame that paints `stars` and asks for the screenshot.
RenderFrame painted_frame(std::span<const StarIn> stars, uint32_t op = 0, float bloom = 0.0f, float vignette = 0.0f) {
  RenderFrame f;
  f.stars = stars;
  f.tonemapper = op;
  f.bloom = bloom;
  f.vignette = vignette;
  f.time = 12.25f;
  f.screenshot = true;
  return f;
}

std::vector<std::string> gpu_errors(const test::LogCapture& log) {
  std::vector<std::string> errors = log.starting_with("orvessa::render GPU");
  for (const std::string& e : log.starting_with("orvessa invariant")) errors.push_back(e);
  return errors;
}

// ---- Tests -----------------------------------------------------------------

TEST(Renderer, SetUpCreatesItsObjectsAndLogsTheAdapter) {
  test::LogCapture log;
  Result<Renderer> made = offscreen(320, 180);
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;

  EXPECT_TRUE(r.adapter_description.ends_with(" (Vulkan)")) << r.adapter_description;
  std::printf("[ adapter ] %s\n", r.adapter_description.c_str());
  EXPECT_EQ(log.starting_with("orvessa::render Using adapter " + r.adapter_description).size(), 1u);
  const std::vector<std::string> marks = log.starting_with("orvessa::platform startup +");
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_TRUE(marks[0].ends_with(" ms: GPU instance")) << marks[0];
  EXPECT_TRUE(marks[1].ends_with(" ms: GPU adapter")) << marks[1];
  EXPECT_TRUE(marks[2].ends_with(" ms: GPU device")) << marks[2];

  EXPECT_FALSE(r.manual_srgb);
  EXPECT_EQ(r.surface_config.width, 320u);
  EXPECT_EQ(r.surface_config.height, 180u);
  EXPECT_EQ(r.surface_config.presentMode, WGPUPresentMode::Fifo);
  EXPECT_TRUE(r.bc_textures) << "the software driver offers BC textures";
  EXPECT_EQ(r.max_texture_size, 16384u);
  EXPECT_EQ(r.post.hdr_width, 320u);
  EXPECT_EQ(r.post.hdr_height, 180u);
  EXPECT_EQ(r.post.bloom_mips[5].width, 5u);
  EXPECT_EQ(r.post.bloom_mips[5].height, 2u);
  EXPECT_EQ(r.bodies_capacity, 64u);
  EXPECT_EQ(r.lines_capacity, 4096u);
  EXPECT_EQ(r.glyphs_capacity, 4096u);
  EXPECT_EQ(r.applied_settings, GraphicsSettings{});
  EXPECT_EQ(r.faces_started, 1u);
  EXPECT_EQ(r.sky_camera, (Vec4f{0, 0, 0, 100}));
  EXPECT_TRUE(r.pipelines.bloom_down && r.pipelines.bloom_up && r.pipelines.tonemap && r.pipelines.tonemap_screenshot);
  EXPECT_TRUE(r.globals_bind_group && r.dso_bind_group && r.face_bind_groups[5] && r.no_map_view);

  // Two empty frames: the first is announced once.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(r.render_frame(RenderFrame{}).has_value());
  EXPECT_EQ(r.frames_presented, 2u);
  EXPECT_EQ(log.starting_with("orvessa::render First universe frame presented").size(), 1u);
  ASSERT_EQ(log.starting_with("orvessa::platform startup +").size(), 4u);
  EXPECT_TRUE(log.starting_with("orvessa::platform startup +").back().ends_with(" ms: first frame"));
  ASSERT_TRUE(r.wait_until_idle().ok());
  EXPECT_TRUE(gpu_errors(log).empty()) << gpu_errors(log).front();

  // The device's validation errors reach the log under orvessa::render.
  const Buffer invalid = create_buffer(r.device, "invalid", 16, WGPUBufferUsage_MapRead | WGPUBufferUsage_Storage);
  ASSERT_TRUE(r.wait_until_idle().ok());
  const std::vector<std::string> errors = log.starting_with("orvessa::render GPU validation error: ");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"invalid\""), std::string::npos) << errors[0];
}

TEST(Renderer, AWindowWithoutAreaGetsOnePixelTargets) {
  Result<Renderer> made = offscreen(0, 0);
  ORV_NEED(made, "A GPU renderer");
  EXPECT_EQ(made->surface_config.width, 1u);
  EXPECT_EQ(made->surface_config.height, 1u);
  EXPECT_EQ(made->post.hdr_width, 1u);
  EXPECT_EQ(made->post.bloom_mips[0].width, 1u);
  RenderFrame frame;
  frame.screenshot = true;
  std::optional<Screenshot> shot = made->render_frame(frame);
  ASSERT_TRUE(shot.has_value());
  EXPECT_EQ(shot->rgb.size(), 3u);
}

TEST(Renderer, NoUsableBackEndGivesTheAdapterMessage) {
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  for (const char* list : {"dx12", "metal,webgpu", "", "nothing-real"}) {
    test::ScopedEnv backends(BACKENDS_VARIABLE, list);
    Result<Renderer> made = Renderer::create_offscreen({64, 64});
    ASSERT_FALSE(made.ok()) << list;
    EXPECT_EQ(made.error(), NO_ADAPTER_MESSAGE) << list;
  }
  test::ScopedEnv vulkan(BACKENDS_VARIABLE, "Vulkan");
  Result<Renderer> made = Renderer::create_offscreen({64, 64});
  ORV_NEED(made, "A Vulkan renderer");
}

// Which adapters the set-up's pipelines are created one after another on,
// and that elsewhere the batch starts every pipeline on the GPU library's
// workers before it waits for any: none is there until the batch finishes.
TEST(Renderer, PipelinesOnAGpuAreStartedTogetherAndWaitedForAtTheEnd) {
  Result<Renderer> made = offscreen(64, 40);
  ORV_NEED(made, "A GPU renderer");
  const Renderer& r = *made;
  using A = WGPUAdapterType;
  struct Case {
    bool program_window;
    A adapter;
    bool one_after_another;
  };
  const Case cases[] = {
      {true, A::DiscreteGPU, false}, {true, A::IntegratedGPU, false}, {true, A::Unknown, false},
      {false, A::CPU, false},  // tests and the render test: no warm-up fills the driver's cache
      {true, A::CPU, true},    // the warm-up's cache entries are those of synchronous pipelines
  };
  const std::array ids = {PipelineId::BloomDown, PipelineId::BloomUp, PipelineId::Tonemap,
                          PipelineId::TonemapScreenshot};
  const ShaderModule post = compile_module(r.instance, r.device, "post");
  for (const Case& c : cases) {
    const std::string what = fmt::format("window {} adapter type {}", c.program_window, static_cast<int>(c.adapter));
    PipelineBatch batch(synchronous_pipelines(c.program_window, c.adapter));
    std::array<RenderPipeline, 4> out;
    for (size_t i = 0; i < ids.size(); ++i) {
      batch.start(r.instance, r.device, r.pipeline_layouts.post, post, pipeline_row(ids[i]),
                  r.surface_config.format, out[i]);
      EXPECT_EQ(static_cast<bool>(out[i]), c.one_after_another) << what << ", pipeline " << i;
    }
    batch.finish(r.instance);
    for (const RenderPipeline& p : out) EXPECT_TRUE(p) << what;
  }
}

TEST(Renderer, PostChainMatchesTheCpuFormulas) {
  constexpr uint32_t W = 64, H = 40;
  Result<Renderer> made = offscreen(W, H);
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  install_painter(r);
  test::LogCapture log;
  struct Case {
    Rgb colour;
    uint32_t op;
    float bloom;
    float vignette;
  };
  std::vector<Case> cases;
  // Each tone mapper on a colour in its toe and one well into its shoulder;
  // 7 is not an operator and reads as ACES.
  for (const Rgb colour : {Rgb{0.30f, 0.12f, 0.05f}, Rgb{2.0f, 0.9f, 6.0f}, Rgb{2.2f, 0.8f, 0.03f}}) {
    for (uint32_t op : {0u, 1u, 2u, 3u, 7u}) cases.push_back({colour, op, 0.0f, 0.0f});
  }
  // A constant image keeps its colour on every bloom level and the up steps
  // add the levels up, so the bloom is six times the image; the strength
  // replaces that fraction of the image with it (1: the bloom alone).
  for (float strength : {0.05f, 0.5f, 1.0f}) cases.push_back({{0.11f, 0.05f, 0.02f}, 2, strength, 0.0f});
  // The vignette darkens by its strength times the squared distance from the centre.
  cases.push_back({{0.9f, 0.9f, 0.9f}, 0, 0.0f, 0.35f});
  cases.push_back({{0.9f, 0.5f, 0.3f}, 1, 0.05f, 0.35f});

  for (const Case& c : cases) {
    const std::array<StarIn, 1> stars = {paint(-1, -1, 1, 1, c.colour)};
    std::optional<Screenshot> shot = r.render_frame(painted_frame(stars, c.op, c.bloom, c.vignette));
    ASSERT_TRUE(shot.has_value());
    const std::string what = fmt::format("operator {} colour ({}, {}, {}) bloom {} vignette {}", c.op, c.colour[0],
                                         c.colour[1], c.colour[2], c.bloom, c.vignette);
    for (auto [x, y] : {std::pair{W / 2, H / 2}, std::pair{0u, 0u}, std::pair{W - 1, H - 1}, std::pair{10u, H - 5}}) {
      const Rgb want = expected_pixel(c.colour, c.bloom, c.op, c.vignette, x, y, W, H, true);
      expect_pixel(rgb_at(*shot, x, y), want, TOLERANCE, fmt::format("{} at {},{}", what, x, y));
    }
    if (c.vignette > 0) {
      EXPECT_LT(rgb_at(*shot, 0, 0)[0] + 10, rgb_at(*shot, W / 2, H / 2)[0]) << what;
    }
  }
  const Rgb six = bloom_of_constant(half(Rgb{0.11f, 0.05f, 0.02f}));
  EXPECT_NEAR(six[0], 6 * half(0.11f), 1e-3f);
  EXPECT_TRUE(gpu_errors(log).empty()) << gpu_errors(log).front();
}

TEST(Renderer, OutputMatchesTheScreenshotOnSrgbAndPlainSurfaces) {
  for (WGPUTextureFormat format : {WGPUTextureFormat::BGRA8UnormSrgb, WGPUTextureFormat::BGRA8Unorm}) {
    Result<Renderer> made = offscreen(40, 24, format);
    ORV_NEED(made, "A GPU renderer");
    Renderer& r = *made;
    EXPECT_EQ(r.manual_srgb, format == WGPUTextureFormat::BGRA8Unorm);
    install_painter(r);
    const Rgb colour = {0.8f, 0.35f, 0.2f};
    const std::array<StarIn, 1> stars = {paint(-1, -1, 1, 1, colour)};
    std::optional<Screenshot> shot = r.render_frame(painted_frame(stars, 2, 0.05f, 0.35f));
    ASSERT_TRUE(shot.has_value());
    Result<Image> image = read_texture(r.instance, r.device, r.queue, r.output.offscreen_texture().get());
    ASSERT_TRUE(image.ok()) << image.error();
    for (auto [x, y] : {std::pair{20u, 12u}, std::pair{0u, 0u}, std::pair{39u, 23u}}) {
      const uint8_t* bgra = image->texel(x, y);
      const uint8_t rgb[3] = {bgra[2], bgra[1], bgra[0]};
      const Rgb want = expected_pixel(colour, 0.05f, 2, 0.35f, x, y, 40, 24, true);
      // On an sRGB surface the dither is added before the encoding, which
      // stretches it where the curve is steep.
      const float tolerance = r.manual_srgb ? TOLERANCE : 2.0f;
      expect_pixel(rgb, want, tolerance, "output pixel " + std::to_string(x) + "," + std::to_string(y));
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb[i], rgb_at(*shot, x, y)[i], 2.0) << "screenshot and output differ";
    }
  }
}

TEST(Renderer, ScreenshotRowsRunTopToBottomWithoutPadding) {
  // 1001 pixels make 4004-byte rows, read with a pitch of 4096.
  Result<Renderer> made = offscreen(1001, 10);
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  install_painter(r);
  const Rgb top = {0.9f, 0.1f, 0.1f}, bottom = {0.1f, 0.2f, 0.9f};
  const std::array<StarIn, 2> stars = {paint(-1, 0, 1, 1, top), paint(-1, -1, 1, 0, bottom)};
  std::optional<Screenshot> shot = r.render_frame(painted_frame(stars, 2));
  ASSERT_TRUE(shot.has_value());
  ASSERT_EQ(shot->width, 1001u);
  ASSERT_EQ(shot->height, 10u);
  ASSERT_EQ(shot->rgb.size(), 1001u * 10 * 3);
  for (uint32_t y = 0; y < 10; ++y) {
    const Rgb& colour = y < 5 ? top : bottom;
    for (uint32_t x : {0u, 500u, 1000u}) {
      const Rgb want = expected_pixel(colour, 0.0f, 2, 0.0f, x, y, 1001, 10, true);
      expect_pixel(rgb_at(*shot, x, y), want, TOLERANCE, "row " + std::to_string(y) + " column " + std::to_string(x));
    }
  }
  RenderFrame no_shot = painted_frame(stars, 2);
  no_shot.screenshot = false;
  EXPECT_FALSE(r.render_frame(no_shot).has_value());
}

// A shared list is drawn from where it is, and held while it is the
// renderer's: the caller may let go of it at once. The next list lets go of it.
TEST(Renderer, ASharedStarListIsKeptNotCopied) {
  Result<Renderer> made = offscreen(64, 64);
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  RenderFrame f;
  f.globals.params = {0.0f, 1.0f, 1.0f, 1.0f};
  f.globals.params2[0] = 8.0f;
  const float at_limit = 0.064f * std::pow(10.0f, -8.0f / 2.5f) * 4.0f;  // 2 ly away
  const std::vector<StarIn> stars = {StarIn{{2, 0, 0, 100 * at_limit}, {}}, StarIn{{0, 2, 0, 100 * at_limit}, {}},
                                     StarIn{{0, 0, 2, 1e-4f * at_limit}, {}}, StarIn{{0, 0, -2, 100 * at_limit}, {}}};
  auto shared = std::make_shared<const std::vector<StarIn>>(stars);
  const std::weak_ptr<const std::vector<StarIn>> watched = shared;
  f.stars = std::span<const StarIn>(*shared);
  f.stars_owner = std::move(shared);
  r.render_frame(f);
  f.stars.reset();
  f.stars_owner.reset();
  ASSERT_FALSE(watched.expired());
  EXPECT_EQ(r.all_stars.data(), watched.lock()->data());
  r.render_frame(f);
  EXPECT_EQ(r.lit_star_indices, (std::vector<uint32_t>{0, 1, 3}));
  EXPECT_EQ(r.star_count, 3u);

  f.stars = stars;  // a list without its owner is copied
  r.render_frame(f);
  EXPECT_TRUE(watched.expired());
  EXPECT_NE(r.all_stars.data(), stars.data());
  EXPECT_EQ(r.all_stars.size(), 4u);
  EXPECT_EQ(r.star_count, 3u);
}

// On a device that renders on the CPU, a frame that draws many more stars
// than the last holds the sky and star workers back from its start, before
// it is known to be slow; the next frame, with a new list of a few more
// stars, does not hold them again.
TEST(Renderer, AFrameWithManyMoreStarsHoldsTheWorkersBackFromItsStart) {
  using Clock = platform::GiveWay::Clock;
  Result<Renderer> made = offscreen(64, 64);
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  r.paces_draws = true;
  RenderFrame f;
  f.globals.params = {0.0f, 1.0f, 1.0f, 1.0f};
  f.globals.params2[0] = 8.0f;
  const float bright = 100 * 0.064f * std::pow(10.0f, -8.0f / 2.5f) * 4.0f;  // 2 ly away
  const std::vector<StarIn> one = {StarIn{{0, 0, -2, bright}, {}}};
  f.stars = one;
  r.render_frame(f);
  ASSERT_EQ(r.star_count, 1u);

  const platform::GiveWay& way = platform::frames_give_way();
  const std::vector<StarIn> many(STAR_SURGE + 2, StarIn{{0, 0, -2, bright}, {}});
  f.stars = many;
  const Clock::time_point start = Clock::now();
  r.render_frame(f);
  const Clock::time_point end = Clock::now();
  ASSERT_EQ(r.star_count, STAR_SURGE + 2);
  if (end - start > std::chrono::duration<double, std::milli>(SLOW_FRAME_MS))
    GTEST_SKIP() << "the frame was slow: its hold could come from its time";
  const Clock::time_point held_until = way.start_at(end);
  EXPECT_GE(held_until, start + platform::GIVE_WAY_HOLD);

  const std::vector<StarIn> a_few_more(STAR_SURGE + 12, StarIn{{0, 0, -2, bright}, {}});
  f.stars = a_few_more;
  const Clock::time_point again = Clock::now();
  r.render_frame(f);
  if (Clock::now() - again > std::chrono::duration<double, std::milli>(SLOW_FRAME_MS))
    GTEST_SKIP() << "the frame was slow: its hold could come from its time";
  EXPECT_EQ(way.start_at(Clock::now()), held_until);
}

// Where frames are drawn on the CPU, each draws at most STAR_SURGE stars
// more than the last, the list's first ones first, until the list is drawn
// whole; a screenshot draws it whole at once, and so does a GPU.
TEST(Renderer, AListOfManyMoreStarsIsDrawnOverFramesOnTheCpu) {
  constexpr uint32_t W = 32, H = 16;
  Result<Renderer> made = offscreen(W, H);
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  install_painter(r);
  test::LogCapture log;
  const StarIn nothing = paint(0, 0, 0, 0, {0, 0, 0});
  const std::vector<StarIn> one = {nothing};
  // Rectangles of no area, but for the left half first and the right half
  // past the first frame's reach.
  std::vector<StarIn> many(2 * STAR_SURGE + 10, nothing);
  many.front() = paint(-1, -1, 0, 1, {0.8f, 0.3f, 0.2f});
  many[STAR_SURGE + 4] = paint(0, -1, 1, 1, {0.2f, 0.3f, 0.8f});
  const auto lit = [&r](uint32_t x) {
    Result<Image> image = read_texture(r.instance, r.device, r.queue, r.output.offscreen_texture().get());
    if (!image.ok()) return false;
    const uint8_t* bgra = image->texel(x, H / 2);
    return bgra[0] + bgra[1] + bgra[2] > 60;
  };
  const auto draw = [&r](std::span<const StarIn> stars, bool screenshot) {
    RenderFrame f;
    f.stars = stars;
    f.screenshot = screenshot;
    r.render_frame(f);
  };

  r.paces_draws = true;
  draw(one, false);
  EXPECT_EQ(r.stars_drawn, 1u);
  const uint32_t left = W / 4, right = 3 * W / 4;
  struct Step {
    uint32_t drawn;
    bool right_lit;
  };
  const Step steps[] = {{STAR_SURGE + 1, false}, {2 * STAR_SURGE + 1, true}, {2 * STAR_SURGE + 10, true}};
  for (const Step& step : steps) {
    draw(many, false);
    EXPECT_EQ(r.star_count, many.size());
    EXPECT_EQ(r.stars_drawn, step.drawn);
    EXPECT_TRUE(lit(left)) << step.drawn << " stars drawn";
    EXPECT_EQ(lit(right), step.right_lit) << step.drawn << " stars drawn";
  }
  draw(one, false);
  EXPECT_EQ(r.stars_drawn, 1u) << "fewer stars are drawn at once";
  draw(many, true);
  EXPECT_EQ(r.stars_drawn, many.size()) << "a screenshot draws the list whole";
  EXPECT_TRUE(lit(right));

  r.paces_draws = false;
  draw(one, false);
  draw(many, false);
  EXPECT_EQ(r.stars_drawn, many.size()) << "a GPU draws the list whole";
  EXPECT_TRUE(gpu_errors(log).empty()) << gpu_errors(log).front();
}

// A long list reaches the GPU in pieces, each at its own place in the
// buffer: stars from the first piece, a middle one and the last, partial one
// are all drawn.
TEST(Renderer, EveryPieceOfALongStarListIsUploadedInItsPlace) {
  constexpr uint32_t W = 48, H = 16;
  Result<Renderer> made = offscreen(W, H);
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  install_painter(r);
  test::LogCapture log;
  const StarIn nothing = paint(0, 0, 0, 0, {0, 0, 0});
  std::vector<StarIn> stars(3 * 65536 + 1234, nothing);
  stars[5] = paint(-1, -1, -1.0f / 3, 1, {0.8f, 0.1f, 0.1f});
  stars[65536 + 4321] = paint(-1.0f / 3, -1, 1.0f / 3, 1, {0.1f, 0.8f, 0.1f});
  stars[3 * 65536 + 1000] = paint(1.0f / 3, -1, 1, 1, {0.1f, 0.1f, 0.8f});
  RenderFrame f;
  f.stars = stars;
  f.screenshot = true;  // the list drawn whole
  r.render_frame(f);
  ASSERT_EQ(r.star_count, stars.size());
  const Image image = test::output_image(r);
  ASSERT_EQ(image.width, W);
  // BGRA: the brightest channel of each third is its star's.
  const std::array<int, 3> brightest = {2, 1, 0};
  for (uint32_t third = 0; third < 3; ++third) {
    const uint8_t* bgra = image.texel(W / 6 + third * W / 3, H / 2);
    const int channel = static_cast<int>(std::max_element(bgra, bgra + 3) - bgra);
    EXPECT_EQ(channel, brightest[third]) << "third " << third;
    EXPECT_GT(bgra[channel], 100) << "third " << third;
  }
  EXPECT_TRUE(gpu_errors(log).empty()) << gpu_errors(log).front();
}

TEST(Renderer, FrameStateFollowsTheRecord) {
  Result<Renderer> made = offscreen(320, 180);
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  test::LogCapture log;

  // Render scale: a change rebuilds the targets; one of 1e-4 or less does not.
  RenderFrame f;
  f.render_scale = 0.5f;
  r.render_frame(f);
  EXPECT_EQ(r.post.hdr_width, 160u);
  EXPECT_EQ(r.post.hdr_height, 90u);
  const WGPUTexture hdr = r.post.hdr_texture.get();
  f.render_scale = 0.50005f;
  r.render_frame(f);
  EXPECT_EQ(r.post.hdr_texture.get(), hdr);
  EXPECT_EQ(r.applied_settings.render_scale, 0.50005f);

  // Vsync: the surface is configured again with the mode it offers.
  const uint32_t configured = r.output.configure_count();
  f.vsync = 0;
  r.render_frame(f);
  EXPECT_EQ(r.output.configure_count(), configured + 1);
  EXPECT_EQ(r.surface_config.presentMode, WGPUPresentMode::Fifo);

  // Stars and deep-sky objects: a list replaces, an empty list removes, no
  // list keeps. Of the stars only those that can be lit are uploaded: here
  // not the third, ten magnitudes beyond the limit at the camera.
  f.globals.params = {0.0f, 1.0f, 1.0f, 1.0f};
  f.globals.params2[0] = 8.0f;
  const float at_limit = 0.064f * std::pow(10.0f, -8.0f / 2.5f) * 4.0f;  // 2 ly away
  const std::vector<StarIn> stars = {StarIn{{2, 0, 0, 100 * at_limit}, {}}, StarIn{{0, 2, 0, 100 * at_limit}, {}},
                                     StarIn{{0, 0, 2, 1e-4f * at_limit}, {}}, StarIn{{0, 0, -2, 100 * at_limit}, {}}};
  const std::vector<Inst> galaxies(2);
  f.stars = stars;
  f.deep_sky = galaxies;
  r.render_frame(f);
  EXPECT_EQ(r.star_count, 3u);
  EXPECT_EQ(r.lit_star_indices, (std::vector<uint32_t>{0, 1, 3}));
  EXPECT_EQ(r.deep_sky_count, 2u);
  f.stars.reset();
  f.deep_sky.reset();
  r.render_frame(f);
  EXPECT_EQ(r.star_count, 3u);
  EXPECT_TRUE(r.stars_buffer && r.deep_sky_buffer);
  f.stars = std::span<const StarIn>();
  f.deep_sky = std::span<const Inst>();
  r.render_frame(f);
  EXPECT_EQ(r.star_count, 0u);
  EXPECT_EQ(r.deep_sky_count, 0u);
  EXPECT_FALSE(r.stars_buffer || r.deep_sky_buffer);
  f.stars.reset();
  f.deep_sky.reset();

  // Per-frame lists grow to the next power of two and never shrink.
  const std::vector<LIn> lines(5000);
  const std::vector<GIn> glyphs(4097);
  const std::vector<Body> bodies(65);
  f.lines = lines;
  f.glyphs = glyphs;
  f.bodies = bodies;
  f.texture_quality = 2;
  r.render_frame(f);
  EXPECT_EQ(r.lines_capacity, 8192u);
  EXPECT_EQ(r.glyphs_capacity, 8192u);
  EXPECT_EQ(r.bodies_capacity, 128u);
  EXPECT_EQ(r.texture_quality, 2u);
  f.lines = {};
  f.glyphs = {};
  f.bodies = {};
  f.texture_quality = 0;
  r.render_frame(f);
  EXPECT_EQ(r.lines_capacity, 8192u);
  EXPECT_EQ(r.texture_quality, 2u) << "only a frame with bodies takes the texture quality";

  // Sky camera: a move waits for the running refresh; several keep the newest.
  r.faces_done = 3;
  f.sky_moved = true;
  f.sky_camera = {1, 2, 3, 40};
  f.milky_way_brightness = 0.5f;
  r.render_frame(f);
  f.sky_camera = {4, 5, 6, 50};
  r.render_frame(f);
  f.sky_moved = false;
  EXPECT_EQ(r.sky_camera, (Vec4f{0, 0, 0, 100}));
  ASSERT_TRUE(r.pending_sky.has_value());
  EXPECT_EQ(r.pending_sky->camera, (Vec4f{4, 5, 6, 50}));
  EXPECT_EQ(r.faces_done, 3u);
  r.faces_done = 6;
  r.render_frame(f);
  EXPECT_EQ(r.sky_camera, (Vec4f{4, 5, 6, 50}));
  EXPECT_EQ(r.sky_brightness, 0.5f);
  EXPECT_FALSE(r.pending_sky.has_value());
  EXPECT_EQ(r.faces_done, 0u) << "adopting a camera restarts the refresh";
  // A restart adopts at once.
  r.faces_done = 2;
  f.sky_restart = true;
  f.sky_camera = {7, 8, 9, 60};
  r.render_frame(f);
  f.sky_restart = false;
  EXPECT_EQ(r.sky_camera, (Vec4f{7, 8, 9, 60}));
  EXPECT_EQ(r.faces_done, 0u);

  // What restarts the refresh and what does not.
  struct Change {
    const char* what;
    void (*apply)(RenderFrame&);
    bool restarts;
  };
  const Change changes[] = {
      {"tone mapper", [](RenderFrame& x) { x.tonemapper = 3; }, false},
      {"vignette", [](RenderFrame& x) { x.vignette = 0.1f; }, false},
      {"galaxy steps by 0.4", [](RenderFrame& x) { x.galaxy_steps += 0.4f; }, false},
      {"galaxy steps 128 to 200", [](RenderFrame& x) { x.galaxy_steps = 200.0f; }, true},
      {"distant galaxies", [](RenderFrame& x) { x.distant_galaxies = false; }, true},
      {"deep sky shown", [](RenderFrame& x) { x.deep_sky_shown = true; }, true},
      {"cube size", [](RenderFrame& x) { x.cube_res = 512; }, true},
  };
  for (const Change& c : changes) {
    r.faces_done = 6;
    c.apply(f);
    r.render_frame(f);
    EXPECT_EQ(r.faces_done == 0, c.restarts) << c.what;
  }
  ASSERT_TRUE(r.wait_until_idle().ok());
  EXPECT_TRUE(gpu_errors(log).empty()) << gpu_errors(log).front();
}

// With a scene scale of one half (the program's window on a device that
// renders on the CPU) the scene and the bloom are drawn at half the setting
// and the output keeps the window's size.
TEST(Renderer, TheSceneScaleHalvesTheSettingsScene) {
  Result<Renderer> made = offscreen(320, 180);
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  test::LogCapture log;
  r.scene_scale = 0.5f;
  RenderFrame f;
  f.render_scale = 0.75f;
  f.screenshot = true;
  const std::optional<Screenshot> shot = r.render_frame(f);
  EXPECT_EQ(r.post.hdr_width, 120u);
  EXPECT_EQ(r.post.hdr_height, 68u) << "67.5 rounds up";
  EXPECT_EQ(r.post.bloom_mips[0].width, 60u);
  ASSERT_TRUE(shot.has_value());
  EXPECT_EQ(shot->width, 320u);
  EXPECT_EQ(shot->height, 180u);
  f.render_scale = 2.0f;
  f.screenshot = false;
  r.render_frame(f);
  EXPECT_EQ(r.post.hdr_width, 320u);
  EXPECT_EQ(r.post.hdr_height, 180u);
  ASSERT_TRUE(r.wait_until_idle().ok());
  EXPECT_TRUE(gpu_errors(log).empty()) << gpu_errors(log).front();
}

TEST(Renderer, AFrameWhoseImageIsWithheldDrawsNothing) {
  Result<Renderer> made = offscreen(64, 64);
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  test::LogCapture log;
  using S = WGPUSurfaceGetCurrentTextureStatus;
  struct Case {
    S status;
    bool reconfigures;
    const char* warning;
  };
  const std::vector<StarIn> stars(4);
  for (const Case& c : {Case{S::Outdated, true, nullptr}, Case{S::Lost, true, nullptr},
                        Case{S::Timeout, false, "orvessa::render surface error: Timeout"},
                        Case{S::Error, false, "orvessa::render surface error: Other"}}) {
    const uint64_t presented = r.frames_presented;
    const uint32_t configured = r.output.configure_count();
    const size_t warnings = log.starting_with("orvessa::render surface error").size();
    r.output.fail_next_acquire(c.status);
    RenderFrame f;
    f.screenshot = true;
    f.stars = stars;
    f.render_scale = r.applied_settings.render_scale == 1.0f ? 0.5f : 1.0f;
    EXPECT_FALSE(r.render_frame(f).has_value());
    EXPECT_EQ(r.frames_presented, presented) << "a skipped frame is not counted";
    EXPECT_EQ(r.output.configure_count(), configured + (c.reconfigures ? 1 : 0));
    // What comes before the acquisition takes effect all the same.
    EXPECT_EQ(r.all_stars.size(), 4u);
    EXPECT_EQ(r.applied_settings.render_scale, f.render_scale);
    const std::vector<std::string> seen = log.starting_with("orvessa::render surface error");
    if (c.warning) {
      ASSERT_EQ(seen.size(), warnings + 1);
      EXPECT_EQ(seen.back(), c.warning);
    } else {
      EXPECT_EQ(seen.size(), warnings);
    }
    r.render_frame(RenderFrame{});
    EXPECT_EQ(r.frames_presented, presented + 1) << "the next frame draws";
  }
}

using test::face_seen;

TEST(Renderer, CubeRefreshDrawsBandsFaceAfterFace) {
  Result<Renderer> made = offscreen(32, 32);
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  test::LogCapture log;
  ASSERT_TRUE(r.galaxy_cube && r.pipelines.galaxy && r.sky_bind_group && r.default_body_bind_group);

  // A new cube size restarts the refresh into a cube of that size; from the
  // Sun, 64 rows at 128 steps fit one frame: a face a frame, in the order +X,
  // -X, +Y, -Y, +Z, -Z. The cube shown at set-up stays black until the new
  // one is whole; then the new one takes its place with its bind groups.
  RenderFrame f;
  f.cube_res = 64;
  f.sky_restart = true;
  f.sky_camera = {0.0f, 65.0f, 26000.0f, 200.0f};
  f.milky_way_brightness = 0.01f;
  const WGPUBindGroup old_sky = r.sky_bind_group.get();
  for (uint32_t frame = 1; frame <= 6; ++frame) {
    r.render_frame(f);
    f.sky_restart = false;
    EXPECT_EQ(r.faces_done, frame);
    EXPECT_EQ(r.face_rows_done, 0u);
    EXPECT_EQ(r.faces_started, 1 + frame);
    for (uint32_t face = 0; face < CUBE_FACES; ++face) {
      EXPECT_EQ(face_seen(r, face) > 0, frame == 6) << "face " << face << " after frame " << frame;
    }
    EXPECT_EQ(r.sky_bind_group.get() == old_sky, frame < 6) << "frame " << frame;
  }
  EXPECT_EQ(r.galaxy_cube->size, 64u);
  r.render_frame(f);
  EXPECT_EQ(r.faces_started, 7u) << "a finished refresh draws nothing more";

  // 2^25 / (64 x 32768) = 16 rows a band: four frames a face. The new
  // camera, far above the disc, sees no Milky Way, but every face of the
  // shown sky keeps the old image while the new one is drawn.
  f.galaxy_steps = 32768.0f;
  f.sky_restart = true;
  f.sky_camera = {0.0f, 1.0e6f, 0.0f, 200.0f};
  f.distant_galaxies = false;
  for (uint32_t band = 1; band <= 4; ++band) {
    r.render_frame(f);
    f.sky_restart = false;
    EXPECT_EQ(r.face_rows_done, band == 4 ? 0u : 16 * band) << "band " << band;
    EXPECT_EQ(r.faces_done, band == 4 ? 1u : 0u);
    for (uint32_t face = 0; face < CUBE_FACES; ++face) EXPECT_GT(face_seen(r, face), 0) << "face " << face;
  }
  EXPECT_EQ(r.faces_started, 8u) << "one face begun";

  // A bigger list of bodies rebuilds the default body bind group.
  const WGPUBindGroup before = r.default_body_bind_group.get();
  const std::vector<Body> bodies(100);
  f.bodies = bodies;
  r.render_frame(f);
  EXPECT_NE(r.default_body_bind_group.get(), before);
  ASSERT_TRUE(r.wait_until_idle().ok());
  EXPECT_TRUE(gpu_errors(log).empty()) << gpu_errors(log).front();
}

TEST(RendererDeathTest, ALostDeviceEndsThroughTheCrashLog) {
  {
    Result<Renderer> made = offscreen(16, 16);
    ORV_NEED(made, "A GPU renderer");
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        log::configure("warn,orvessa=info", log::Style::Never);
        Result<Renderer> made = offscreen(16, 16);
        if (!made.ok()) std::abort();
        procs().device_force_loss(made->device.get(), WGPUDeviceLostReason::Unknown, to_wgpu("lost in a test"));
        procs().instance_process_events(made->instance.get());
        made->render_frame(RenderFrame{});
      },
      "invariant broken at .*: The GPU device was lost \\(reason 1\\): lost in a test");
}

}  // namespace
}  // namespace orvessa::render
