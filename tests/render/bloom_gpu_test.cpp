// The bloom chain on the software Vulkan driver against a CPU model of its
// kernels, written from their definitions: one bright texel in "hdr" must
// spread through the six levels exactly as the thirteen-tap down kernel (its
// first step weighting five groups against fireflies) and the 3 x 3 tent of
// the up steps say. A flat image cannot show a wrong tap offset or another
// set of weights that sums to one; a single texel shows both. An infinite
// texel must bloom bright and finite, one that is not a number not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "render/gpu_test_support.h"
#include "render/painter.h"
#include "render/renderer.h"
#include "render/scene_camera.h"
#include "render/sky_test_support.h"

namespace orvessa::render {
namespace {

using Rgb = std::array<float, 3>;

// ---- The CPU model -------------------------------------------------------------

// Every level is stored in half precision.
float half(float x) { return static_cast<float>(static_cast<_Float16>(x)); }

struct Level {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<Rgb> texels;

  Level(uint32_t w, uint32_t h) : width(w), height(h), texels(size_t{w} * h, Rgb{}) {}
  Rgb& at(uint32_t x, uint32_t y) { return texels[size_t{y} * width + x]; }
  const Rgb& at(uint32_t x, uint32_t y) const { return texels[size_t{y} * width + x]; }
};

// Bilinear filtering with the edges clamped, as the "linear clamp" sampler does.
Rgb sample(const Level& l, double u, double v) {
  const double x = u * l.width - 0.5, y = v * l.height - 0.5;
  const double x0 = std::floor(x), y0 = std::floor(y);
  const double fx = x - x0, fy = y - y0;
  auto texel = [&l](double xi, double yi) -> const Rgb& {
    return l.at(static_cast<uint32_t>(std::clamp(xi, 0.0, l.width - 1.0)),
                static_cast<uint32_t>(std::clamp(yi, 0.0, l.height - 1.0)));
  };
  const Rgb &t00 = texel(x0, y0), &t10 = texel(x0 + 1, y0), &t01 = texel(x0, y0 + 1), &t11 = texel(x0 + 1, y0 + 1);
  Rgb out;
  for (int c = 0; c < 3; ++c) {
    out[c] = static_cast<float>((1 - fx) * (1 - fy) * t00[c] + fx * (1 - fy) * t10[c] + (1 - fx) * fy * t01[c] +
                                fx * fy * t11[c]);
  }
  return out;
}

Rgb add(Rgb a, Rgb b, float k = 1.0f) { return {a[0] + k * b[0], a[1] + k * b[1], a[2] + k * b[2]}; }
Rgb scale(Rgb a, float k) { return {a[0] * k, a[1] * k, a[2] * k}; }

// The down kernel's taps a to m, in steps of half a source texel.
constexpr std::array<std::array<int, 2>, 13> DOWN_TAPS = {{{-2, -2}, {0, -2}, {2, -2}, {-2, 0}, {0, 0}, {2, 0},
                                                           {-2, 2}, {0, 2}, {2, 2}, {-1, -1}, {1, -1}, {-1, 1},
                                                           {1, 1}}};

float karis(Rgb c) { return 1.0f / (1.0f + 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]); }

// Down step into a level of w x h from `src`; the first step weights its
// four corner groups and its centre group by karis() and limits the result
// to 400.
Level down(const Level& src, uint32_t w, uint32_t h, bool first) {
  Level out(w, h);
  const double tu = 0.5 / src.width, tv = 0.5 / src.height;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const double u = (x + 0.5) / w, v = (y + 0.5) / h;
      std::array<Rgb, 13> s;
      for (size_t i = 0; i < DOWN_TAPS.size(); ++i) {
        s[i] = sample(src, u + tu * DOWN_TAPS[i][0], v + tv * DOWN_TAPS[i][1]);
      }
      const auto& [a, b, c, d, e, f, g, hh, i, j, k, l, m] = s;
      Rgb result;
      if (first) {
        const std::array<Rgb, 5> groups = {scale(add(add(add(a, b), d), e), 0.25f),
                                           scale(add(add(add(b, c), e), f), 0.25f),
                                           scale(add(add(add(d, e), g), hh), 0.25f),
                                           scale(add(add(add(e, f), hh), i), 0.25f),
                                           scale(add(add(add(j, k), l), m), 0.25f)};
        Rgb sum{};
        float weights = 0.0f;
        for (size_t n = 0; n < groups.size(); ++n) {
          const float share = n < 4 ? 0.125f : 0.5f;
          sum = add(sum, groups[n], share * karis(groups[n]));
          weights += share * karis(groups[n]);
        }
        result = scale(sum, 1.0f / weights);
        for (float& channel : result) channel = std::min(channel, 400.0f);
      } else {
        result = scale(e, 0.125f);
        result = add(result, add(add(add(a, c), g), i), 0.03125f);
        result = add(result, add(add(add(b, d), f), hh), 0.0625f);
        result = add(result, add(add(add(j, k), l), m), 0.125f);
      }
      for (int ch = 0; ch < 3; ++ch) out.at(x, y)[ch] = half(std::max(result[ch], 0.0f));
    }
  }
  return out;
}

// Up step: a 3 x 3 tent (4 centre, 2 edges, 1 corners, over 16) over the
// smaller level `src` in whole texels of it, added onto `dst`.
void up(const Level& src, Level& dst) {
  const double tu = 1.0 / src.width, tv = 1.0 / src.height;
  for (uint32_t y = 0; y < dst.height; ++y) {
    for (uint32_t x = 0; x < dst.width; ++x) {
      const double u = (x + 0.5) / dst.width, v = (y + 0.5) / dst.height;
      Rgb sum{};
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const float weight = (dx == 0 ? 2.0f : 1.0f) * (dy == 0 ? 2.0f : 1.0f);
          sum = add(sum, sample(src, u + dx * tu, v + dy * tv), weight / 16.0f);
        }
      }
      for (int ch = 0; ch < 3; ++ch) dst.at(x, y)[ch] = half(dst.at(x, y)[ch] + sum[ch]);
    }
  }
}

// The six levels after a frame: down steps 0 to 5, then up steps 4 to 0.
std::vector<Level> bloom_chain(const Level& hdr) {
  std::vector<Level> levels;
  const Level* above = &hdr;
  for (uint32_t i = 0; i < BLOOM_LEVELS; ++i) {
    levels.push_back(down(*above, std::max(1u, above->width / 2), std::max(1u, above->height / 2), i == 0));
    above = &levels.back();
  }
  for (uint32_t j = BLOOM_LEVELS - 1; j-- > 0;) up(levels[j + 1], levels[j]);
  return levels;
}

// ---- Reading a level back --------------------------------------------------------

constexpr const char* LOAD_WGSL = R"(
@group(0) @binding(7) var probe_tex: texture_2d<f32>;
fn probe(i: u32, x: vec4<u32>) -> vec4<u32> {
  return bitcast<vec4<u32>>(textureLoad(probe_tex, vec2<i32>(i32(x.x), i32(x.y)), 0));
}
)";

Result<Level> read_level(const Renderer& r, const BloomMip& mip) {
  std::vector<test::Words> where;
  for (uint32_t y = 0; y < mip.height; ++y)
    for (uint32_t x = 0; x < mip.width; ++x) where.push_back({x, y, 0, 0});
  Result<std::vector<test::Words>> texels = test::run_probe(r, LOAD_WGSL, where, {}, &mip.view);
  if (!texels.ok()) return std::move(texels).take_error();
  Level level(mip.width, mip.height);
  for (size_t n = 0; n < where.size(); ++n) {
    for (int c = 0; c < 3; ++c) level.texels[n][c] = test::word_float((*texels)[n][c]);
  }
  return level;
}

// ---- Tests -----------------------------------------------------------------------

// 100 x 70: the levels are 50 x 35, 25 x 17, 12 x 8, 6 x 4, 3 x 2 and 1 x 1, so
// odd sizes, whose texels do not line up with the level above, are covered
// too. The painted texel is (37, 22).
constexpr uint32_t W = 100, H = 70, PX = 37, PY = 22;

Result<Renderer> painting_renderer() {
  if (Status loaded = test::load_gpu_library(); !loaded.ok()) return std::move(loaded).take_error();
  return Renderer::create_offscreen({W, H, gpu::WGPUTextureFormat::RGBA8UnormSrgb});
}

// A frame whose "hdr" is black but for the texel (PX, PY) in `colour`;
// `texel` holds the painter's record while the frame is drawn.
RenderFrame one_texel_frame(std::array<StarIn, 1>& texel, Rgb colour) {
  texel = {test::paint(2.0f * PX / W - 1.0f, 1.0f - 2.0f * (PY + 1) / H, 2.0f * (PX + 1) / W - 1.0f,
                       1.0f - 2.0f * PY / H, colour)};
  RenderFrame frame;
  frame.globals = test::camera_globals({0, 0, -1}, {0, 1, 0}, 1.0f, W, H);
  frame.stars = texel;
  return frame;
}

// Draws the frame of one texel in `colour` with the bloom at 0.05 on a
// painting renderer and reads the image back.
std::optional<Screenshot> one_texel_shot(Renderer& r, Rgb colour) {
  test::install_painter(r);
  std::array<StarIn, 1> texel;
  RenderFrame frame = one_texel_frame(texel, colour);
  frame.bloom = 0.05f;
  frame.screenshot = true;
  return r.render_frame(frame);
}

TEST(Bloom, OneBrightTexelSpreadsAsTheKernelsSay) {
  const Rgb bright = {6.0f, 3.0f, 1.5f};
  Result<Renderer> made = painting_renderer();
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  test::install_painter(r);
  std::array<StarIn, 1> texel;
  r.render_frame(one_texel_frame(texel, bright));

  Level hdr(W, H);
  for (int c = 0; c < 3; ++c) hdr.at(PX, PY)[c] = half(bright[c]);
  const std::vector<Level> want = bloom_chain(hdr);

  for (uint32_t i = 0; i < BLOOM_LEVELS; ++i) {
    Result<Level> got = read_level(r, r.post.bloom_mips[i]);
    ASSERT_TRUE(got.ok()) << got.error();
    ASSERT_EQ(got->width, want[i].width);
    ASSERT_EQ(got->height, want[i].height);
    float peak = 0.0f;
    for (const Rgb& t : want[i].texels) peak = std::max({peak, t[0], t[1], t[2]});
    ASSERT_GT(peak, 0.0f) << "level " << i << " is lit";
    // Half precision keeps three decimal digits; the filtering of the
    // software driver adds a little.
    for (uint32_t y = 0; y < got->height; ++y) {
      for (uint32_t x = 0; x < got->width; ++x) {
        for (int c = 0; c < 3; ++c) {
          const float w = want[i].at(x, y)[c];
          EXPECT_NEAR(got->at(x, y)[c], w, 2e-3f * peak + 4e-3f * w)
              << fmt::format("level {} texel {},{} channel {}", i, x, y, c);
        }
      }
    }
  }
}

// Additive draws that pass the largest half float leave an infinite texel in
// "hdr". The first down step must turn it into a bright, finite bloom: an
// infinite group weighted by karis() is infinity times 0, NaN, which every
// later step would spread over the picture. On screen the texel is white.
TEST(Bloom, AnInfiniteTexelBloomsBrightAndFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  Result<Renderer> made = painting_renderer();
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  const std::optional<Screenshot> shot = one_texel_shot(r, {inf, inf, inf});
  ASSERT_TRUE(shot.has_value());

  for (uint32_t i = 0; i < BLOOM_LEVELS; ++i) {
    Result<Level> got = read_level(r, r.post.bloom_mips[i]);
    ASSERT_TRUE(got.ok()) << got.error();
    size_t not_finite = 0;
    float peak = 0.0f;
    for (const Rgb& t : got->texels) {
      for (float c : t) {
        if (!std::isfinite(c)) ++not_finite;
        else peak = std::max(peak, c);
      }
    }
    EXPECT_EQ(not_finite, 0u) << "level " << i;
    // The first step's limit: each level holds the limited texel's share and
    // the levels below it.
    if (i == 0) {
      const Rgb& under = got->at(PX / 2, PY / 2);
      EXPECT_GE(under[0], 400.0f) << "level 0 over the texel";
      EXPECT_NEAR(under[1], under[0], 1e-2f * under[0]) << "white stays white";
    }
    EXPECT_GT(peak, 0.0f) << "level " << i;
  }
  for (uint8_t c : test::rgb_at(*shot, PX, PY)) EXPECT_GE(c, 250) << "the texel on screen";
}

// A NaN texel in "hdr" holds no light: it reads as black, blooms nothing and
// leaves the bloom chain finite. Read as the brightest value, one such texel
// showed white with a glow about it.
TEST(Bloom, ATexelThatIsNotANumberReadsAsBlack) {
  Result<Renderer> made = painting_renderer();
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::optional<Screenshot> shot = one_texel_shot(r, {nan, nan, nan});
  ASSERT_TRUE(shot.has_value());

  for (uint32_t i = 0; i < BLOOM_LEVELS; ++i) {
    Result<Level> got = read_level(r, r.post.bloom_mips[i]);
    ASSERT_TRUE(got.ok()) << got.error();
    for (const Rgb& t : got->texels)
      for (float c : t) ASSERT_EQ(c, 0.0f) << "level " << i;
  }
  // The dither alone: at most one step.
  EXPECT_LE(test::brightest(*shot, 0, 0, W - 1, H - 1), 1) << "the whole image";
}

}  // namespace
}  // namespace orvessa::render
