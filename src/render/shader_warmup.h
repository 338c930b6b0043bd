#pragma once
// Filling the software driver's shader cache in parallel at a first start.
//
// A driver that renders on the CPU compiles a pipeline's machine code only
// when the pipeline first draws, on the one thread that runs its queue, one
// pipeline after another; the code goes into the driver's on-disk shader
// cache, which every later device of any process reads. The warm-up draws
// each pipeline once into a one-texel target on devices of its own, on
// several threads, so that the frame's own first draws find their code in
// that cache. The program's window has each job drawn in a helper process
// (shader_warmup_helper.h), which takes the compiler's memory with it when
// it ends. It changes nothing that is drawn, and a failure in it only loses
// the time it would have saved.
//
// Nothing waits for a worker that is inside the driver: releasing the warm-up
// lets its workers go; a helper is ended within a tenth of a second, and a
// worker compiling in this process finishes that pipeline on its own and
// ends, or is cut short by the end of the process. The software
// driver appends each entry to its cache in one write under a file lock,
// checked by a checksum when read, and lists it in its index only after
// that, so a worker cut short leaves at worst an entry that no later start
// finds; and a warm-up that did not draw every pipeline writes no marker, so
// the next start warms again.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/paths.h"
#include "render/gpu/blob_cache.h"
#include "render/gpu/adapter.h"
#include "render/gpu/webgpu_structs.h"
#include "render/pipelines.h"

namespace orvessa::render {

// How long a helper may take for one job before it counts as failed and is
// ended. On two cores that other programs kept busy, with the frames and
// the sky beside it, a first start's longest job took 27 s at the frames'
// priority (the bodies) and 47 s below it (the deep sky); a helper that never
// answers (stopped, or a compile that hangs) still leaves the set-up, which
// waits for the first job only, in time to show the window within 90 s.
inline constexpr std::chrono::milliseconds WARMUP_JOB_DEADLINE{60'000};

// What the warm-up must match of the renderer's own device: its back end,
// the features and limits it is opened with, and the formats its pipelines
// draw into.
struct WarmupSetup {
  gpu::WGPUBackendType backend = gpu::WGPUBackendType::Vulkan;
  std::vector<gpu::WGPUFeatureName> features;
  std::optional<gpu::WGPULimits> limits;
  // The renderer's GPU library cache, shared by the workers' devices; they
  // hold it, since a worker may outlive the renderer. None: no cache.
  std::shared_ptr<const gpu::BlobCache> cache;
  gpu::WGPUTextureFormat surface_format = gpu::WGPUTextureFormat::BGRA8Unorm;
  gpu::WGPUTextureFormat cube_format = gpu::WGPUTextureFormat::RGBA16Float;
  // This program's executable, which draws each job in a helper process of
  // its own (shader_warmup_helper.h); empty: the jobs are drawn in this
  // process.
  platform::Path helper;
  // How long a helper may take for its job (WARMUP_JOB_DEADLINE).
  std::chrono::milliseconds helper_deadline = WARMUP_JOB_DEADLINE;
};

// Called for each pipeline of a job as it is done, with its time.
using WarmupReport = std::function<void(PipelineId, const Status&, std::chrono::milliseconds)>;

// Draws the pipelines of one job on an instance and device of their own, all
// released on return, so that the driver has written the compiled code to
// its cache; one after another until `stopping`, each answered in `drawn`
// (false for one not reached) and through `report`.
void warm_pipelines(const WarmupSetup& setup, std::span<const PipelineId> job, std::span<bool> drawn,
                    const std::atomic<bool>& stopping, const WarmupReport& report);

// The pipelines in the order the warm-up takes them. With four workers or
// more the three long compiles (the bodies, seconds on the software driver,
// the galaxy and the deep sky) start first, each on a worker of its own,
// beside the short ones; fewer workers take the short ones first, which the
// first frame waits for, and the long ones last, the bodies (which the
// start-up view's Earth waits for) first among them.
std::vector<PipelineId> warmup_order(unsigned workers);

// The bodies, the galaxy and the deep sky: seconds each on the software driver.
bool long_compile(PipelineId id);

// How many workers warm the cache on `cpus` usable CPUs. One CPU stays with
// the set-up and the first frames; with two, the set-up mostly waits for the
// short compiles, and the second CPU takes the bodies at once, which the
// start-up view's Earth waits for. Never more than two: each worker compiles
// on a device of its own, and on eight CPUs seven of them took the start to
// 700 MB, 80 MB above two, while the first picture and the sky came no
// sooner.
unsigned warmup_worker_count(unsigned cpus);

// warmup_order cut into the jobs a worker takes, each drawn on a device of
// its own: with fewer than four workers the short ones share one job (a
// device costs about as much as one of their compiles), else every pipeline
// is a job of its own.
std::vector<std::vector<PipelineId>> warmup_jobs(unsigned workers);

// Whether a pipeline is warmed below the frames' priority
// (platform/thread_priority.h): the deep sky's, which joins the picture
// later. The first frame's, the bodies' and the galaxy's are warmed at the
// frames' own priority, since the picture waits for them: the galaxy's
// draws the small sky (SMALL_SKY_PIPELINE in sky_refresh.h), about a second
// of one CPU that below a busy machine's other work took ten.
bool warmed_in_background(PipelineId id);

// The format a pipeline of the table draws into on a device set up as `setup`.
gpu::WGPUTextureFormat target_format(PipelineId id, const WarmupSetup& setup);

// What the adapter tells of its driver: its name and the driver's own
// description with its version, the vendor and the device. A driver that
// changes compiles to other code, under other keys of its cache.
std::string driver_identity(const gpu::AdapterInfo& info);

// The file that says that the warm-up has already filled the driver's cache
// for these shaders with this driver: in `folder`, named by a hash of every
// shader source and `driver` (driver_identity); empty when `folder` is (no
// per-user folder: no marker is kept, nor looked for elsewhere).
platform::Path warm_marker(const platform::Path& folder, std::string_view driver);

// Whether the marker is there and was written for the driver's shader cache
// as it is now (`driver_cache`, from platform::gpu_driver_cache_identity): an
// emptied cache needs the warm-up again.
bool warm_marker_holds(const platform::Path& marker, std::string_view driver_cache);

class ShaderWarmup {
 public:
  // Starts `workers` threads (at least one), each taking the jobs of
  // warmup_jobs one at a time and drawing each job on an instance and device
  // of its own, released before its pipelines count as done. A thread the
  // system refuses is done without; with none at all every pipeline counts
  // as done and failed at once.
  ShaderWarmup(WarmupSetup setup, unsigned workers);
  ShaderWarmup(const ShaderWarmup&) = delete;
  ShaderWarmup& operator=(const ShaderWarmup&) = delete;
  // Tells the workers to take no further pipeline and lets them go without
  // waiting (see warmup_workers_ended).
  ~ShaderWarmup();

  // Whether the pipeline has been drawn, or its warm-up has failed.
  bool done(PipelineId id) const;
  // How many pipelines are done.
  uint32_t done_count() const;
  bool all_done() const;
  // Whether every pipeline was drawn without a failure (once all are done).
  bool all_drawn() const;
  // Whether the jobs are drawn in this process, whose pools the driver's
  // compiles then leave their memory in.
  bool in_this_process() const { return state_->setup.helper.empty(); }
  // Blocks until every pipeline except `later` is done.
  void wait_except(std::span<const PipelineId> later) const;

  // Shared by the owner and the workers, which hold it until they end.
  struct State {
    WarmupSetup setup;
    std::vector<std::vector<PipelineId>> jobs;
    std::atomic<size_t> next{0};  // the next entry of `jobs` to take; the workers
    std::array<std::atomic<bool>, PIPELINE_COUNT> done{};  // set by the workers, under `mutex`
    std::atomic<unsigned> failed{0};
    std::atomic<bool> stopping{false};  // set by the owner: take no further pipeline
    // Set by a worker whose helper ran out of time: the jobs not started yet
    // fail at once, so that deadlines never add up in a row.
    std::atomic<bool> overran{false};
    mutable std::mutex mutex;
    mutable std::condition_variable changed;  // a pipeline is done
  };

 private:
  std::shared_ptr<State> state_;
};

// Waits up to `wait` for every warm-up worker of the process, those of
// released warm-ups included, to end. Whether none runs any more.
bool warmup_workers_ended(std::chrono::milliseconds wait);

// What a released warm-up's worker between two pipelines needs to see that it
// is to end; one inside a compile takes seconds.
inline constexpr std::chrono::milliseconds WARMUP_END_GRACE{100};

}  // namespace orvessa::render
