// The shader warm-up: its order, its targets, its marker, that it can really
// draw every pipeline of the table with its stand-in resources (a pipeline it
// fails on silently costs the seconds it was there to save), that released it
// stops taking pipelines, and that its failures never reach the program.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "render/gpu/adapter.h"
#include "render/gpu/instance.h"
#include "render/gpu_test_support.h"
#include "render/pipelines.h"
#include "render/shader_warmup.h"
#include "render/shader_warmup_helper.h"
#include "render/sky_refresh.h"
#include "support/system_faults.h"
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
      EXPECT_EQ(order[order.size() - 3], PipelineId::Bodies) << workers << ": Earth waits for it";
    }
  }
  // A device costs about as much as a short compile: with few workers the
  // short ones share one, and each long one has a worker of its own.
  for (unsigned workers : {1u, 2u, 3u, 4u, 7u}) {
    const std::vector<std::vector<PipelineId>> jobs = warmup_jobs(workers);
    std::vector<PipelineId> flat;
    for (const auto& job : jobs) flat.insert(flat.end(), job.begin(), job.end());
    EXPECT_EQ(flat, warmup_order(workers)) << workers;
    EXPECT_EQ(jobs.size(), workers < 4 ? 4u : size_t{PIPELINE_COUNT}) << workers;
    for (const auto& job : jobs)
      if (job.size() > 1)
        for (PipelineId id : job) EXPECT_FALSE(long_compile(id)) << workers << ": " << pipeline_row(id).label;
  }
  EXPECT_EQ(warmup_jobs(2)[1], std::vector<PipelineId>{PipelineId::Bodies})
      << "with two workers the second takes the bodies while the first takes the short ones";
}

// One CPU alone warms on one worker; from two CPUs on, two workers: each
// compiles on a device of its own, and more only held more memory.
TEST(ShaderWarmup, TakesTwoWorkersAtMost) {
  const std::pair<unsigned, unsigned> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {8, 2}, {64, 2}};
  for (const auto& [cpus, workers] : cases) EXPECT_EQ(warmup_worker_count(cpus), workers) << cpus << " CPUs";
}

// Only what joins the picture later is warmed below the frames: the first
// frame's pipelines, the bodies' (Earth) and the galaxy's (the small sky)
// are waited for, and below a busy machine's other work they came late.
TEST(ShaderWarmup, WarmsWhatThePictureWaitsForAtTheFramesPriority) {
  EXPECT_FALSE(warmed_in_background(SMALL_SKY_PIPELINE)) << "the first start's sky waits for it";
  for (PipelineId id : warmup_order(1))
    EXPECT_EQ(warmed_in_background(id), id == PipelineId::DeepSky) << pipeline_row(id).label;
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

// A warm-up as the renderer sets one up on the Vulkan adapter, or why not.
Result<WarmupSetup> vulkan_setup() {
  if (Status loaded = test::load_gpu_library(); !loaded.ok()) return std::move(loaded).take_error();
  Result<Instance> instance = create_instance();
  if (!instance.ok()) return std::move(instance).take_error();
  Result<Adapter> adapter = request_adapter(*instance, {.backend = WGPUBackendType::Vulkan});
  if (!adapter.ok()) return std::move(adapter).take_error();
  WarmupSetup setup;
  setup.surface_format = WGPUTextureFormat::BGRA8Unorm;
  if (procs().adapter_has_feature(adapter->get(), WGPUFeatureName::RG11B10UfloatRenderable) != 0) {
    setup.features.push_back(WGPUFeatureName::RG11B10UfloatRenderable);
    setup.cube_format = WGPUTextureFormat::RG11B10Ufloat;
  }
  return setup;
}

// The warm-up's log lines, from every thread.
struct WarmupLog {
  static inline std::mutex mutex;
  static inline std::vector<std::string> lines;
  static inline bool throw_on_workers = false;

  static void sink(log::Level, std::string_view, std::string_view message) {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    if (throw_on_workers && std::string_view(name) == "shader warm-up") throw std::runtime_error("sink refused");
    const std::lock_guard lock(mutex);
    lines.emplace_back(message);
  }
  WarmupLog(const char* filter, bool throwing) : scoped(filter, sink) {
    lines.clear();
    throw_on_workers = throwing;
  }
  test::ScopedLog scoped;
  size_t count(std::string_view start) const {
    const std::lock_guard lock(mutex);
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
  }
};

TEST(ShaderWarmup, DrawsEveryPipelineOnDevicesOfItsOwn) {
  Result<WarmupSetup> setup = vulkan_setup();
  ORV_NEED(setup, "A Vulkan adapter");
  // In this process, and in helpers: the program itself started again.
  for (const bool in_helpers : {false, true}) {
    if (in_helpers) setup->helper = test::program_path();
    ShaderWarmup warmup(*setup, 3);
    EXPECT_EQ(warmup.in_this_process(), !in_helpers);
    warmup.wait_except({});
    EXPECT_TRUE(warmup.all_done()) << in_helpers;
    EXPECT_TRUE(warmup.all_drawn()) << in_helpers;
  }
  EXPECT_TRUE(warmup_workers_ended(std::chrono::seconds(30)));
}

// A helper answers each pipeline of its job; pipelines that a helper did not
// answer fail, whether it could not start, was not a helper, or was let go.
TEST(ShaderWarmup, AHelperAnswersItsJobAndOnlyItsAnswersCount) {
  Result<WarmupSetup> setup = vulkan_setup();
  ORV_NEED(setup, "A Vulkan adapter");
  const std::vector<PipelineId> job = {PipelineId::Hud, PipelineId::BloomUp};
  struct Run {
    std::vector<std::pair<PipelineId, std::string>> reports;  // "" when drawn
    bool drawn[2] = {false, false};
    std::chrono::steady_clock::duration took{};
  };
  const auto run = [&](const platform::Path& helper, bool stopped) {
    Run r;
    WarmupSetup s = *setup;
    s.helper = helper;
    const std::atomic<bool> stopping{stopped};
    const auto start = std::chrono::steady_clock::now();
    warm_in_helper(s, job, r.drawn, stopping, [&](PipelineId id, const Status& status, std::chrono::milliseconds) {
      r.reports.emplace_back(id, status.ok() ? "" : status.error());
    });
    r.took = std::chrono::steady_clock::now() - start;
    return r;
  };

  const Run drawn = run(test::program_path(), false);
  ASSERT_EQ(drawn.reports.size(), 2u);
  EXPECT_EQ(drawn.reports[0], std::make_pair(PipelineId::Hud, std::string()));
  EXPECT_EQ(drawn.reports[1], std::make_pair(PipelineId::BloomUp, std::string()));
  EXPECT_TRUE(drawn.drawn[0] && drawn.drawn[1]);

  struct Case {
    platform::Path helper;
    bool stopped;
    std::string failure;
  };
  const Case cases[] = {
      {"/nonexistent/orvessa", false, "the helper /nonexistent/orvessa could not be started: No such file or directory"},
      {"/bin/true", false, "the warm-up's helper ended without drawing it"},
      {test::program_path(), true, "the warm-up was released"},
  };
  for (const Case& c : cases) {
    const Run failed = run(c.helper, c.stopped);
    ASSERT_EQ(failed.reports.size(), 2u) << c.helper;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(failed.reports[i], std::make_pair(job[i], c.failure)) << c.helper;
      EXPECT_FALSE(failed.drawn[i]) << c.helper;
    }
    EXPECT_LT(failed.took, std::chrono::seconds(2)) << c.helper;
  }
}

// Released (the window closed), the warm-up takes no further pipeline: its
// one worker finishes the one it is drawing and ends, in the middle of the
// short ones' shared job too.
TEST(ShaderWarmup, AReleasedWarmUpTakesNoFurtherPipeline) {
  Result<WarmupSetup> setup = vulkan_setup();
  ORV_NEED(setup, "A Vulkan adapter");
  const WarmupLog log("warn,orvessa::render=debug", false);
  size_t at_release = 0;
  {
    ShaderWarmup warmup(*setup, 1);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (log.count("Shader warm-up of the pipeline ") == 0 && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    at_release = log.count("Shader warm-up of the pipeline ");
    ASSERT_GE(at_release, 1u) << "the first pipeline drawn";
  }
  ASSERT_TRUE(warmup_workers_ended(std::chrono::seconds(60)));
  EXPECT_LE(log.count("Shader warm-up of the pipeline "), at_release + 1) << "at most the one it was drawing";
}

// A refused thread and an exception inside a worker cost the warm-up, never
// the program, and the frames never wait for pipelines nobody draws.
TEST(ShaderWarmup, AFailureOnlyLosesTheWarmUp) {
  ASSERT_TRUE(test::load_gpu_library().ok());
  WarmupSetup setup;
  {
    test::RefusedThreads refused;
    std::unique_ptr<ShaderWarmup> warmup;
    try {
      warmup = std::make_unique<ShaderWarmup>(setup, 3);
    } catch (const std::exception& e) {
      FAIL() << "starting the warm-up threw: " << e.what();
    }
    EXPECT_TRUE(warmup->all_done());
    EXPECT_FALSE(warmup->all_drawn());
  }
  // No adapter for this back end here: every pipeline fails at once, and the
  // log refuses the workers' lines with an exception.
  setup.backend = WGPUBackendType::D3D12;
  const WarmupLog log("warn,orvessa=info", true);
  {
    ShaderWarmup warmup(setup, 2);
    warmup.wait_except({});
    EXPECT_TRUE(warmup.all_done());
    EXPECT_FALSE(warmup.all_drawn());
  }
  EXPECT_TRUE(warmup_workers_ended(std::chrono::seconds(30)));
}

}  // namespace
}  // namespace orvessa::render
