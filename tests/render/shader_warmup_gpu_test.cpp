// The shader warm-up: its order, its targets, its marker, and that it can
// really draw every pipeline of the table with its stand-in resources (a
// pipeline it fails on silently costs the seconds it was there to save).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "render/gpu/adapter.h"
#include "render/gpu/instance.h"
#include "render/gpu_test_support.h"
#include "render/shader_warmup.h"
#include "support/test_support.h"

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

// The marker is named by the driver, its version included, and holds what
// the driver's cache was when it was written.
TEST(ShaderWarmup, TheMarkerNamesTheDriverAndHoldsItsCachesIdentity) {
  AdapterInfo info;
  info.vendor = "mesa";
  info.architecture = "software";
  info.device = "llvmpipe (LLVM 15.0.6, 256 bits)";
  info.description = "llvmpipe: Mesa 25.0.7-2~bpo12+1 (LLVM 15.0.6) 0.0.1";  // as the software driver says
  info.backend = WGPUBackendType::Vulkan;
  info.vendor_id = 0x10005;
  const platform::Path folder = "/cache";
  const platform::Path a = warm_marker(folder, driver_identity(info));
  EXPECT_EQ(a, warm_marker(folder, driver_identity(info)));
  EXPECT_EQ(a.parent_path(), folder);
  EXPECT_EQ(a.filename().string().rfind("shaders warm ", 0), 0u) << a;
  // A driver update that keeps the device's name.
  AdapterInfo updated = info;
  updated.description = "llvmpipe: Mesa 25.2.1 (LLVM 15.0.6) 0.0.1";
  EXPECT_NE(a, warm_marker(folder, driver_identity(updated)));
  AdapterInfo other_device = info;
  other_device.device = "llvmpipe (LLVM 19.1.7, 256 bits)";
  EXPECT_NE(a, warm_marker(folder, driver_identity(other_device)));
  // No per-user folder: no marker, and none in the working folder.
  EXPECT_TRUE(warm_marker(platform::Path(), driver_identity(info)).empty());

  test::TempDir dir;
  const platform::Path marker = dir / "shaders warm 1";
  EXPECT_FALSE(warm_marker_holds(marker, "cache 1")) << "no marker";
  test::write_text(marker, "cache 1");
  EXPECT_TRUE(warm_marker_holds(marker, "cache 1"));
  EXPECT_FALSE(warm_marker_holds(marker, "cache 2")) << "the driver's cache was emptied since";
  EXPECT_FALSE(warm_marker_holds(marker, "cache")) << "a longer text";
  EXPECT_FALSE(warm_marker_holds(marker, "cache 10"));
  test::write_text(marker, "");
  EXPECT_FALSE(warm_marker_holds(marker, "cache 1")) << "an older build's empty marker";
  std::filesystem::remove(marker);
  ASSERT_EQ(::mkfifo(marker.c_str(), 0600), 0);
  EXPECT_FALSE(warm_marker_holds(marker, "cache 1")) << "a pipe is read without waiting";
  EXPECT_FALSE(warm_marker_holds(platform::Path(), "")) << "no marker kept";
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
