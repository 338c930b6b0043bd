/*
 * Checks the two functions that change a Settings in place: clamp_settings, which moves values
 * outside their limits to permitted ones, and reset_settings_to_defaults. Both must leave the
 * universe seed, the kept lines and load_failed alone. The bounds are written out as numbers, so a
 * changed limit has to be changed here too.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvessa {
namespace {

constexpr uint32_t U32_MAX = std::numeric_limits<uint32_t>::max();

TEST(ClampSettings, SnapsCubeResToTheThreeSizes) {
  // The nearest size wins and a tie goes up: 768 is halfway between 512 and 1024 and gives 1024,
  // while 767 gives 512. The same holds at 1536.
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 512},     {511, 512},   {512, 512},       {767, 512},
                                                 {768, 1024},  {1024, 1024}, {1535, 1024},     {1536, 2048},
                                                 {2048, 2048}, {4096, 2048}, {U32_MAX, 2048}};
  for (auto [in, out] : cases) {
    Settings s;
    s.cube_res = in;
    clamp_settings(s);
    EXPECT_EQ(s.cube_res, out) << in;
  }
}

TEST(ClampSettings, ChoicesAndRangesKeepToTheirBoundsAndTheRestStays) {
  Settings s;
  s.galaxy_quality = U32_MAX;
  s.terrain_quality = 4;
  // Inputs already at the upper bound, like this one, check that the bound itself is allowed.
  s.atmo_quality = 3;
  s.tonemapper = 3;
  s.lensing_quality = 7;
  s.vsync = 3;
  s.texture_quality = 2;
  s.fps_limit = 7;
  s.universe_seed = std::numeric_limits<uint64_t>::max();
  s.render_scale = 0;
  s.exposure_bias = -9;
  s.star_brightness = 0;
  // Zero is valid here, while star_brightness is raised from zero to 0.02.
  s.dso_brightness = 0;
  s.star_count = 1e6;
  s.hud_opacity = 0.1;
  s.mouse_sensitivity = 5.0000001;
  s.bloom = 0.2999;
  s.kept_lines = {"# x"};
  s.load_failed = true;
  clamp_settings(s);
  EXPECT_EQ(s.galaxy_quality, 3u);
  EXPECT_EQ(s.terrain_quality, 3u);
  EXPECT_EQ(s.atmo_quality, 3u);
  EXPECT_EQ(s.tonemapper, 3u);
  EXPECT_EQ(s.lensing_quality, 3u);
  EXPECT_EQ(s.vsync, 2u);
  EXPECT_EQ(s.texture_quality, 2u);
  EXPECT_EQ(s.fps_limit, 7u);
  EXPECT_EQ(s.universe_seed, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(s.render_scale, 0.25);
  EXPECT_EQ(s.exposure_bias, -8.0);
  EXPECT_EQ(s.star_brightness, 0.02);
  EXPECT_EQ(s.dso_brightness, 0.0);
  EXPECT_EQ(s.star_count, 400000.0);
  EXPECT_EQ(s.hud_opacity, 0.2);
  EXPECT_EQ(s.mouse_sensitivity, 5.0);
  EXPECT_EQ(s.bloom, 0.2999);
  EXPECT_EQ(s.kept_lines, std::vector<std::string>{"# x"});
  EXPECT_TRUE(s.load_failed);

  // Defaults must lie inside their own limits, or clamping untouched settings would change them.
  Settings defaults;
  clamp_settings(defaults);
  EXPECT_EQ(defaults, Settings{});
}

TEST(ResetSettings, RestoresEveryKeyButTheSeedAndKeepsLinesAndTheLoadFlag) {
  Settings s;
  s.fov = 100;
  s.labels = false;
  s.cube_res = 2048;
  s.universe_seed = 12345;
  s.kept_lines = {"future = 1"};
  s.load_failed = true;
  reset_settings_to_defaults(s);
  Settings expected;
  expected.universe_seed = 12345;
  expected.kept_lines = {"future = 1"};
  expected.load_failed = true;
  EXPECT_EQ(s, expected);
}

}  // namespace
}  // namespace orvessa
