#pragma once
// The galaxy cube drawn beside the frames, for a window whose device renders
// on the CPU.
//
// There a band of the cube held each frame for its own length (the driver
// finishes all drawing at every pass, so a band can never overlap the
// frame's passes), and the sky took minutes. The worker draws on a device of
// its own, on a thread that runs at a lower priority than the frames: it
// gets the CPU time the frames leave, never holds a frame, and its driver's
// threads, started from it, inherit the priority. What it draws is read
// back and handed over as rows of texels, which the renderer writes into
// its own cube.
//
// A job is one refresh at the cube's full size: first the near
// transmittances of every face on a small cube of the worker's own, then
// the rest of each ray, band by band. The small sky that shows a new place
// at once is not the worker's: at its priority, behind every band's wait
// for slow frames, it came 16-26 s after a trip's arrival on two busy CPUs,
// so the frames draw it themselves (draw_small_sky_band in sky_refresh.h).
// A newer job replaces the running one at the next band or face; the rows
// of an older one still on their way are the renderer's to drop.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.h"
#include "render/galaxy_cube.h"
#include "render/gpu/blob_cache.h"
#include "render/gpu/webgpu_structs.h"

namespace orvessa::render {

// What the worker's device must match of the renderer's: its back end, the
// features and limits it was opened with, the GPU library cache it shares,
// and the cubes' texel format.
struct SkyWorkerSetup {
  gpu::WGPUBackendType backend = gpu::WGPUBackendType::Vulkan;
  std::vector<gpu::WGPUFeatureName> features;
  std::optional<gpu::WGPULimits> limits;
  std::shared_ptr<const gpu::BlobCache> cache;  // none: no cache
  gpu::WGPUTextureFormat cube_format = gpu::WGPUTextureFormat::RGBA16Float;
};

struct SkyJob {
  uint64_t id = 0;            // the renderer's number for the refresh
  SkyDrawing drawing;
  uint32_t size = 0;          // the cube's edge, texels
  uint32_t near_size = 0;     // the edge of the cube of near transmittances; 0: each ray is marched whole
  uint32_t faces_started = 0; // seeds the faces' jitter: face f of the job uses faces_started + f + 1
};

// Rows of one face of a job's cube, drawn and read back: `rows` rows of
// `size` texels in the cubes' format, tightly packed, from `first_row` down.
// An answer with a `failure` holds no rows: the worker could not draw (no
// device, a lost one, a read-back that failed) and has ended.
struct SkyRows {
  uint64_t job = 0;
  uint32_t size = 0;
  uint32_t face = 0;
  uint32_t first_row = 0;
  uint32_t rows = 0;
  std::vector<uint8_t> texels;
  std::string failure;
};

// Texel-steps of one band of the worker: small enough that a newer job, or
// the end, waits little for it, and that a band under way when the frames
// start to need the CPUs keeps them for little: 60-70 ms on two CPUs. Four
// times as large, such a band took 300-370 ms, and a trip's arrival shared
// the CPUs with it.
inline constexpr uint64_t WORKER_BAND_BUDGET = uint64_t{1} << 20;

// The edge of the small cubes of a cube of edge `size` (the small sky shown
// first, the near transmittances): an eighth, a sixty-fourth of the work.
uint32_t coarse_cube_size(uint32_t size);

class SkyWorker {
 public:
  // Starts the worker's thread; none when the system refuses it. The device
  // is opened on that thread, when the first job comes.
  static std::unique_ptr<SkyWorker> start(SkyWorkerSetup setup);

  SkyWorker(const SkyWorker&) = delete;
  SkyWorker& operator=(const SkyWorker&) = delete;
  // Lets the worker go and waits up to SKY_WORKER_END_WAIT for it to end.
  ~SkyWorker();

  // The worker drops the job it draws, if any, for this one.
  void draw(const SkyJob& job);
  // Rows drawn since the last call, oldest first; never blocks. Closed: the
  // worker has ended.
  Polled<SkyRows> poll();
  // Lets the worker go without waiting: it ends after the band it draws.
  void stop();

  struct State;

 private:
  SkyWorker(Sender<SkyJob> jobs, Receiver<SkyRows> rows, std::shared_ptr<State> state);
  Sender<SkyJob> jobs_;
  Receiver<SkyRows> rows_;
  std::shared_ptr<State> state_;
};

// How long releasing a worker waits for it to end: a band at the worker's
// priority on a busy machine.
inline constexpr std::chrono::milliseconds SKY_WORKER_END_WAIT{3000};

// Waits up to `wait` for every sky worker of the process, released ones
// included, to end. Whether none runs any more.
bool sky_workers_ended(std::chrono::milliseconds wait);

}  // namespace orvessa::render
