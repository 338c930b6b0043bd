// Which stars are uploaded: the floor against the stars shader's own tests,
// worked in double precision as the shader states them, the choice of stars
// around a camera away from the list's origin, and the view's edges that the
// widest sprite reaches across.
#include "render/star_cull.h"

#include <gtest/gtest.h>

#include "render/scene_camera.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace orvessa::render {
namespace {

// A 600 x 400 scene with a 70 degree field, looking along (0.3, -0.2, -1).
constexpr uint32_t WIDTH = 600, HEIGHT = 400;
constexpr float FOV_Y = 70.0f * 3.14159265f / 180.0f;
const test::V3 FORWARD = test::unit3({0.3f, -0.2f, -1.0f});
const test::V3 UP = {0.0f, 1.0f, 0.0f};

Globals globals(float limit, float sky_gain, float star_brightness, Vec4f camera = {0, 0, 0, -1}) {
  Globals g = test::camera_globals(FORWARD, UP, FOV_Y, WIDTH, HEIGHT);
  g.cam_stars = camera;
  g.params = {0.0f, 1.0f, sky_gain, star_brightness};
  g.params2 = {limit, 0.001f, 0.5f, 0.0f};
  return g;
}

// The shader's brightness of a star of `flux`: magnitude, excess over the
// limit, star_intensity, times the gains.
double shader_brightness(double flux, double limit, double gain) {
  const double magnitude = -2.5 * std::log10(flux / 0.064);
  const double excess = limit - magnitude;
  if (!(excess > 0.0)) return 0.0;
  return 0.06 * (std::pow(10.0, 0.24 * excess) - 1.0) * gain;
}

TEST(StarCull, TheFloorIsWhereTheShaderStartsToDrawAStar) {
  struct Case {
    float limit, sky_gain, star_brightness;
    double floor;  // worked by hand from the excess that gives a brightness of 0.004
  };
  const Case cases[] = {
      {8.0f, 1.0f, 1.0f, 4.496706e-05},
      {8.0f, 0.0164f, 1.0f, 6.032327e-04},  // the eye adapted to daylight near Earth
      {6.5f, 1.25f, 2.0f, 1.679690e-04},
  };
  for (const Case& c : cases) {
    const double floor = lit_flux_floor(globals(c.limit, c.sky_gain, c.star_brightness));
    EXPECT_NEAR(floor, c.floor, 1e-6 * c.floor) << c.limit << " " << c.sky_gain;
    const double gain = static_cast<double>(c.sky_gain) * c.star_brightness;
    EXPECT_NEAR(shader_brightness(floor, c.limit, gain), 0.004, 1e-9);
    EXPECT_LT(shader_brightness(0.999 * floor, c.limit, gain), 0.004);
  }
  // An unbounded gain leaves the magnitude limit alone: 0.064 x 10^(-3.2).
  EXPECT_NEAR(lit_flux_floor(globals(8.0f, std::numeric_limits<float>::infinity(), 1.0f)), 4.038127e-05, 1e-11);
  // No gain, or one or a limit that is not a number: the shader draws nothing.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Globals& g : {globals(8, 0, 1), globals(8, 1, -1), globals(8, nan, 1), globals(nan, 1, 1)}) {
    EXPECT_TRUE(std::isinf(lit_flux_floor(g)));
    std::vector<uint32_t> lit = {7};
    lit_stars(std::vector<StarIn>{StarIn{{1, 0, 0, 1e30f}, {1, 1, 1, 0}}}, g, lit);
    EXPECT_TRUE(lit.empty());
  }
}

// Stars around a camera at (3.5, -2, 1.25) light-years from the list's
// origin, each at a flux that is a multiple of the floor there.
TEST(StarCull, StarsWithinTheMarginOfTheFloorAreKeptInTheirOrder) {
  const Globals g = globals(7.5f, 0.3f, 1.5f, {3.5f, -2.0f, 1.25f, -1.0f});
  const double floor = lit_flux_floor(g);
  struct Placed {
    float dx, dy, dz;
    double times_floor;
    bool kept;
  };
  // All of them in the view.
  const Placed placed[] = {
      {4.0f, -3.0f, -12.0f, 1.5, true},  {-1.5f, 0.5f, -7.0f, 0.95, true},  // within the margin
      {0.5f, -4.0f, -9.5f, 0.85, false}, {30.0f, -10.0f, -70.0f, 1.01, true},
      {2.0f, -2.0f, -6.0f, 0.0, false},  {9.0f, 1.0f, -20.0f, 200.0, true},
  };
  std::vector<StarIn> stars;
  std::vector<uint32_t> want;
  for (const Placed& p : placed) {
    const double d2 = static_cast<double>(p.dx) * p.dx + static_cast<double>(p.dy) * p.dy + static_cast<double>(p.dz) * p.dz;
    if (p.kept) want.push_back(static_cast<uint32_t>(stars.size()));
    stars.push_back(StarIn{{g.cam_stars[0] + p.dx, g.cam_stars[1] + p.dy, g.cam_stars[2] + p.dz,
                            static_cast<float>(p.times_floor * floor * d2)},
                           {1, 1, 1, 0}});
  }
  stars.push_back(StarIn{{0, 0, 0, std::numeric_limits<float>::quiet_NaN()}, {1, 1, 1, 0}});
  std::vector<uint32_t> lit;
  lit_stars(stars, g, lit);
  EXPECT_EQ(lit, want);
}

// A list as long as near the galaxy's centre is chosen in pieces: every star
// is judged once, in the list's order, across the pieces' bounds.
TEST(StarCull, ALongListIsChosenWholeAndInOrder) {
  const Globals g = globals(7.5f, 0.3f, 1.5f, {3.5f, -2.0f, 1.25f, -1.0f});
  const double floor = lit_flux_floor(g);
  const float dx = 4.0f, dy = -3.0f, dz = -12.0f;  // in the view
  const double d2 = double(dx) * dx + double(dy) * dy + double(dz) * dz;
  const StarIn bright{{g.cam_stars[0] + dx, g.cam_stars[1] + dy, g.cam_stars[2] + dz, float(3.0 * floor * d2)}, {1, 1, 1, 0}};
  StarIn faint = bright;
  faint.pos_lum[3] = float(0.3 * floor * d2);
  std::vector<StarIn> stars;
  std::vector<uint32_t> want;
  for (uint32_t i = 0; i < 300'007; ++i) {
    const bool kept = i % 7 == 0 || i % 65536 == 65535 || i == 300'006;
    stars.push_back(kept ? bright : faint);
    if (kept) want.push_back(i);
  }
  std::vector<uint32_t> lit = {1, 2, 3};
  lit_stars(stars, g, lit);
  EXPECT_EQ(lit, want);
}

// Bright stars placed by where they fall on the 600 x 400 scene, at several
// distances: the widest sprite reaches 41.5 pixels from its star, so a star
// up to that far (and one pixel more) beyond an edge or a corner is kept,
// one further out, behind the camera or at right angles to the view is not.
TEST(StarCull, StarsAreKeptWhenTheWidestSpriteCouldReachIntoTheView) {
  const Globals g = globals(8.0f, 1.0f, 1.0f, {3.5f, -2.0f, 1.25f, -1.0f});
  const double floor = lit_flux_floor(g);
  const test::V3 right = test::unit3(test::cross3(FORWARD, UP));
  const test::V3 top = test::cross3(right, FORWARD);
  const double tan_v = std::tan(FOV_Y / 2.0), tan_h = tan_v * WIDTH / HEIGHT;
  // Pixels beyond the right (x) or the top (y) edge, as offsets in normalised
  // device coordinates: 1 + 2 px / size.
  auto past_x = [](double px) { return 1.0 + 2.0 * px / WIDTH; };
  auto past_y = [](double px) { return 1.0 + 2.0 * px / HEIGHT; };
  struct Placed {
    double ndc_x, ndc_y, depth;  // depth along the view axis, light-years
    bool kept;
    const char* what;
  };
  const Placed placed[] = {
      {-0.4, 0.6, 25.0, true, "inside"},
      {past_x(40), 0.3, 8.0, true, "40 px right"},
      {past_x(45), -0.5, 30.0, false, "45 px right"},
      {-past_x(40), -0.2, 200.0, true, "40 px left"},
      {-past_x(45), 0.1, 8.0, false, "45 px left"},
      {0.7, past_y(40), 30.0, true, "40 px above"},
      {-0.3, past_y(45), 200.0, false, "45 px above"},
      {0.25, -past_y(45), 8.0, false, "45 px below"},
      {past_x(30), -past_y(30), 30.0, true, "30 px past a corner"},
      {3.0, 0.0, 30.0, false, "far to the right"},
      {0.2, -0.1, -10.0, false, "behind"},
  };
  std::vector<StarIn> stars;
  std::vector<uint32_t> want;
  auto add = [&](const test::V3& offset, bool kept) {
    const double d2 = double(offset[0]) * offset[0] + double(offset[1]) * offset[1] + double(offset[2]) * offset[2];
    if (kept) want.push_back(static_cast<uint32_t>(stars.size()));
    stars.push_back(StarIn{{g.cam_stars[0] + offset[0], g.cam_stars[1] + offset[1], g.cam_stars[2] + offset[2],
                            static_cast<float>(1000.0 * floor * d2)},
                           {1, 1, 1, 0}});
  };
  for (const Placed& p : placed) {
    test::V3 offset;
    for (int k = 0; k < 3; ++k)
      offset[k] = static_cast<float>(p.depth * (FORWARD[k] + p.ndc_x * tan_h * right[k] + p.ndc_y * tan_v * top[k]));
    add(offset, p.kept);
  }
  add({12.0f * right[0], 12.0f * right[1], 12.0f * right[2]}, false);  // at right angles
  std::vector<uint32_t> lit;
  lit_stars(stars, g, lit);
  EXPECT_EQ(lit, want);
  for (size_t i = 0; i < std::size(placed); ++i)
    EXPECT_EQ(std::find(lit.begin(), lit.end(), i) != lit.end(), placed[i].kept) << placed[i].what;
}

TEST(StarCull, TheHiddenStarIsFoundByItsPlaceAmongTheUploadedOnes) {
  const std::vector<uint32_t> lit = {2, 5, 9};
  const struct {
    float hidden, at;
  } cases[] = {{5, 1}, {2, 0}, {9, 2}, {3, -1}, {10, -1}, {-1, -1}, {std::numeric_limits<float>::quiet_NaN(), -1}};
  for (const auto& c : cases) EXPECT_EQ(lit_index_of(lit, c.hidden), c.at) << c.hidden;
  EXPECT_EQ(lit_index_of({}, 0.0f), -1.0f);
}

}  // namespace
}  // namespace orvessa::render
