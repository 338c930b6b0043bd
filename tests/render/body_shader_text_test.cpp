// The body shader's text: joined after the prelude, and the terrain constants
// it shares with the CPU twin written the same on both sides, so that an edit
// of one side alone fails here without a GPU. The terrain itself is held
// against the CPU on the GPU (body_gpu_test).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "astro/noise_constants.h"
#include "astro/terrain_constants.h"
#include "render/pipelines.h"
#include "render/shader_sources.h"
#include "render/shader_text_support.h"

namespace orvessa::render {
namespace {

using test::contains;
using test::own_source;
using test::wgsl_const;

TEST(BodyShaderText, JoinedAfterThePrelude) {
  const std::string own = own_source("body");
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(module_source("body"), own_source("prelude") + "\n" + own);
  EXPECT_TRUE(contains(own, "fn vs_main(") && contains(own, "fn fs_main("));
}

TEST(BodyShaderText, TerrainConstantsMatchTheCpuTwin) {
  using namespace terrain;
  using namespace noise;
  const std::string body = own_source("body");
  const struct {
    const char* name;
    double value;
  } constants[] = {
      {"SEED_F1", SEED_F1},
      {"SEED_S1", SEED_S1},
      {"SEED_F2", SEED_F2},
      {"SEED_S2", SEED_S2},
      {"SEED_F3", SEED_F3},
      {"SEED_S3", SEED_S3},
      {"CONT_SCALE", CONT_SCALE},
      {"CONT_OCTAVES", CONT_OCTAVES},
      {"CONT_WEIGHT", CONT_WEIGHT},
      {"LAND_LOW", LAND_LOW},
      {"LAND_HIGH", LAND_HIGH},
      {"RIDGE_SCALE", RIDGE_SCALE},
      {"RIDGE_BASE", RIDGE_BASE},
      {"RIDGE_WEIGHT", RIDGE_WEIGHT},
      {"SEA_FLOOR_RIDGES", SEA_FLOOR_RIDGES},
      {"CRATER_SCALE_1", CRATER_SCALE_1},
      {"CRATER_SCALE_2", CRATER_SCALE_2},
      {"CRATER_WEIGHT_1", CRATER_WEIGHT_1},
      {"CRATER_WEIGHT_2", CRATER_WEIGHT_2},
      {"CRATER_SHIFT_1", CRATER_SHIFT_1},
      {"CRATER_SHIFT_2", CRATER_SHIFT_2},
      {"LAVA_FLATTEN", LAVA_FLATTEN},
      {"HEIGHT_LIMIT", HEIGHT_LIMIT},
      {"SEA_RANGE", SEA_RANGE},
      {"CRATER_PRESENCE", CRATER_PRESENCE},
      {"CRATER_RADIUS_MIN", CRATER_RADIUS_MIN},
      {"CRATER_RADIUS_SPAN", CRATER_RADIUS_SPAN},
      {"CRATER_EXTENT", CRATER_EXTENT},
      {"CRATER_RIM_HEIGHT", CRATER_RIM_HEIGHT},
      {"CRATER_RIM_SHARPNESS", CRATER_RIM_SHARPNESS},
      {"CRATER_BOWL_DEPTH", CRATER_BOWL_DEPTH},
  };
  for (const auto& c : constants) {
    // Both sides round the decimal to a 32-bit float.
    EXPECT_EQ(static_cast<float>(wgsl_const(body, c.name)), static_cast<float>(c.value)) << c.name;
  }
  // The octave steps of fbm and ridged in the prelude.
  const std::string prelude = own_source("prelude");
  EXPECT_TRUE(contains(prelude, fmt::format("p = p * {} + vec3<f32>({}, {}, {});", FBM_LACUNARITY, FBM_SHIFT[0],
                                            FBM_SHIFT[1], FBM_SHIFT[2])));
  EXPECT_TRUE(contains(prelude, fmt::format("p = p * {} + vec3<f32>({}, {}, {});", RIDGED_LACUNARITY,
                                            RIDGED_SHIFT[0], RIDGED_SHIFT[1], RIDGED_SHIFT[2])));
  EXPECT_TRUE(contains(prelude, fmt::format("w = clamp({} * r, 0.0, 1.0);", RIDGED_WEIGHT_GAIN)));
}

}  // namespace
}  // namespace orvessa::render
