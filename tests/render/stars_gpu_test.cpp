// Star sprites and orbit lines on the software Vulkan driver: the brightness
// scale of the star shader against its worked examples, and what the passes
// draw where (the cube stays black, so the image holds only these passes).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "render/pipelines.h"
#include "render/renderer.h"
#include "render/scene_camera.h"
#include "render/sky_test_support.h"

namespace orvessa::render {
namespace {

using F4 = std::array<float, 4>;

class Stars : public test::SharedRenderer {};
class OrbitLines : public test::SharedRenderer {};

// A frame looking along -z with a 60 degree field; Reinhard tone mapping
// without bloom or vignette keeps faint light visible.
RenderFrame looking_ahead(float star_gain = 1.0f) {
  RenderFrame f;
  f.globals = test::camera_globals({0, 0, -1}, {0, 1, 0}, 60.0f * 3.14159265f / 180.0f, test::SharedRenderer::WIDTH,
                                   test::SharedRenderer::HEIGHT);
  f.globals.params[3] = star_gain;
  f.tonemapper = 2;
  return f;
}

StarIn star_at(float x, float y, float z, float lum, std::array<float, 3> colour = {1, 1, 1}) {
  return StarIn{{x, y, z, lum}, {colour[0], colour[1], colour[2], 0}};
}

TEST_F(Stars, BrightnessScaleFollowsItsExamples) {
  const std::string wgsl = module_source("stars") +
                           "\nfn probe_f(x: vec4<f32>) -> vec4<f32> {\n"
                           "  let sigma = sprite_sigma(x.w);\n"
                           "  return vec4<f32>(star_magnitude(x.x, x.y), star_intensity(x.z), sigma, sprite_extent(sigma));\n}";
  // (luminosity, squared distance, excess, brightness b)
  const std::vector<F4> inputs = {
      {40.0f, 625.0f, 8.0f, 0.004f},  // the magnitude-0 reference; the faintest drawn star
      {40.0f, 2500.0f, 0.01f, 14263.0f},  // four times fainter; just above the limit; sigma's cap
      {4000.0f, 625.0f, 0.0f, 1e30f},  // a hundred times brighter; at the limit; far beyond the cap
  };
  Result<std::vector<F4>> got = test::run_float_probe(renderer(), wgsl, inputs);
  ASSERT_TRUE(got.ok()) << got.error();
  const auto& r = *got;
  EXPECT_NEAR(r[0][0], 0.0f, 1e-6f) << "40 solar luminosities at 25 ly";
  EXPECT_NEAR(r[1][0], 2.5f * std::log10(4.0f), 1e-5f);
  EXPECT_NEAR(r[2][0], -5.0f, 1e-5f);
  // I = 0.06 (10^(0.24 excess) - 1): about 4.9 at excess 8, 0.00033 at 0.01, 0 at the limit.
  EXPECT_NEAR(r[0][1], 0.06 * (std::pow(10.0, 1.92) - 1.0), 1e-4);
  EXPECT_NEAR(r[0][1], 4.93f, 0.01f);
  EXPECT_NEAR(r[1][1], 0.06 * (std::pow(10.0, 0.0024) - 1.0), 1e-7);
  EXPECT_NEAR(r[1][1], 0.00033f, 0.000005f);
  EXPECT_EQ(r[2][1], 0.0f);
  // sigma = min(0.6 + 0.5 log2(1 + 2b), 8): 8 at b = (2^14.8 - 1) / 2 = 14263;
  // the extent 5 sigma + 1.5 never passes 41.5 pixels.
  EXPECT_NEAR(r[0][2], 0.6f + 0.5f * std::log2(1.008f), 1e-5f);
  EXPECT_NEAR(r[1][2], 8.0f, 1e-3f);
  EXPECT_EQ(r[2][2], 8.0f);
  EXPECT_EQ(r[2][3], 41.5f);
  for (const F4& a : r) EXPECT_LE(a[3], 41.5f);
}

TEST_F(Stars, OnlyStarsAboveTheLimitAndTheBrightnessFloorAreDrawn) {
  constexpr uint32_t CX = test::SharedRenderer::WIDTH / 2, CY = test::SharedRenderer::HEIGHT / 2;
  struct Case {
    float excess;  // magnitudes brighter than the limit 8
    float gain;    // star brightness (the sky gain is 1)
    bool drawn;
    const char* what;
  };
  const Case cases[] = {
      {-0.01f, 1e6f, false, "just beyond the limit, however bright the setting"},
      {0.0f, 1e4f, false, "at the limit (an excess within rounding of 0 gives I below 1e-7)"},
      {0.01f, 11.0f, false, "I x gain = 0.0037 is below the floor 0.004"},
      {0.01f, 13.0f, true, "I x gain = 0.0043 is above the floor"},
      {8.0f, 1.0f, true, "the magnitude-0 reference"},
  };
  for (const Case& c : cases) {
    RenderFrame f = looking_ahead(c.gain);
    const std::vector<StarIn> stars = {star_at(0, 0, -10, test::luminosity_for(8.0f - c.excess, 10.0f))};
    f.stars = stars;
    const Screenshot shot = test::still_frame(renderer(), f);
    const uint8_t centre = test::brightest(shot, CX - 1, CY - 1, CX, CY);
    if (c.drawn) {
      EXPECT_GT(centre, 4) << c.what;
    } else {
      EXPECT_LE(test::brightest(shot, 0, 0, shot.width - 1, shot.height - 1), 1) << c.what;
    }
  }
}

TEST_F(Stars, SpritesSitWhereTheirStarsAreInTheirColours) {
  constexpr uint32_t W = test::SharedRenderer::WIDTH, H = test::SharedRenderer::HEIGHT;
  RenderFrame f = looking_ahead();
  // Ahead, 14 degrees left and right of the centre; one behind the camera.
  const float side = std::tan(14.0f * 3.14159265f / 180.0f) * 20.0f;
  const float lum = test::luminosity_for(3.0f, 20.0f);
  std::vector<StarIn> stars = {star_at(-side, 0, -20, lum, {0.2f, 0.4f, 1.0f}),
                               star_at(side, 0, -20, lum, {1.0f, 0.35f, 0.1f}),
                               star_at(0, 0, 20, lum * 100, {1, 1, 1})};
  f.stars = stars;
  Screenshot shot = test::still_frame(renderer(), f);
  // 14 degrees is 14 / 30 of half the height from the centre: about 11 pixels.
  const uint32_t dx = static_cast<uint32_t>(std::lround(std::tan(14.0 * M_PI / 180.0) / std::tan(M_PI / 6.0) * H / 2));
  const auto blue = test::rgb_at(shot, W / 2 - dx, H / 2);
  const auto red = test::rgb_at(shot, W / 2 + dx, H / 2);
  EXPECT_GT(blue[2], 60);
  EXPECT_GT(blue[2], blue[1]);
  EXPECT_GT(blue[1], blue[0]);
  EXPECT_GT(red[0], 60);
  EXPECT_GT(red[0], red[1]);
  EXPECT_GT(red[1], red[2]);
  EXPECT_LE(test::brightest(shot, W / 2 - 2, 0, W / 2 + 1, H - 1), 2) << "nothing between them: the star behind is not drawn";

  // The star of the active system (index cam_stars.w) is left out.
  f.globals.cam_stars[3] = 0.0f;
  f.stars.reset();
  shot = test::still_frame(renderer(), f);
  EXPECT_LE(test::brightest(shot, W / 2 - dx - 2, H / 2 - 2, W / 2 - dx + 2, H / 2 + 2), 1);
  EXPECT_GT(test::rgb_at(shot, W / 2 + dx, H / 2)[0], 60);
}

// Only stars that can be lit are uploaded, so the hidden star is found by its
// place among them: here two stars beyond the limit come before the two lit ones.
TEST_F(Stars, TheHiddenStarIsLeftOutWhenStarsBeyondTheLimitComeFirst) {
  constexpr uint32_t W = test::SharedRenderer::WIDTH, H = test::SharedRenderer::HEIGHT;
  RenderFrame f = looking_ahead();
  const float side = std::tan(14.0f * 3.14159265f / 180.0f) * 20.0f;
  const float lum = test::luminosity_for(3.0f, 20.0f), beyond = test::luminosity_for(12.0f, 20.0f);
  const std::vector<StarIn> stars = {star_at(0, 3, -20, beyond), star_at(0, -3, -20, beyond),
                                     star_at(-side, 0, -20, lum), star_at(side, 0, -20, lum)};
  f.stars = stars;
  const uint32_t dx = static_cast<uint32_t>(std::lround(std::tan(14.0 * M_PI / 180.0) / std::tan(M_PI / 6.0) * H / 2));
  auto left_right = [&](float hidden) {
    f.globals.cam_stars[3] = hidden;
    const Screenshot shot = test::still_frame(renderer(), f);
    return std::pair{test::brightest(shot, W / 2 - dx - 1, H / 2 - 1, W / 2 - dx + 1, H / 2 + 1),
                     test::brightest(shot, W / 2 + dx - 1, H / 2 - 1, W / 2 + dx + 1, H / 2 + 1)};
  };
  const auto [left, right] = left_right(3.0f);
  EXPECT_GT(left, 60);
  EXPECT_LE(right, 1) << "the fourth star is hidden";
  f.stars.reset();
  const auto [left2, right2] = left_right(1.0f);
  EXPECT_GT(left2, 60) << "hiding a star beyond the limit hides no other";
  EXPECT_GT(right2, 60) << "hiding a star beyond the limit hides no other";
}

// Uploading only the stars that can be lit and reach into the view draws the
// picture that uploading them all draws, at two star brightnesses: 20 000
// stars ahead from 4 magnitudes above the limit to 4 beyond it, 2 to 60
// light-years away, one of them hidden; and 20 000 in every direction, from
// 10 magnitudes above the limit, many of them just beyond an edge with
// sprites that reach in.
TEST_F(Stars, LeavingOutStarsThatCannotBeLitChangesNoPixel) {
  Renderer& r = renderer();
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<StarIn> ahead, around;
  for (int i = 0; i < 20000; ++i) {
    const float d = 2.0f + 58.0f * u(rng);
    ahead.push_back(star_at((2.0f * u(rng) - 1.0f) * 0.8f * d, (2.0f * u(rng) - 1.0f) * 0.6f * d, -d,
                            test::luminosity_for(4.0f + 8.0f * u(rng), d), {u(rng), u(rng), u(rng)}));
  }
  for (int i = 0; i < 20000; ++i) {
    const float d = 2.0f + 58.0f * u(rng);
    const float z = 2.0f * u(rng) - 1.0f, a = 6.2831853f * u(rng), s = std::sqrt(1.0f - z * z);
    around.push_back(star_at(d * s * std::cos(a), d * s * std::sin(a), d * z, test::luminosity_for(-2.0f + 14.0f * u(rng), d),
                             {u(rng), u(rng), u(rng)}));
  }
  for (const std::vector<StarIn>* stars : {&ahead, &around}) {
    for (const float brightness : {1.0f, 40.0f}) {
      const std::string what = (stars == &ahead ? "ahead, " : "around, ") + std::to_string(brightness);
      RenderFrame f = looking_ahead(brightness);
      f.globals.cam_stars[3] = 777.0f;
      f.stars = *stars;
      const Screenshot culled = test::still_frame(r, f);
      const uint32_t uploaded = r.star_count;
      r.cull_stars = false;
      const Screenshot all = test::still_frame(r, f);
      r.cull_stars = true;
      EXPECT_EQ(r.star_count, stars->size());
      EXPECT_LT(uploaded, stars->size() / 2) << what;
      size_t lit = 0, differing = 0;
      for (size_t i = 0; i < all.rgb.size(); ++i) {
        lit += all.rgb[i] > 8 ? 1 : 0;
        differing += all.rgb[i] != culled.rgb[i] ? 1 : 0;
      }
      EXPECT_GT(lit, 500u) << what;
      EXPECT_EQ(differing, 0u) << what;
    }
  }
}

TEST_F(Stars, TheBrightestSpriteEndsAt41AndAHalfPixels) {
  constexpr uint32_t H = test::SharedRenderer::HEIGHT;
  RenderFrame f = looking_ahead(1e4f);
  // A magnitude-0 star at the left edge of the image, on the middle row.
  const float edge = std::tan(3.14159265f / 6.0f) * test::SharedRenderer::WIDTH / H * 10.0f;
  const std::vector<StarIn> stars = {star_at(-edge, 0, -10, 40.0f * 0.16f)};
  f.stars = stars;
  const Screenshot shot = test::still_frame(renderer(), f);
  EXPECT_GT(test::brightest(shot, 39, H / 2 - 1, 39, H / 2), 0) << "lit 39.5 pixels out";
  EXPECT_EQ(test::brightest(shot, 43, 0, shot.width - 1, H - 1), 0) << "nothing from 43.5 pixels on";
}

// A sprite is one triangle around its circle: the brightest reaches 39 pixels
// out wherever it looks, across the triangle's sides (down, and up at 30
// degrees either side) as towards its corners. Each star sits on a pixel
// corner, placed so that the pixel at 39 pixels along its direction is in
// the 64 x 48 image.
TEST_F(Stars, TheBrightestSpriteIsRoundInEveryDirection) {
  constexpr float W = test::SharedRenderer::WIDTH, H = test::SharedRenderer::HEIGHT;
  const float to_world = std::tan(3.14159265f / 6.0f) * 10.0f / (H / 2.0f);  // ly per pixel at z = -10
  struct Look {
    float degrees;  // anticlockwise from the image's +x, as seen
    float sx, sy;   // the star, in pixels from the top left
  };
  const Look looks[] = {{-90, 32, 4},  {30, 10, 42},  {150, 54, 42},  // across the sides
                        {90, 32, 44},  {-30, 10, 4},  {210, 54, 4}};   // towards the corners
  RenderFrame f = looking_ahead(1e4f);
  for (const Look& look : looks) {
    const std::vector<StarIn> stars = {
        star_at((look.sx - W / 2) * to_world, (H / 2 - look.sy) * to_world, -10, 40.0f * 0.16f)};
    f.stars = stars;
    const Screenshot shot = test::still_frame(renderer(), f);
    const float a = look.degrees * 3.14159265f / 180.0f;
    const float px = look.sx + 39.0f * std::cos(a), py = look.sy - 39.0f * std::sin(a);
    const auto x = static_cast<uint32_t>(px), y = static_cast<uint32_t>(py);
    EXPECT_GT(test::brightest(shot, x, y, x, y), 0) << look.degrees << " degrees: pixel " << x << ", " << y;
  }
}

// Where a star set is crowded its sprites stay points: the shader's limit on
// the spread, 0.4 of the mean spacing of the set's stars on screen
// (1 / sqrt(density) radians over the pixel angle) between 0.6 and 8 pixels,
// for 600 pixels in 60 degrees; and one bright star (sprite 4.65 pixels wide,
// lit 20 pixels out) drawn with and without the crowding of the galactic core.
TEST_F(Stars, CrowdedSpritesStayPoints) {
  Globals g{};
  g.params2 = {8.0f, 2.0f * std::tan(3.14159265f / 6.0f) / 600.0f, 0.0f, 0.0f};
  const std::string wgsl = module_source("stars") +
                           "\nfn probe_f(x: vec4<f32>) -> vec4<f32> {\n"
                           "  return vec4<f32>(crowded_sigma(x.x), 0.0, 0.0, 0.0);\n}";
  const std::vector<F4> inputs = {{0.0f, 0, 0, 0},     {581.87f, 0, 0, 0},  {3262.7f, 0, 0, 0},
                                  {20000.0f, 0, 0, 0}, {72097.2f, 0, 0, 0}, {1e11f, 0, 0, 0}};
  Result<std::vector<F4>> got = test::run_float_probe(
      renderer(), wgsl, inputs, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&g), sizeof g));
  ASSERT_TRUE(got.ok()) << got.error();
  const float want[] = {8.0f, 8.0f, 3.63876f, 1.46969f, 0.77407f, 0.6f};
  for (size_t i = 0; i < inputs.size(); ++i) EXPECT_NEAR((*got)[i][0], want[i], 1e-4f * want[i]) << inputs[i][0];

  constexpr uint32_t CX = test::SharedRenderer::WIDTH / 2, CY = test::SharedRenderer::HEIGHT / 2;
  RenderFrame f = looking_ahead();
  f.globals.params2[1] = 2.0f * std::tan(3.14159265f / 6.0f) / test::SharedRenderer::HEIGHT;
  auto lit = [&](float density) {
    // 14 magnitudes above the limit: brightness 137.
    std::vector<StarIn> stars = {star_at(0, 0, -10, test::luminosity_for(-6.0f, 10.0f))};
    stars[0].color[3] = density;
    f.stars = stars;
    const Screenshot shot = test::still_frame(renderer(), f);
    int count = 0;
    for (uint32_t y = 0; y < shot.height; ++y)
      for (uint32_t x = 0; x < shot.width; ++x) count += test::rgb_at(shot, x, y)[0] > 40 ? 1 : 0;
    EXPECT_GT(test::rgb_at(shot, CX, CY)[0], 200) << density;
    return count;
  };
  EXPECT_GT(lit(0.0f), 400) << "a disc";
  // The core's density at this coarse pixel (0.024 rad): the narrowest sprite.
  EXPECT_LT(lit(72097.2f), 80) << "a point";
}

// Segments in front of the camera add their colour; one behind it is not
// drawn. (A segment with one end behind the camera is clipped where it passes
// the camera plane on GPUs; the software driver drops such a segment whole, as
// it cannot place the clipped end at w = 0, so it is not tested here.)
TEST_F(OrbitLines, SegmentsAddTheirColourInFrontOfTheCameraOnly) {
  constexpr uint32_t W = test::SharedRenderer::WIDTH, H = test::SharedRenderer::HEIGHT;
  RenderFrame f = looking_ahead();
  // A green segment across the view a quarter of the height above the
  // centre, at the camera's depth 1; a red one mirrored behind the camera;
  // a dim blue one in front, whose light adds onto the green where they cross.
  const float up = std::tan(3.14159265f / 6.0f) * 0.5f;
  const std::vector<LIn> lines = {
      {{-5.0f, up, -1.0f, 0.0f}, {0.0f, 0.8f, 0.0f, 1.0f}}, {{5.0f, up, -1.0f, 0.0f}, {0.0f, 0.8f, 0.0f, 1.0f}},
      {{-5.0f, up, 1.0f, 0.0f}, {0.8f, 0.0f, 0.0f, 1.0f}},  {{5.0f, up, 1.0f, 0.0f}, {0.8f, 0.0f, 0.0f, 1.0f}},
      {{0.0f, -5.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.3f, 1.0f}}, {{0.0f, 5.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.3f, 1.0f}},
  };
  f.lines = lines;
  const Screenshot shot = test::still_frame(renderer(), f);
  // The green line lies on row 11 or 12 (its height is the boundary between them).
  uint8_t green = 0, red = 0;
  for (uint32_t y = H / 4 - 1; y <= H / 4; ++y) {
    for (uint32_t x = 2; x < W - 2; x += 7) {
      green = std::max(green, test::rgb_at(shot, x, y)[1]);
      red = std::max(red, test::rgb_at(shot, x, y)[0]);
    }
  }
  EXPECT_GT(green, 100);
  EXPECT_EQ(red, 0) << "the segment behind the camera is not drawn";
  // The blue line runs down a middle column; where it crosses the green both add.
  uint8_t blue = 0, both = 0;
  for (uint32_t y = 0; y < H; ++y) {
    for (uint32_t x = W / 2 - 1; x <= W / 2; ++x) {
      const auto c = test::rgb_at(shot, x, y);
      blue = std::max(blue, c[2]);
      if (c[1] > 100) both = std::max(both, c[2]);
    }
  }
  EXPECT_GT(blue, 60);
  EXPECT_GT(both, 60) << "additive blending";
}

}  // namespace
}  // namespace orvessa::render
