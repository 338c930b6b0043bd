// The shader warm-up: its order, its targets, its marker, and that it can
// really draw every pipeline of the table with its stand-in resources (a
// pipeline it fails on silently costs the seconds it was there to save).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "render/gpu/adapter.h"
#include "render/gpu/instance.h"
#include "render/gpu_test_support.h"
#include "render/shader_warmup.h"

namespace orvessa::render {
namespace {

using namespace gpu;

TEST(ShaderWarmup, TakesEveryPipelineOnceAndTheLongOnesFirstOnlyWithWorkersToSpare) {
  const std::set<PipelineId> long_ones = {PipelineId::Bodies, PipelineId::Galaxy, PipelineId::DeepSky};
  for (unsigned workers : {1u, 3u, 4u, 7u}) {
    const std::vector<PipelineId> order = warmup_order(workers);
    ASSERT_EQ(order.size(), PIPELINE_COUNT);
    EXPECT_EQ(std::set<PipelineId>(order.begin(), order.end()).size(), PIPELINE_COUNT);
    // Few workers would hold the first frame's pipelines behind seconds of
    // the long compiles.
    const bool spare = workers >= 4;
    EXPECT_EQ(std::set<PipelineId>(spare ? order.begin() : order.end() - 3, spare ? order.begin() + 3 : order.end()),
              long_ones)
        << workers;
    if (!spare) {
      EXPECT_EQ(order.back(), PipelineId::Bodies) << workers;
    }
  }
}

TEST(ShaderWarmup, DrawsIntoTheFormatsOfTheRenderersOwnTargets) {
  WarmupSetup setup;
  setup.surface_format = WGPUTextureFormat::BGRA8UnormSrgb;
  setup.cube_format = WGPUTextureFormat::RG11B10Ufloat;
  const struct {
    PipelineId id;
    WGPUTextureFormat format;
  } cases[] = {
      {PipelineId::Galaxy, WGPUTextureFormat::RG11B10Ufloat},
      {PipelineId::Tonemap, WGPUTextureFormat::BGRA8UnormSrgb},
      {PipelineId::Hud, WGPUTextureFormat::BGRA8UnormSrgb},
      {PipelineId::TonemapScreenshot, WGPUTextureFormat::RGBA8Unorm},
      {PipelineId::Bodies, WGPUTextureFormat::RGBA16Float},
      {PipelineId::Stars, WGPUTextureFormat::RGBA16Float},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(target_format(c.id, setup), c.format) << pipeline_row(c.id).label;
  }
}

TEST(ShaderWarmup, TheMarkerNamesTheAdapter) {
  const platform::Path folder = "/cache";
  const platform::Path a = warm_marker(folder, "llvmpipe (LLVM 15.0.6, 256 bits) (Vulkan)");
  EXPECT_EQ(a, warm_marker(folder, "llvmpipe (LLVM 15.0.6, 256 bits) (Vulkan)"));
  EXPECT_NE(a, warm_marker(folder, "llvmpipe (LLVM 19.1.7, 256 bits) (Vulkan)"));
  EXPECT_EQ(a.parent_path(), folder);
  EXPECT_EQ(a.filename().string().rfind("shaders warm ", 0), 0u) << a;
}

TEST(ShaderWarmup, DrawsEveryPipelineOnDevicesOfItsOwn) {
  ASSERT_TRUE(test::load_gpu_library().ok());
  Result<Instance> instance = create_instance();
  ASSERT_TRUE(instance.ok()) << instance.error();
  Result<Adapter> adapter = request_adapter(*instance, {.backend = WGPUBackendType::Vulkan});
  ORV_NEED(adapter, "A Vulkan adapter");
  WarmupSetup setup;
  setup.surface_format = WGPUTextureFormat::BGRA8Unorm;
  if (procs().adapter_has_feature(adapter->get(), WGPUFeatureName::RG11B10UfloatRenderable) != 0) {
    setup.features.push_back(WGPUFeatureName::RG11B10UfloatRenderable);
    setup.cube_format = WGPUTextureFormat::RG11B10Ufloat;
  }

  ShaderWarmup warmup(setup, 3);
  warmup.wait_except({});
  EXPECT_TRUE(warmup.all_done());
  EXPECT_TRUE(warmup.all_drawn());
}

}  // namespace
}  // namespace orvessa::render
