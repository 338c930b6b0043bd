// A still view on a renderer that draws a moving one at half size, on the
// software Vulkan driver: the still scene drawn whole looks like the moving
// one (stars, points and discs as bright and where they were), and its
// picture is kept and shown again under each frame's HUD until the scene
// changes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "render/gpu/readback.h"
#include "render/renderer.h"
#include "render/shader_warmup.h"
#include "render/sky_setup.h"
#include "render/sky_test_support.h"
#include "sim/scene_assembly.h"
#include "sim/sim_fixture.h"
#include "sim/test_system.h"

namespace orvessa::render {
namespace {

constexpr double AU = 1.495978707e11;
constexpr double PI = 3.14159265358979;

// An offscreen renderer that draws a moving view at half the planned size,
// as the program's window does on a device that renders on the CPU; its
// galaxy cube is black and finished.
std::optional<Renderer> half_size_renderer(uint32_t width, uint32_t height, bool keep) {
  if (!test::load_gpu_library().ok()) return std::nullopt;
  Result<Renderer> made = Renderer::create_offscreen({width, height, gpu::WGPUTextureFormat::RGBA8UnormSrgb});
  if (!made.ok()) return std::nullopt;
  Renderer& r = *made;
  r.faces_done = CUBE_FACES;
  replace_galaxy_cube(r, 64);
  create_sky_bind_group(r);
  create_body_bind_group(r);
  r.scene_scale = 0.5f;
  r.keeps_still_pictures = keep;
  if (keep) {
    r.surface_config.usage |= gpu::WGPUTextureUsage_CopyDst;
    r.configure_surface();
  }
  return std::move(*made);
}

double linear(uint8_t c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double light_at(const Screenshot& s, uint32_t x, uint32_t y) {
  const auto c = test::rgb_at(s, x, y);
  return linear(c[0]) + linear(c[1]) + linear(c[2]);
}

// The light in the square of half-side `half` around (cx, cy), and its centroid.
struct Spot {
  double light = 0.0;
  double x = 0.0, y = 0.0;
};
Spot spot(const Screenshot& s, int cx, int cy, int half) {
  Spot out;
  for (int y = cy - half; y <= cy + half; ++y)
    for (int x = cx - half; x <= cx + half; ++x) {
      const double l = light_at(s, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      out.light += l;
      out.x += l * (x + 0.5);
      out.y += l * (y + 0.5);
    }
  if (out.light > 0.0) {
    out.x /= out.light;
    out.y /= out.light;
  }
  return out;
}

double mean_light(const Screenshot& s) {
  double sum = 0.0;
  for (uint32_t y = 0; y < s.height; ++y)
    for (uint32_t x = 0; x < s.width; ++x) sum += light_at(s, x, y);
  return sum / (double(s.width) * s.height);
}

// A planet 29 pixels in radius left of the view's axis, a moon seen as a
// point (0.24 pixel) right of it, both lit from behind the camera, and stars
// from faint points to spread sprites, at 480 x 320 on a 60 degree view.
TEST(StillPicture, AStillSceneDrawnWholeLooksLikeTheMovingOneAtHalfSize) {
  constexpr uint32_t W = 480, H = 320;
  std::optional<Renderer> made = half_size_renderer(W, H, false);
  ORV_NEED((made ? Status{} : fail("no offscreen renderer")), "A GPU renderer");
  Renderer& r = *made;

  test::SimFixture f;
  f.sim.fov = PI / 3.0;
  f.sim.orientation = QUAT_IDENTITY;
  const Rgb grey = {0.5f, 0.5f, 0.5f};
  BodyRecord planet = test::test_body("P", SurfaceKind::BarrenRock, 6.0e7);
  BodyRecord moon = test::test_body("M", SurfaceKind::BarrenRock, 5.0e5, 1);
  planet.appearance.colours = moon.appearance.colours = {grey, grey, grey};
  const double d = 5.5e8;
  test::put_system(f.sim, {test::test_root(), planet, moon}, {{}, {-1.5e8, 0.0, -AU}, {1.7e8, 0.4e8, -AU}},
                   {0.0, 0.0, -AU + d});
  f.sim.exposure = 0.25 / (1361.0 / PI);
  f.sim.exposure_bias = 0.0;
  f.sim.render_size = {W, H};  // planned pixels, whatever size a frame is drawn at
  f.sim.viewport = {W, H};
  f.sim.settings.auto_exposure = false;
  f.sim.show_orbits = false;
  assemble_scene(f.sim, 0.0);

  // Stars straight along screen directions, 20 ly away, from magnitude 7.3
  // (a faint point) to 4 (a spread sprite); the camera at the list's origin.
  struct Star {
    double sx, sy;  // screen offset from the centre, pixels
    float magnitude;
  };
  const Star stars_at[] = {{-150.3, 100.6, 7.27f}, {60.2, -110.4, 7.0f}, {170.7, 90.1, 5.5f}, {-40.5, 120.3, 4.0f}};
  const double t = std::tan(PI / 6.0);
  std::vector<StarIn> stars;
  for (const Star& s : stars_at) {
    const double dx = s.sx / (H / 2.0) * t, dy = -s.sy / (H / 2.0) * t;
    const double n = std::sqrt(dx * dx + dy * dy + 1.0);
    const float lum = static_cast<float>(0.064 * std::pow(10.0, -s.magnitude / 2.5) * 400.0);
    stars.push_back(StarIn{{float(20 * dx / n), float(20 * dy / n), float(-20 / n), lum}, {1, 1, 1, 0}});
  }

  RenderFrame frame;
  frame.globals = f.sim.globals;
  frame.globals.cam_stars = {0, 0, 0, -1};
  frame.globals.params[2] = 1.0f;  // sky gain
  frame.globals.params[3] = 1.0f;  // star brightness
  frame.bodies = f.sim.body_draws;
  frame.stars = std::span<const StarIn>(stars);
  frame.tonemapper = 2;  // Reinhard: faint light stays nearly linear
  frame.bloom = 0.0f;
  ASSERT_EQ(frame.bodies.size(), 3u);

  frame.still = false;
  const Screenshot half = test::still_frame(r, frame);
  EXPECT_EQ(r.post.hdr_width, W / 2);
  frame.stars.reset();
  frame.still = true;
  const Screenshot whole = test::still_frame(r, frame);
  EXPECT_EQ(r.post.hdr_width, W);

  for (const Star& s : stars_at) {
    const int cx = static_cast<int>(W / 2 + s.sx), cy = static_cast<int>(H / 2 + s.sy);
    const Spot a = spot(half, cx, cy, 9), b = spot(whole, cx, cy, 9);
    std::printf("[ star %.2f ] light %.4f at half size, %.4f whole; at (%.2f, %.2f) and (%.2f, %.2f)\n", s.magnitude,
                a.light, b.light, a.x, a.y, b.x, b.y);
    EXPECT_GT(b.light, 0.05) << s.magnitude;
    EXPECT_NEAR(a.light / b.light, 1.0, 0.12) << "as bright at both sizes: magnitude " << s.magnitude;
    EXPECT_NEAR(a.x, b.x, 0.3) << s.magnitude;
    EXPECT_NEAR(a.y, b.y, 0.3) << s.magnitude;
  }
  // The moon's point: 15 degrees right of the axis and a little up.
  const int moon_x = static_cast<int>(std::lround(W / 2 + 1.7e8 / d / t * (H / 2.0)));
  const int moon_y = static_cast<int>(std::lround(H / 2 - 0.4e8 / d / t * (H / 2.0)));
  const Spot ma = spot(half, moon_x, moon_y, 8), mb = spot(whole, moon_x, moon_y, 8);
  std::printf("[ moon ] light %.4f at half size, %.4f whole; at (%.2f, %.2f) and (%.2f, %.2f)\n", ma.light, mb.light,
              ma.x, ma.y, mb.x, mb.y);
  EXPECT_GT(mb.light, 0.05);
  EXPECT_NEAR(ma.light / mb.light, 1.0, 0.12) << "the point as bright at both sizes";
  EXPECT_NEAR(ma.x, mb.x, 0.3);
  EXPECT_NEAR(ma.y, mb.y, 0.3);
  // The planet's disc, 29 pixels in radius, about 74 pixels left of the centre.
  const int planet_x = static_cast<int>(std::lround(W / 2 - 1.5e8 / d / t * (H / 2.0)));
  const Spot pa = spot(half, planet_x, H / 2, 40), pb = spot(whole, planet_x, H / 2, 40);
  std::printf("[ planet ] light %.3f at half size, %.3f whole\n", pa.light, pb.light);
  EXPECT_GT(pb.light, 100.0);
  EXPECT_NEAR(pa.light / pb.light, 1.0, 0.02) << "the disc as bright";
  EXPECT_NEAR(pa.x, pb.x, 0.3);

  // With bloom, vignette and the default tone mapping the frame is as bright.
  frame.tonemapper = 0;
  frame.bloom = 0.05f;
  frame.still = false;
  const double moving_mean = mean_light(test::still_frame(r, frame));
  frame.still = true;
  const double still_mean = mean_light(test::still_frame(r, frame));
  std::printf("[ frame ] mean light %.5f at half size, %.5f whole\n", moving_mean, still_mean);
  EXPECT_NEAR(moving_mean / still_mean, 1.0, 0.02);
}

using test::output_image;

void draw(Renderer& r, RenderFrame frame) {
  test::take_applied_settings(r, frame);
  ASSERT_FALSE(r.render_frame(frame).has_value());
}

// Still frames until the kept picture is drawn whole (a few frames: a
// stand-in, its bands of rows, its bloom, its tone mapping).
void draw_until_whole(Renderer& r, const RenderFrame& frame) {
  draw(r, frame);
  for (int i = 0; i < 64 && r.whole_steps.busy(); ++i) draw(r, frame);
  ASSERT_FALSE(r.whole_steps.busy()) << "the whole picture never came";
}

bool same_texel(const gpu::Image& a, const gpu::Image& b, uint32_t x, uint32_t y) {
  return std::equal(a.texel(x, y), a.texel(x, y) + 4, b.texel(x, y));
}

// Frames of a still view show the picture drawn when it became still, under
// each frame's own HUD; a change of the scene draws it anew.
TEST(StillPicture, AStillViewsPictureIsKeptUnderEachFramesHud) {
  constexpr uint32_t W = 160, H = 96;
  std::optional<Renderer> made = half_size_renderer(W, H, true);
  ORV_NEED((made ? Status{} : fail("no offscreen renderer")), "A GPU renderer");
  Renderer& r = *made;
  test::LogCapture log;

  RenderFrame f;
  f.globals = test::camera_globals({0, 0, -1}, {0, 1, 0}, static_cast<float>(PI / 3.0), W, H);
  f.tonemapper = 2;
  const std::vector<StarIn> stars = {StarIn{{-3, 1, -10, 40.0f}, {1, 0.8f, 0.6f, 0}}};
  std::vector<StarIn> more = stars;
  more.push_back(StarIn{{3, -1, -10, 40.0f}, {0.6f, 0.8f, 1, 0}});
  GIn box{};
  box.rect = {10, 10, 20, 12};
  box.glyph = {-1, 0, 0, 0};
  box.color = {1.0f, 0.5f, 0.0f, 1.0f};
  std::vector<GIn> hud = {box};
  f.glyphs = hud;
  f.stars = stars;

  f.still = false;
  draw(r, f);
  EXPECT_EQ(r.post.hdr_width, W / 2) << "a moving view at half size";
  f.stars.reset();
  f.still = true;
  f.time = 1.25f;
  draw_until_whole(r, f);
  EXPECT_EQ(r.post.hdr_width, W) << "a still one whole";
  const gpu::Image first = output_image(r);

  // The dither's phase moves with the time: drawn anew, some pixels would differ.
  f.time = 2.5f;
  draw(r, f);
  const gpu::Image again = output_image(r);
  EXPECT_EQ(again.texels, first.texels) << "the kept picture, with the same HUD";

  // The HUD moves; the picture stays.
  hud[0].rect = {110, 60, 20, 12};
  draw(r, f);
  const gpu::Image moved = output_image(r);
  EXPECT_FALSE(same_texel(moved, first, 20, 16)) << "where the box was, the picture";
  EXPECT_TRUE(same_texel(moved, first, 60, 80)) << "elsewhere the picture as it was";
  EXPECT_TRUE(same_texel(first, moved, 40, 40));
  const uint8_t* box_texel = moved.texel(120, 66);
  const uint8_t* old_box = first.texel(20, 16);
  EXPECT_TRUE(std::equal(box_texel, box_texel + 4, old_box)) << "the box drawn at its new place";

  // Another star list: the scene is drawn anew, the second star shows.
  f.stars = more;
  draw_until_whole(r, f);
  const gpu::Image redrawn = output_image(r);
  const uint32_t sx = W / 2 + static_cast<uint32_t>(std::lround(0.3 / std::tan(PI / 6.0) * H / 2));
  const uint32_t sy = H / 2 + static_cast<uint32_t>(std::lround(0.1 / std::tan(PI / 6.0) * H / 2));
  auto sum = [](const gpu::Image& image, uint32_t x, uint32_t y) {
    return int(image.texel(x, y)[0]) + image.texel(x, y)[1] + image.texel(x, y)[2];
  };
  std::printf("[ second star ] %d before, %d drawn anew\n", sum(moved, sx, sy), sum(redrawn, sx, sy));
  EXPECT_GT(sum(redrawn, sx, sy), sum(moved, sx, sy) + 50);

  ASSERT_TRUE(r.wait_until_idle().ok());
  EXPECT_TRUE(log.starting_with("orvessa::render GPU").empty()) << log.starting_with("orvessa::render GPU").front();
}

// A still view's picture drawn a band of rows per frame is the picture drawn
// whole in one frame, and until it is done the frames show the stand-in drawn
// at the moving size; a change while the bands are drawn shows in the end.
TEST(StillPicture, APictureDrawnInBandsIsThePictureDrawnInOneFrame) {
  constexpr uint32_t W = 320, H = 200;
  std::optional<Renderer> banded = half_size_renderer(W, H, true);
  std::optional<Renderer> at_once = half_size_renderer(W, H, false);
  ORV_NEED((banded && at_once ? Status{} : fail("no offscreen renderer")), "A GPU renderer");
  banded->whole_step_pixels = W * 45;  // bands of 45 rows: the last one 20

  RenderFrame f;
  f.globals = test::camera_globals({0.3, -0.2, -1}, {0, 1, 0}, static_cast<float>(PI / 3.0), W, H);
  f.tonemapper = 0;
  f.bloom = 0.3f;  // the bloom of a bright star spreads across the bands
  f.time = 0.75f;
  // Stars over the whole height, several on the bands' edges.
  std::vector<StarIn> stars;
  for (int i = 0; i < 24; ++i) {
    const float x = -4.0f + 0.37f * static_cast<float>(i % 7), y = -2.6f + 0.23f * static_cast<float>(i);
    stars.push_back(StarIn{{x, y, -10, i == 11 ? 4000.0f : 60.0f + 9.0f * static_cast<float>(i)}, {1, 0.9f, 0.7f, 0}});
  }
  std::vector<StarIn> more = stars;
  more.push_back(StarIn{{0.8f, 2.4f, -10, 900.0f}, {0.6f, 0.8f, 1, 0}});  // near the top: in the first band
  GIn box{};
  box.rect = {10, 150, 30, 12};
  box.glyph = {-1, 0, 0, 0};
  box.color = {0.2f, 1.0f, 0.4f, 1.0f};
  const std::vector<GIn> hud = {box};
  f.glyphs = hud;

  f.still = true;
  f.stars = stars;
  draw(*at_once, f);
  const gpu::Image reference = output_image(*at_once);
  RenderFrame changed = f;
  changed.globals.params[1] *= 1.01f;  // an exposure 1 % brighter
  changed.stars = more;
  draw(*at_once, changed);
  changed.stars.reset();
  // Two changes in four frames count as a moving scene: frames until it is still again.
  for (int i = 0; i < StillScene::CHANGE_WINDOW; ++i) draw(*at_once, changed);
  EXPECT_EQ(at_once->post.hdr_width, W);
  const gpu::Image reference_more = output_image(*at_once);

  f.stars = stars;
  f.still = false;
  draw(*banded, f);
  f.still = true;
  f.stars.reset();
  draw(*banded, f);
  EXPECT_EQ(banded->post.hdr_width, W / 2) << "the stand-in at the moving size";
  const gpu::Image stand_in = output_image(*banded);
  EXPECT_NE(stand_in.texels, reference.texels);
  uint32_t frames = 0;
  for (; frames < 64 && banded->whole_steps.busy(); ++frames) {
    draw(*banded, f);
    if (banded->whole_steps.busy()) EXPECT_EQ(output_image(*banded).texels, stand_in.texels) << "frame " << frames;
  }
  std::printf("[ bands ] the whole picture after %u frames\n", frames);
  EXPECT_EQ(frames, 8u) << "five bands, the bloom in two, the tone mapping";
  EXPECT_EQ(banded->post.hdr_width, W);
  const gpu::Image whole = output_image(*banded);
  EXPECT_EQ(whole.texels, reference.texels) << "the bands together are the picture drawn at once";

  // The exposure changes (a new picture is begun; only bodies show it); four
  // frames later, as the last band is drawn, a star arrives in the first
  // band. The picture before stands in until the one begun is done; then
  // that one shows until a picture with the star is.
  f.globals.params[1] = changed.globals.params[1];
  for (int i = 0; i < 8; ++i) {
    if (i == 4) f.stars = more;
    draw(*banded, f);
    f.stars.reset();
    if (i < 7) EXPECT_EQ(output_image(*banded).texels, whole.texels) << "the picture before stands in: frame " << i;
  }
  EXPECT_TRUE(banded->whole_steps.busy());
  for (frames = 0; frames < 64 && banded->whole_steps.busy(); ++frames) draw(*banded, f);
  EXPECT_EQ(output_image(*banded).texels, reference_more.texels) << "the star that came while the bands were drawn";

  // Moving again takes back the moving size's targets, kept since the stop,
  // and stopping again the whole size's; the picture is the same.
  const auto kept_moving = banded->spare_post.hdr_texture.get();
  ASSERT_NE(kept_moving, nullptr);
  EXPECT_EQ(banded->spare_post.hdr_width, W / 2);
  f.still = false;
  draw(*banded, f);
  EXPECT_EQ(banded->post.hdr_texture.get(), kept_moving);
  const auto kept_whole = banded->spare_post.hdr_texture.get();
  EXPECT_EQ(banded->spare_post.hdr_width, W);
  f.still = true;
  draw_until_whole(*banded, f);
  EXPECT_EQ(banded->post.hdr_texture.get(), kept_whole);
  EXPECT_EQ(output_image(*banded).texels, reference_more.texels) << "drawn again into the kept targets";
}

// At every render scale, above the window's size and below it, a still
// view's picture drawn in bands is the whole picture drawn in one frame, and
// takes as many bands as the rows of its own "hdr" need.
TEST(StillPicture, APictureDrawnInBandsIsWholeAtEveryRenderScale) {
  constexpr uint32_t W = 320, H = 200;
  std::optional<Renderer> banded = half_size_renderer(W, H, true);
  std::optional<Renderer> at_once = half_size_renderer(W, H, false);
  ORV_NEED((banded && at_once ? Status{} : fail("no offscreen renderer")), "A GPU renderer");
  banded->whole_step_pixels = 14400;  // 45 rows of the window
  struct Case {
    float scale;
    uint32_t hdr_width, hdr_height;  // round(320 s) x round(200 s)
    uint32_t bands;                  // ceil(hdr_height / ceil(14400 / hdr_width))
  };
  const Case cases[] = {
      {0.75f, 240, 150, 3},  // bands of 60 rows
      {1.33f, 426, 266, 8},  // 34 rows
      {1.5f, 480, 300, 10},  // 30 rows
      {2.0f, 640, 400, 18},  // 23 rows, the last 9
  };
  // Stars from the top rows to the bottom ones, a bright one near the bottom.
  std::vector<StarIn> stars;
  for (int i = 0; i < 30; ++i) {
    const float x = -7.1f + 1.37f * static_cast<float>(i % 11), y = 5.2f - 0.35f * static_cast<float>(i);
    stars.push_back(StarIn{{x, y, -10, i == 26 ? 300.0f : 4.0f + 0.5f * static_cast<float>(i)}, {0.9f, 1, 0.8f, 0}});
  }
  RenderFrame f;
  f.globals = test::camera_globals({0.2, 0.1, -1}, {0, 1, 0}, static_cast<float>(PI / 3.0), W, H);
  f.tonemapper = 0;
  f.bloom = 0.2f;
  f.time = 0.4f;
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "render scale " << c.scale);
    const auto draw_at_scale = [&](Renderer& r, RenderFrame frame) {
      test::take_applied_settings(r, frame);
      frame.render_scale = c.scale;
      ASSERT_FALSE(r.render_frame(frame).has_value());
    };
    // A changed scale counts as a change of the scene: frames until it is still again.
    if (first) f.stars = stars;
    f.still = true;
    for (uint32_t i = 0; i <= StillScene::CHANGE_WINDOW; ++i) {
      draw_at_scale(*at_once, f);
      f.stars.reset();
    }
    EXPECT_EQ(at_once->post.hdr_width, c.hdr_width);
    EXPECT_EQ(at_once->post.hdr_height, c.hdr_height);
    const gpu::Image reference = output_image(*at_once);

    if (first) f.stars = stars;
    first = false;
    f.still = false;
    draw_at_scale(*banded, f);
    f.stars.reset();
    f.still = true;
    draw_at_scale(*banded, f);  // the stand-in at the moving size
    uint32_t frames = 0;
    for (; frames < 64 && banded->whole_steps.busy(); ++frames) draw_at_scale(*banded, f);
    EXPECT_EQ(frames, c.bands + 3) << "the bands, the bloom in two, the tone mapping";
    EXPECT_EQ(banded->post.hdr_height, c.hdr_height);
    const gpu::Image whole = output_image(*banded);
    EXPECT_EQ(whole.texels, reference.texels) << "the bands together are the picture drawn at once";
    // Not only the same: stars down to the last quarter of the window, where
    // their bloom alone stays under 100.
    uint8_t brightest_low = 0;
    for (uint32_t y = H * 3 / 4; y < H; ++y)
      for (uint32_t x = 0; x < W; ++x) brightest_low = std::max(brightest_low, whole.texel(x, y)[1]);
    std::printf("[ scale %.2f ] brightest green in the bottom quarter %d\n", c.scale, brightest_low);
    EXPECT_GT(brightest_low, 200) << "stars in the bottom quarter";
  }
}

// While the warm-up still compiles the bodies' pipeline or the sky is being
// drawn, a frame that only showed the kept picture again lets the frames
// slow down; one that drew (a moving view, the stand-in, a band, the bloom,
// the tone mapping) does not, nor any frame once both are done.
TEST(StillPicture, FramesRestForTheWarmUpAndTheSkyOnlyWhileTheyShowTheKeptPicture) {
  constexpr uint32_t W = 160, H = 96;
  std::optional<Renderer> made = half_size_renderer(W, H, true);
  ORV_NEED((made ? Status{} : fail("no offscreen renderer")), "A GPU renderer");
  Renderer& r = *made;
  r.whole_step_pixels = W * 40;
  r.warmup = std::make_unique<ShaderWarmup>(WarmupSetup{}, 1);  // one worker: the bodies come last, seconds later
  r.faces_done = CUBE_FACES;

  RenderFrame f;
  f.globals = test::camera_globals({0, 0, -1}, {0, 1, 0}, static_cast<float>(PI / 3.0), W, H);
  f.tonemapper = 2;
  f.stars = std::vector<StarIn>{StarIn{{-3, 1, -10, 40.0f}, {1, 0.8f, 0.6f, 0}}};
  f.still = false;
  draw(r, f);
  EXPECT_FALSE(r.rests()) << "a moving view";
  f.stars.reset();
  f.still = true;
  uint32_t drawing = 0;
  do {
    draw(r, f);
    EXPECT_FALSE(r.rests()) << "frame " << drawing << " of the whole picture";
  } while (r.whole_steps.busy() && ++drawing < 64);
  draw(r, f);
  ASSERT_FALSE(r.pipeline_warm(PipelineId::Bodies)) << "the warm-up has already compiled the bodies";
  EXPECT_TRUE(r.rests()) << "the kept picture again";
  f.still = false;
  draw(r, f);
  EXPECT_FALSE(r.rests()) << "moving again";

  r.warmup.reset();
  f.still = true;
  for (int i = 0; i < 12; ++i) draw(r, f);
  EXPECT_FALSE(r.whole_steps.busy());
  EXPECT_FALSE(r.rests()) << "the kept picture once the warm-up is over";

  // The sky's refresh: the first one, and one that waits to replace the
  // shown sky.
  r.faces_done = CUBE_FACES - 1;
  EXPECT_FALSE(r.sky_complete());
  EXPECT_TRUE(r.rests()) << "the kept picture while a face is left to draw";
  r.faces_done = CUBE_FACES;
  r.pending_sky.emplace();
  EXPECT_FALSE(r.sky_complete());
  EXPECT_TRUE(r.rests()) << "the kept picture while a new sky is on its way";
  r.pending_sky.reset();
  EXPECT_TRUE(r.sky_complete());
  EXPECT_FALSE(r.rests()) << "the kept picture once the sky is whole";
}

// A clock that moves on by `step` each time it is read: each frame paced by
// it takes twice that.
std::chrono::milliseconds clock_step{0};
std::chrono::steady_clock::time_point stepping_clock() {
  static std::chrono::steady_clock::time_point now{};
  now += clock_step;
  return now;
}

// Where the frames are paced, slow moving frames are drawn smaller and slow
// bands narrower, and the whole picture drawn so is the one drawn at once.
TEST(StillPicture, SlowFramesDrawLess) {
  constexpr uint32_t W = 320, H = 200;
  std::optional<Renderer> paced = half_size_renderer(W, H, true);
  std::optional<Renderer> at_once = half_size_renderer(W, H, false);
  ORV_NEED((paced && at_once ? Status{} : fail("no offscreen renderer")), "A GPU renderer");
  Renderer& r = *paced;
  r.paces_draws = true;
  r.frame_clock = &stepping_clock;
  r.whole_step_pixels = FEWEST_BAND_PIXELS * 4;  // 205 rows: the whole picture in one band

  RenderFrame f;
  f.globals = test::camera_globals({0.3, -0.2, -1}, {0, 1, 0}, static_cast<float>(PI / 3.0), W, H);
  f.tonemapper = 0;
  f.bloom = 0.3f;
  std::vector<StarIn> stars;
  for (int i = 0; i < 12; ++i)
    stars.push_back(StarIn{{-3.0f + 0.5f * static_cast<float>(i), -2.4f + 0.4f * static_cast<float>(i), -10, 300.0f},
                           {1, 0.9f, 0.7f, 0}});

  // Frames of 400 ms: two moving ones, then the next is drawn smaller.
  clock_step = std::chrono::milliseconds(200);
  f.stars = stars;
  f.still = false;
  draw(r, f);
  f.stars.reset();
  draw(r, f);
  EXPECT_EQ(r.post.hdr_width, W / 2);
  draw(r, f);
  EXPECT_EQ(r.post.hdr_width, 113u) << "a moving view at 0.354 of the planned width";
  // A still one: its one band is slow, so the next picture's bands hold half the pixels.
  f.still = true;
  for (int i = 0; i < 64 && (i == 0 || r.whole_steps.busy()); ++i) draw(r, f);
  EXPECT_EQ(r.draw_pace.band_pixels(r.whole_step_pixels), FEWEST_BAND_PIXELS * 2);

  // One more slow band: the fewest pixels, 52 rows. Frames of 100 ms keep that.
  r.draw_pace.band_frame(400.0, r.whole_step_pixels);
  clock_step = std::chrono::milliseconds(50);
  std::vector<StarIn> more = stars;
  more.push_back(StarIn{{0.8f, 2.4f, -10, 900.0f}, {0.6f, 0.8f, 1, 0}});
  f.stars = more;
  draw(r, f);  // a changed scene: drawn again in bands, the picture before standing in
  f.stars.reset();
  uint32_t frames = 1;
  for (; frames < 64 && r.whole_steps.busy(); ++frames) draw(r, f);
  EXPECT_EQ(frames, 7u) << "four bands of 52 rows, the bloom in two, the tone mapping";

  f.stars = more;
  draw(*at_once, f);
  EXPECT_EQ(output_image(r).texels, output_image(*at_once).texels)
      << "the narrower bands together are the picture drawn at once";
}

}  // namespace
}  // namespace orvessa::render
