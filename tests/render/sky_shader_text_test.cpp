// The sky shaders' text: the prelude joined in front of the scene modules,
// and the constants the shaders share with their CPU twins (the terrain noise
// and the galaxy density model) written the same on both sides, so that an
// edit of one side alone fails here without a GPU. The formulas themselves are
// held against the CPU on the GPU (prelude_gpu_test, galaxy_gpu_test).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "astro/galaxy_model.h"
#include "astro/noise_constants.h"
#include "render/pipelines.h"
#include "render/shader_sources.h"
#include "render/shader_text_support.h"

namespace orvessa::render {
namespace {

using test::contains;
using test::own_source;
using test::wgsl_const;

TEST(SkyShaderText, ScenesModulesArePreludeLineFeedOwnSource) {
  const std::string prelude = own_source("prelude");
  ASSERT_FALSE(prelude.empty());
  for (const char* m : {"sky", "stars", "orbit", "galaxy", "dso"}) {
    const std::string own = own_source(m);
    ASSERT_FALSE(own.empty()) << m;
    EXPECT_EQ(module_source(m), prelude + "\n" + own) << m;
    EXPECT_TRUE(contains(own, "fn vs_main(") && contains(own, "fn fs_main(")) << m;
  }
}

TEST(SkyShaderText, NoiseConstantsMatchTheCpuTwin) {
  using namespace noise;
  const std::string prelude = own_source("prelude");
  // pcg3d's first step, its shift, and the unit scale of a hash word.
  EXPECT_TRUE(contains(prelude, fmt::format("p * {}u + {}u;", PCG_MULTIPLIER, PCG_INCREMENT)));
  EXPECT_TRUE(contains(prelude, fmt::format("v ^ (v >> vec3<u32>({}u));", PCG_SHIFT)));
  EXPECT_TRUE(contains(prelude, "const HASH_TO_UNIT: f32 = 1.0 / 4294967295.0;"));
  EXPECT_EQ(static_cast<float>(1.0 / 4294967295.0), HASH_TO_UNIT);
  // gnoise's final scale.
  EXPECT_TRUE(contains(prelude, fmt::format("return mix(y0, y1, u.z) * {};", GNOISE_SCALE)));
}

TEST(SkyShaderText, GalaxyConstantsMatchTheDensityModel) {
  const std::string galaxy = own_source("galaxy");
  const double pitch = wgsl_const(galaxy, "ARM_PITCH");
  const double bar = wgsl_const(galaxy, "BAR_ANGLE");
  // The shader gives the pitch in radians to six places, the model its cotangent.
  EXPECT_NEAR(1.0 / std::tan(pitch), ARM_PITCH_K, 1e-5 * ARM_PITCH_K) << "ARM_PITCH " << pitch;
  EXPECT_EQ(wgsl_const(galaxy, "ARM_PHASE0"), ARM_PHASE0);
  EXPECT_NEAR(std::cos(bar), BAR_COS, 1e-12) << "BAR_ANGLE " << bar;
  EXPECT_NEAR(std::sin(bar), BAR_SIN, 1e-12) << "BAR_ANGLE " << bar;
  EXPECT_EQ(wgsl_const(galaxy, "GAL_R"), GAL_R);
  // The disc's edge: 1 - smoothstep(GAL_R - 8000, GAL_R + 3000, r) on both sides.
  EXPECT_TRUE(contains(galaxy, "1.0 - smoothstep(GAL_R - 8000.0, GAL_R + 3000.0, r)"));
}

}  // namespace
}  // namespace orvessa::render
