// The renderer's choices that need no GPU: back ends and their names, device
// limits, surface format and present mode, what a failed acquisition does,
// post-processing sizes, the galaxy cube's bands (fixed and measured), list
// growth and body runs, and which planet map a body asks for at which size.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "render/backends.h"
#include "render/device_setup.h"
#include "render/frame_passes.h"
#include "render/galaxy_cube.h"
#include "render/output.h"
#include "render/planet_maps.h"
#include "render/pipelines.h"
#include "render/post.h"

namespace orvessa::render {
namespace {

using gpu::WGPUBackendType;
using gpu::WGPUPresentMode;
using gpu::WGPUTextureFormat;

TEST(RendererRules, BackEndsComeFromTheVariableOrThePrimarySet) {
  using B = WGPUBackendType;
  struct Case {
    const char* variable;
    std::vector<B> expected;
  };
  const Case cases[] = {
      {nullptr, {B::Vulkan}},
      {"vulkan", {B::Vulkan}},
      {" Vulkan , DX12", {B::Vulkan, B::D3D12}},
      {"dx12,vulkan", {B::Vulkan, B::D3D12}},  // tried in a fixed order
      {"metal,webgpu", {B::Metal, B::WebGPU}},
      {"gl", {B::OpenGLES, B::OpenGL}},
      {"", {}},
      {"null,empty,vulkanx", {}},
      {",,", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chosen_backends(c.variable), c.expected) << (c.variable ? c.variable : "(not set)");
  }
}

TEST(RendererRules, AdapterDescriptionSpellsTheBackEnd) {
  struct Case {
    WGPUBackendType backend;
    const char* name;
  };
  for (const Case& c : {Case{WGPUBackendType::Vulkan, "Vulkan"}, Case{WGPUBackendType::D3D12, "Dx12"},
                        Case{WGPUBackendType::Metal, "Metal"}, Case{WGPUBackendType::OpenGLES, "Gl"},
                        Case{WGPUBackendType::OpenGL, "Gl"}, Case{WGPUBackendType::WebGPU, "BrowserWebGpu"},
                        Case{WGPUBackendType::Null, "Empty"}}) {
    EXPECT_EQ(backend_display_name(c.backend), c.name);
  }
  gpu::AdapterInfo info;
  info.device = "llvmpipe (LLVM 15.0.6, 256 bits)";
  info.description = "llvmpipe: Mesa 25.0.7";
  info.backend = WGPUBackendType::Vulkan;
  EXPECT_EQ(adapter_description(info), "llvmpipe (LLVM 15.0.6, 256 bits) (Vulkan)");
  info.device.clear();
  EXPECT_EQ(adapter_description(info), "llvmpipe: Mesa 25.0.7 (Vulkan)");
}

TEST(RendererRules, DeviceLimitsAreTheDefaultsWithTheAdaptersTextureSizeUpTo16384) {
  gpu::WGPULimits adapter;
  // A generous adapter: every limit far above the defaults.
  adapter.maxTextureDimension1D = adapter.maxTextureDimension3D = adapter.maxTextureArrayLayers = 1u << 20;
  adapter.maxBindGroups = adapter.maxBindingsPerBindGroup = 1u << 20;
  adapter.maxVertexBuffers = adapter.maxVertexAttributes = adapter.maxColorAttachments = 1u << 20;
  adapter.maxBufferSize = adapter.maxStorageBufferBindingSize = adapter.maxUniformBufferBindingSize = 1ull << 40;
  adapter.minUniformBufferOffsetAlignment = adapter.minStorageBufferOffsetAlignment = 32;
  for (auto [has, wanted] : {std::pair{8192u, 8192u}, std::pair{32768u, 16384u}, std::pair{4096u, 4096u}}) {
    adapter.maxTextureDimension2D = has;
    const gpu::WGPULimits l = required_limits(adapter);
    EXPECT_EQ(l.maxTextureDimension2D, wanted) << "adapter " << has;
  }
  const gpu::WGPULimits l = required_limits(adapter);
  EXPECT_EQ(l.maxTextureDimension1D, 8192u);
  EXPECT_EQ(l.maxTextureDimension3D, 2048u);
  EXPECT_EQ(l.maxTextureArrayLayers, 256u);
  EXPECT_EQ(l.maxBindGroups, 4u);
  EXPECT_EQ(l.maxBindingsPerBindGroup, 1000u);
  EXPECT_EQ(l.maxVertexBuffers, 8u);
  EXPECT_EQ(l.maxVertexAttributes, 16u);
  EXPECT_EQ(l.maxColorAttachments, 8u);
  EXPECT_EQ(l.maxBufferSize, 268435456u);
  EXPECT_EQ(l.maxStorageBufferBindingSize, 134217728u);
  EXPECT_EQ(l.maxUniformBufferBindingSize, 65536u);
  EXPECT_EQ(l.minUniformBufferOffsetAlignment, 256u);
  EXPECT_EQ(l.minStorageBufferOffsetAlignment, 256u);
  EXPECT_EQ(l.maxInterStageShaderVariables, gpu::WGPU_LIMIT_U32_UNDEFINED) << "left to the library";

  // An adapter below a default (the OpenGL back ends) gets its own value, and
  // a coarser alignment is kept.
  adapter.maxColorAttachments = 4;
  adapter.minUniformBufferOffsetAlignment = 512;
  const gpu::WGPULimits low = required_limits(adapter);
  EXPECT_EQ(low.maxColorAttachments, 4u);
  EXPECT_EQ(low.minUniformBufferOffsetAlignment, 512u);
}

TEST(RendererRules, SurfaceFormatPrefersTheFirstSrgbFormat) {
  using F = WGPUTextureFormat;
  EXPECT_EQ(choose_surface_format(std::array{F::BGRA8UnormSrgb, F::BGRA8Unorm}), F::BGRA8UnormSrgb);
  EXPECT_EQ(choose_surface_format(std::array{F::BGRA8Unorm, F::RGBA8UnormSrgb, F::BGRA8UnormSrgb}),
            F::RGBA8UnormSrgb);
  EXPECT_EQ(choose_surface_format(std::array{F::BGRA8Unorm, F::RGBA8Unorm}), F::BGRA8Unorm);
  EXPECT_EQ(choose_surface_format(std::span<const F>{}), std::nullopt);
}

TEST(RendererRules, PresentModeFollowsVsyncAndWhatTheSurfaceOffers) {
  using M = WGPUPresentMode;
  const std::vector<M> all = {M::Fifo, M::Immediate, M::Mailbox};
  const std::vector<M> mailbox = {M::Fifo, M::Mailbox};
  const std::vector<M> fifo = {M::Fifo};
  struct Case {
    uint32_t vsync;
    const std::vector<M>& offered;
    M expected;
  };
  for (const Case& c : {Case{0, all, M::Immediate}, Case{0, mailbox, M::Mailbox}, Case{0, fifo, M::Fifo},
                        Case{1, all, M::Fifo}, Case{2, all, M::Mailbox}, Case{2, fifo, M::Fifo},
                        Case{7, all, M::Fifo}}) {
    EXPECT_EQ(choose_present_mode(c.vsync, c.offered), c.expected) << "vsync " << c.vsync;
  }
}

TEST(RendererRules, AFailedAcquisitionReconfiguresOrSkips) {
  using S = gpu::WGPUSurfaceGetCurrentTextureStatus;
  EXPECT_EQ(acquire_action(S::SuccessOptimal), AcquireAction::Draw);
  EXPECT_EQ(acquire_action(S::SuccessSuboptimal), AcquireAction::Draw);
  EXPECT_EQ(acquire_action(S::Outdated), AcquireAction::Reconfigure);
  EXPECT_EQ(acquire_action(S::Lost), AcquireAction::Reconfigure);
  EXPECT_EQ(acquire_action(S::Timeout), AcquireAction::Skip);
  EXPECT_EQ(acquire_action(S::Error), AcquireAction::Skip);
  EXPECT_EQ(surface_error_name(S::Timeout), "Timeout");
  EXPECT_EQ(surface_error_name(S::Error), "Other");
}

TEST(RendererRules, PostTargetSizes) {
  using Mips = std::array<std::pair<uint32_t, uint32_t>, BLOOM_LEVELS>;
  struct Case {
    uint32_t width, height;
    float scale;
    uint32_t hdr_width, hdr_height;
    Mips mips;
  };
  const Case cases[] = {
      {800, 500, 0.25f, 200, 125, {{{100, 62}, {50, 31}, {25, 15}, {12, 7}, {6, 3}, {3, 1}}}},
      {1601, 900, 0.5f, 801, 450, {{{400, 225}, {200, 112}, {100, 56}, {50, 28}, {25, 14}, {12, 7}}}},
      {0, 0, 1.0f, 1, 1, {{{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}}},
      {1600, 900, 1.0f, 1600, 900, {{{800, 450}, {400, 225}, {200, 112}, {100, 56}, {50, 28}, {25, 14}}}},
      {100, 100, 1e12f, UINT32_MAX, UINT32_MAX, {}},  // saturated
  };
  for (const Case& c : cases) {
    const PostSizes s = post_sizes(c.width, c.height, c.scale);
    EXPECT_EQ(s.hdr_width, c.hdr_width) << c.width << " x " << c.scale;
    EXPECT_EQ(s.hdr_height, c.hdr_height) << c.height << " x " << c.scale;
    if (c.mips[0].first != 0) {
      EXPECT_EQ(s.mips, c.mips) << c.width << " x " << c.height << " at " << c.scale;
    }
  }
}

TEST(RendererRules, OutputUniformCarriesTheFrameSettings) {
  const Post p = output_post_uniform(800, 400, 0.05f, true, 0.35f, 712.75f, 3);
  EXPECT_EQ(p.texel, (Vec4f{1.0f / 800, 1.0f / 400, 0.05f, 0.0f}));
  EXPECT_EQ(p.params, (Vec4f{1.0f, 0.35f, 0.75f, 3.0f}));
  EXPECT_EQ(output_post_uniform(1, 1, 0, false, 0, 0, 0).params[0], 0.0f);
}

TEST(RendererRules, CubeBandsSpendTheTexelStepBudget) {
  // 1024 at 128 steps: four frames a face; 512 at 48 steps: one frame a face;
  // 2048 at 200 steps: bands of 81 rows, 26 frames a face.
  struct Case {
    uint32_t size;
    float steps;
    uint32_t band;
    uint32_t frames_per_face;
  };
  for (const Case& c : {Case{1024, 128, 256, 4}, Case{512, 48, 512, 1}, Case{2048, 200, 81, 26},
                        Case{1024, 127.5f, 256, 4}, Case{1u << 16, 1e9f, 1, 1u << 16}}) {
    EXPECT_EQ(cube_band_rows(c.size, c.steps, 0), c.band) << c.size << " at " << c.steps;
    uint32_t done = 0, frames = 0;
    while (done < c.size) {
      done += cube_band_rows(c.size, c.steps, done);
      ++frames;
    }
    EXPECT_EQ(done, c.size);
    EXPECT_EQ(frames, c.frames_per_face) << c.size << " at " << c.steps;
  }
  EXPECT_EQ(cube_band_rows(2048, 200, 2000), 48u) << "the last band stops at the face's edge";
  EXPECT_EQ(cube_band_rows(512, 0.0f, 0), 512u) << "no steps count as one";
  EXPECT_EQ(cube_band_rows(512, std::numeric_limits<float>::quiet_NaN(), 0), 512u);
}

// On a device that renders on the CPU the next band takes what would last
// 25 ms at the last band's measured rate, at most twice the last band (its
// budget, or the one row it drew when the budget was smaller) and at most the
// fixed budget. Rates worked out by hand: 2^20 texel-steps in 0.1 s is
// 10,485,760 a second, 262,144 in 25 ms.
TEST(RendererRules, MeasuredBandsLastAboutTwentyFiveMilliseconds) {
  struct Case {
    uint64_t budget;
    uint64_t steps;
    double seconds;
    uint64_t next;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{1u << 20, 1u << 20, 0.1, 262144},        // slower than wanted: shrinks
                        Case{1u << 18, 1u << 18, 0.01, 524288},        // 655,360 wanted, twice the last
                        Case{1u << 20, 131072, 0.005, 655360},         // a band cut at the face's edge
                        Case{2048, 8192, 0.001, 16384},                // one row beyond a small budget
                        Case{1u << 25, 1u << 25, 0.001, 1u << 25},     // never beyond the fixed budget
                        Case{4096, 1000, 10.0, 2}, Case{4096, 1, 1000.0, 1},
                        Case{777, 5000, 0.0, 777}, Case{777, 5000, -1.0, 777}, Case{777, 5000, nan, 777},
                        Case{777, 0, 0.5, 777}}) {
    EXPECT_EQ(measured_band_budget(c.budget, c.steps, c.seconds), c.next)
        << c.steps << " texel-steps in " << c.seconds << " s under " << c.budget;
  }
  // A budget in rows: 2^18 at edge 1024 and 128 steps is two rows; below one
  // row it is still one; the face's edge still ends the band.
  EXPECT_EQ(cube_band_rows(1024, 128, 0, 1u << 18), 2u);
  EXPECT_EQ(cube_band_rows(2048, 200, 0, 1), 1u);
  EXPECT_EQ(cube_band_rows(1024, 128, 1023, 1u << 20), 1u);
  EXPECT_EQ(band_texel_steps(1024, 127.5f, 3), 393216u);
  EXPECT_FALSE(BandPacing{}.measured) << "a GPU keeps the fixed budget";
  EXPECT_EQ(BandPacing{}.budget, CUBE_BAND_BUDGET);
  EXPECT_EQ(BandPacing::measured_on_cpu().budget, FIRST_MEASURED_BUDGET);
}

TEST(RendererRules, OnlyADeviceThatRendersOnTheCpuDrawsTheSceneAtHalfTheSetting) {
  using T = gpu::WGPUAdapterType;
  EXPECT_EQ(scene_scale_for(T::CPU), 0.5f);
  for (T t : {T::DiscreteGPU, T::IntegratedGPU, T::Unknown}) EXPECT_EQ(scene_scale_for(t), 1.0f);
}

TEST(RendererRules, ListsGrowToPowersOfTwoAndBodiesDrawInRuns) {
  EXPECT_EQ(grown_capacity(1), 1u);
  EXPECT_EQ(grown_capacity(65), 128u);
  EXPECT_EQ(grown_capacity(4096), 4096u);
  EXPECT_EQ(grown_capacity(4097), 8192u);
  EXPECT_EQ(grown_capacity(UINT32_MAX), UINT32_MAX);

  const std::vector<uint32_t> index = {0, 0, 3, 3, 3, 0, 5};
  const std::vector<BodyRun> runs = body_runs(index);
  ASSERT_EQ(runs.size(), 4u);
  const std::array<std::array<uint32_t, 3>, 4> expected = {{{0, 0, 2}, {3, 2, 3}, {0, 5, 1}, {5, 6, 1}}};
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ((std::array{runs[i].index, runs[i].first, runs[i].count}), expected[i]) << "run " << i;
  }
  EXPECT_TRUE(body_runs({}).empty());
}

TEST(RendererRules, PlanetMapSlotsAndSizes) {
  // 2048, 4096 or 8192 texels by texture_quality, never past the device.
  const std::array<std::array<uint32_t, 3>, 7> caps = {
      {{0, 16384, 2048}, {1, 16384, 4096}, {2, 16384, 8192}, {7, 16384, 8192}, {2, 4096, 4096}, {0, 1024, 1024},
       {UINT32_MAX, 16384, 8192}}};
  for (const auto& c : caps) EXPECT_EQ(map_size_cap(c[0], c[1]), c[2]) << "quality " << c[0] << ", device " << c[1];

  // extra.w is the slot + 1, rounded half away from zero; kinds 0 (stars)
  // and 10 (black holes) never ask for a map.
  const float nan = std::nanf("");
  struct Case {
    float kind, w;
    std::optional<uint32_t> slot;
  };
  const Case cases[] = {
      {8, 3, 2},      {1, 1, 0},          {9, 1.5f, 1},       {3, 0.5f, 0},      {3, 0.49f, std::nullopt},
      {3, 0, std::nullopt}, {3, -2, std::nullopt}, {3, nan, std::nullopt}, {0, 3, std::nullopt},
      {10, 3, std::nullopt}, {0.5f, 1, 0},   {9.5f, 1, 0},       {9.6f, 1, std::nullopt}, {nan, 1, std::nullopt},
      {3, 4.3e9f, std::nullopt},  // no index slot + 1 fits 32 bits
  };
  for (const Case& c : cases) {
    Body body{};
    body.info[1] = c.kind;
    body.extra[3] = c.w;
    EXPECT_EQ(body_map_slot(body), c.slot) << "kind " << c.kind << ", extra.w " << c.w;
  }
}

TEST(RendererRules, PostShaderIsCompiledWithoutThePrelude) {
  EXPECT_FALSE(uses_prelude("post"));
  EXPECT_FALSE(uses_prelude("text"));
  for (const char* m : {"sky", "stars", "orbit", "body", "galaxy", "dso"}) EXPECT_TRUE(uses_prelude(m)) << m;
  const std::string post = module_source("post");
  EXPECT_NE(post.find("fn fs_tonemap"), std::string::npos);
  EXPECT_EQ(module_source("no such shader"), "");

  // Only the output and HUD pipelines draw in the surface's format.
  for (uint32_t i = 0; i < PIPELINE_COUNT; ++i) {
    const PipelineRow& row = pipeline_row(static_cast<PipelineId>(i));
    const bool output = row.label == "tonemap" || row.label == "hud";
    EXPECT_EQ(row.surface_format, output) << row.label;
  }
  EXPECT_EQ(pipeline_row(PipelineId::TonemapScreenshot).format, SCREENSHOT_FORMAT);
}

}  // namespace
}  // namespace orvessa::render
