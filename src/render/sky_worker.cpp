#include "render/sky_worker.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/log.h"
#include "base/running_threads.h"
#include "platform/give_way.h"
#include "platform/memory.h"
#include "platform/thread_priority.h"
#include "render/backends.h"
#include "render/gpu/adapter.h"
#include "render/gpu/device.h"
#include "render/gpu/instance.h"
#include "render/gpu/objects.h"
#include "render/gpu/readback.h"
#include "render/gpu/shader.h"
#include "render/gpu/wait.h"
#include "render/pipelines.h"

namespace orvessa::render {

using namespace gpu;

namespace {

constexpr const char* LOG_TARGET = "orvessa::render";

// The sky workers of the process. Never destroyed: a released worker reports
// here while the process ends.
RunningThreads& running() {
  static RunningThreads* const r = new RunningThreads;
  return *r;
}

// A device lost while the worker draws only ends the worker: the frames
// draw the sky themselves from then on.
void ignore_loss(WGPUDeviceLostReason, std::string_view) {}

// The worker's pipelines: the renderer's "galaxy" (whole texels, for a job
// without a near size), and the two parts of a texel that the cube is drawn
// in: the transmittance of the ray's near stretch (into a small cube of its
// own) and the rest of the ray, which looks that up.
constexpr PipelineRow NEAR_ROW = {"galaxy near", "galaxy", "fs_near", 0, WGPUVertexStepMode::Undefined, 0,
                                  WGPUPrimitiveTopology::TriangleList, false, WGPUTextureFormat::RGBA16Float,
                                  Blend::None, LayoutId::Galaxy};
// Its layout is the sky pass's: a uniform, a cube texture and a sampler.
constexpr PipelineRow FAR_ROW = {"galaxy far", "galaxy", "fs_far", 0, WGPUVertexStepMode::Undefined, 0,
                                 WGPUPrimitiveTopology::TriangleList, false, WGPUTextureFormat::RGBA16Float,
                                 Blend::None, LayoutId::Sky};

// What a band is drawn with.
enum class Part { Whole, Far };

// The worker's device and what it draws the faces with: the pipelines, one
// face uniform, a face-sized target (each band is drawn at its own rows, so
// every texel sees the coordinates, and so the jitter, it has in the
// renderer's cube), the small cube of near transmittances, and a read-back
// buffer for one band.
class Drawer {
 public:
  Status open(const SkyWorkerSetup& setup) {
    cube_format_ = setup.cube_format;
    Result<Instance> instance = create_instance();
    if (!instance.ok()) return fail(instance.error());
    instance_ = std::move(*instance);
    Result<Adapter> adapter =
        request_adapter(instance_, {.backend = setup.backend, .feature_level = feature_level_for(setup.backend)});
    if (!adapter.ok()) return fail(adapter.error());
    DeviceRequest request;
    request.label = "sky worker";
    request.features = setup.features;
    request.limits = setup.limits;
    request.extensions = setup.cache ? setup.cache->extension() : nullptr;
    request.on_lost = ignore_loss;
    Result<Device> device = request_device(instance_, *adapter, request);
    if (!device.ok()) return fail(device.error());
    device_ = std::move(*device);
    queue_ = Queue(procs().device_get_queue(device_.get()));

    const LayoutRow& layout = layout_row(LayoutId::Galaxy);
    group_layout_ = create_bind_group_layout(device_, layout.label, layout.bindings);
    pipeline_layout_ = create_pipeline_layout(device_, layout.pipeline_label, group_layout_);
    const LayoutRow& far_layout = layout_row(FAR_ROW.layout);
    far_group_layout_ = create_bind_group_layout(device_, far_layout.label, far_layout.bindings);
    far_pipeline_layout_ = create_pipeline_layout(device_, far_layout.pipeline_label, far_group_layout_);
    Result<Shader> shader = create_shader_module(instance_, device_, "galaxy", module_source("galaxy"));
    if (!shader.ok()) return fail(shader.error());
    if (shader->has_errors()) return fail("The galaxy shader does not compile.");
    module_ = std::move(shader->module);
    // Created on this thread, as the set-up and the warm-up create it on
    // theirs, the pipeline's code is found in the driver's shader cache.
    push_error_scope(device_, WGPUErrorFilter::Validation);
    near_pipeline_ = create_render_pipeline(device_, pipeline_layout_, module_, NEAR_ROW, cube_format_);
    PipelineRow far_row = FAR_ROW;
    far_row.format = cube_format_;
    far_ = create_render_pipeline(device_, far_pipeline_layout_, module_, far_row, cube_format_);
    uniform_ = create_buffer(device_, "face uniform", sizeof(Face), WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst);
    group_ = create_bind_group(device_, "face bg", group_layout_, {bind_buffer(0, uniform_)});
    WGPUSamplerDescriptor d;
    d.label = to_wgpu("linear clamp");
    d.magFilter = WGPUFilterMode::Linear;
    d.minFilter = WGPUFilterMode::Linear;
    sampler_ = Sampler(procs().device_create_sampler(device_.get(), &d));
    return end_error_scope(instance_, device_);
  }

  // The small cube of near transmittances, of edge `size`: face `face`
  // drawn whole with `uniform`, not read back.
  Status draw_near(uint32_t size, uint32_t face, const Face& uniform) {
    const Procs& p = procs();
    if (!near_cube_ || near_cube_->size != size) {
      near_cube_.reset();
      near_cube_ = create_galaxy_cubemap(device_, size, WGPUTextureFormat::RGBA16Float);
      far_group_ = create_bind_group(
          device_, "sky bg", far_group_layout_,
          {bind_buffer(0, uniform_), bind_view(1, near_cube_->cube_view), bind_sampler(2, sampler_)});
    }
    write_record(queue_, uniform_, uniform);
    const CommandEncoder encoder(p.device_create_command_encoder(device_.get(), nullptr));
    encode_galaxy_band(encoder, near_pipeline_, group_, near_cube_->face_views[face].get(), size, 0, size);
    submit(queue_, encoder);
    return wait_for_queue(instance_, queue_);
  }

  // Draws rows [first_row, first_row + rows) of one face of edge `size`
  // with `uniform`, whole texels or (after draw_near for every face) the far
  // part, and reads them back into `out`.
  Status draw(Part part, uint32_t size, uint32_t first_row, uint32_t rows, const Face& uniform,
              std::vector<uint8_t>& out) {
    const Procs& p = procs();
    prepare(size, rows);
    write_record(queue_, uniform_, uniform);
    const CommandEncoder encoder(p.device_create_command_encoder(device_.get(), nullptr));
    const bool far = part == Part::Far && far_group_;
    if (!far && !whole_) {
      // Only for a job without a near size, which the renderer never sends:
      // made when first needed, it costs nothing otherwise.
      push_error_scope(device_, WGPUErrorFilter::Validation);
      whole_ = create_render_pipeline(device_, pipeline_layout_, module_,
                                      device_pipeline_row(PipelineId::Galaxy, cube_format_), cube_format_);
      if (Status scope = end_error_scope(instance_, device_); !scope.ok()) return scope;
    }
    encode_galaxy_band(encoder, far ? far_ : whole_, far ? far_group_ : group_, target_view_.get(), size, first_row,
                       rows);
    WGPUTexelCopyTextureInfo source;
    source.texture = target_.get();
    source.origin = {0, first_row, 0};
    WGPUTexelCopyBufferInfo destination;
    destination.buffer = readback_.get();
    destination.layout.bytesPerRow = row_pitch_;
    destination.layout.rowsPerImage = rows;
    const WGPUExtent3D extent{size, rows, 1};
    p.command_encoder_copy_texture_to_buffer(encoder.get(), &source, &destination, &extent);
    submit(queue_, encoder);
    if (Status idle = wait_for_queue(instance_, queue_); !idle.ok()) return idle;
    const size_t row_bytes = size_t{size} * cube_texel_bytes(cube_format_);
    out.resize(row_bytes * rows);
    return read_mapped_buffer(instance_, readback_, uint64_t{row_pitch_} * rows, [&](const uint8_t* bytes) {
      for (uint32_t y = 0; y < rows; ++y) std::copy_n(bytes + size_t{y} * row_pitch_, row_bytes, &out[y * row_bytes]);
    });
  }

 private:
  // A target of edge `size` and a read-back buffer for `rows` rows, made
  // anew only when they are too small or of another edge.
  void prepare(uint32_t size, uint32_t rows) {
    if (size != target_size_) {
      WGPUTextureDescriptor d;
      d.label = to_wgpu("sky worker face");
      d.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
      d.size = {size, size, 1};
      d.format = cube_format_;
      target_ = Texture(procs().device_create_texture(device_.get(), &d));
      target_view_ = create_view(target_);
      target_size_ = size;
      readback_rows_ = 0;
    }
    if (rows > readback_rows_) {
      row_pitch_ = static_cast<uint32_t>(padded_bytes_per_row(size, cube_texel_bytes(cube_format_)));
      readback_ = create_buffer(device_, "sky worker read-back", uint64_t{row_pitch_} * rows,
                                WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
      readback_rows_ = rows;
    }
  }

  WGPUTextureFormat cube_format_ = WGPUTextureFormat::RGBA16Float;
  Instance instance_;
  Device device_;
  Queue queue_;
  BindGroupLayout group_layout_;
  PipelineLayout pipeline_layout_;
  BindGroupLayout far_group_layout_;
  PipelineLayout far_pipeline_layout_;
  ShaderModule module_;
  RenderPipeline whole_;
  RenderPipeline near_pipeline_;
  RenderPipeline far_;
  Buffer uniform_;
  BindGroup group_;
  Sampler sampler_;
  std::optional<GalaxyCube> near_cube_;  // near transmittances, at the small cube's edge
  BindGroup far_group_;
  Texture target_;
  TextureView target_view_;
  uint32_t target_size_ = 0;
  Buffer readback_;
  uint32_t readback_rows_ = 0;
  uint32_t row_pitch_ = 0;
};

// How a job ended: drawn whole, replaced by a newer one, or the renderer let
// the worker go (or it failed, which it has answered).
enum class JobEnd { Drawn, Replaced, Stop };

struct JobOutcome {
  JobEnd end = JobEnd::Drawn;
  std::optional<SkyJob> next;  // Replaced: the newer job
};

// Whether the worker goes on with the job: it waits its turn behind slow
// frames, then looks for a newer job.
std::optional<JobOutcome> interrupted(Receiver<SkyJob>& jobs) {
  platform::frames_give_way().wait_turn();
  Polled<SkyJob> newer = jobs.try_recv_newest();
  if (newer.status == Poll::Value) return JobOutcome{JobEnd::Replaced, std::move(newer.value)};
  if (newer.status == Poll::Closed) return JobOutcome{JobEnd::Stop, std::nullopt};
  return std::nullopt;
}

// Ends the job with the failure, which the renderer is told of.
JobOutcome failed(SkyRows answer, const std::string& reason, const Sender<SkyRows>& out) {
  answer.texels.clear();
  answer.failure = reason;
  out.send(std::move(answer));
  return {JobEnd::Stop, std::nullopt};
}

// Draws the near transmittances of every face, then the job's cube band by
// band (the far part of each ray, or whole rays without a near size),
// sending each band's rows; between faces and bands looks for a newer job.
JobOutcome draw_job(Drawer& drawer, const SkyJob& job, Receiver<SkyJob>& jobs, const Sender<SkyRows>& out) {
  for (uint32_t face = 0; face < CUBE_FACES && job.near_size > 0; ++face) {
    if (std::optional<JobOutcome> end = interrupted(jobs)) return std::move(*end);
    const Face uniform = face_uniform(face, job.drawing, job.faces_started + face + 1);
    const Status drawn = drawer.draw_near(job.near_size, face, uniform);
    if (!drawn.ok()) return failed(SkyRows{job.id, job.size, face, 0, 0, {}, {}}, drawn.error(), out);
  }
  const Part part = job.near_size > 0 ? Part::Far : Part::Whole;
  for (uint32_t face = 0; face < CUBE_FACES && job.size > 0; ++face) {
    const Face uniform = face_uniform(face, job.drawing, job.faces_started + face + 1);
    for (uint32_t row = 0; row < job.size;) {
      if (std::optional<JobOutcome> end = interrupted(jobs)) return std::move(*end);
      const uint32_t rows = cube_band_rows(job.size, job.drawing.galaxy_steps, row, WORKER_BAND_BUDGET);
      SkyRows answer{job.id, job.size, face, row, rows, {}, {}};
      const Status drawn = drawer.draw(part, job.size, row, rows, uniform, answer.texels);
      if (!drawn.ok()) return failed(std::move(answer), drawn.error(), out);
      if (!out.send(std::move(answer))) return {JobEnd::Stop, std::nullopt};
      row += rows;
    }
  }
  return {JobEnd::Drawn, std::nullopt};
}

SkyRows failure(std::string reason) {
  SkyRows answer;
  answer.failure = std::move(reason);
  return answer;
}

void work(const SkyWorkerSetup& setup, Receiver<SkyJob>& jobs, const Sender<SkyRows>& out) {
  // Below the frames: they take a CPU when they want it, and the sky still
  // gets a share when they want them all.
  platform::enter_background_priority();
  std::optional<SkyJob> job = jobs.recv_newest();
  if (!job) return;
  // Opened only now, so that the driver's threads start from this one, at
  // its priority.
  Drawer drawer;
  if (Status opened = drawer.open(setup); !opened.ok()) {
    out.send(failure(opened.error()));
    return;
  }
  log::debug(LOG_TARGET, "The sky worker's device is open");
  while (job) {
    const auto start = std::chrono::steady_clock::now();
    JobOutcome outcome = draw_job(drawer, *job, jobs, out);
    log::debug(LOG_TARGET, "Sky job {} {} after {:.2f} s", job->id,
               outcome.end == JobEnd::Drawn ? "drawn" : outcome.end == JobEnd::Replaced ? "replaced" : "stopped",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // Its bands' blocks lie free at the end of this thread's pool; the next
    // job may be minutes away.
    platform::give_back_pool_end();
    if (outcome.end == JobEnd::Stop) return;
    job = outcome.end == JobEnd::Replaced ? std::move(outcome.next) : jobs.recv_newest();
  }
}

}  // namespace

// Shared by the owner and the worker: whether the worker has ended.
struct SkyWorker::State {
  std::mutex mutex;                // guards `ended`; the owner's and the worker's thread
  std::condition_variable changed;
  bool ended = false;
};

uint32_t coarse_cube_size(uint32_t size) { return std::max(size / 8, 1u); }

SkyWorker::SkyWorker(Sender<SkyJob> jobs, Receiver<SkyRows> rows, std::shared_ptr<State> state)
    : jobs_(std::move(jobs)), rows_(std::move(rows)), state_(std::move(state)) {}

std::unique_ptr<SkyWorker> SkyWorker::start(SkyWorkerSetup setup) {
  auto [job_sender, job_receiver] = make_channel<SkyJob>();
  auto [row_sender, row_receiver] = make_channel<SkyRows>();
  auto state = std::make_shared<State>();
  running().started();
  try {
    std::thread thread([setup = std::move(setup), jobs = std::move(job_receiver), out = std::move(row_sender),
                        state]() mutable {
      try {
        work(setup, jobs, out);
      } catch (const std::exception& e) {
        out.send(failure(fmt::format("The sky worker stopped: {}", e.what())));
      } catch (...) {
        out.send(failure("The sky worker stopped."));
      }
      // What the worker holds of the GPU is released by now (the drawer
      // lives in work); only then does it count as ended.
      jobs.reset();
      out.reset();
      {
        const std::lock_guard lock(state->mutex);
        state->ended = true;
      }
      state->changed.notify_all();
      running().ended();
    });
    pthread_setname_np(thread.native_handle(), "sky worker");
    thread.detach();
  } catch (const std::system_error& e) {
    log::info(LOG_TARGET, "The sky worker thread could not be started: {}", e.what());
    running().ended();
    return nullptr;
  }
  return std::unique_ptr<SkyWorker>(new SkyWorker(std::move(job_sender), std::move(row_receiver), std::move(state)));
}

SkyWorker::~SkyWorker() {
  stop();
  std::unique_lock lock(state_->mutex);
  state_->changed.wait_for(lock, SKY_WORKER_END_WAIT, [this] { return state_->ended; });
}

void SkyWorker::draw(const SkyJob& job) { jobs_.send(job); }

Polled<SkyRows> SkyWorker::poll() {
  if (!rows_.valid()) return {Poll::Closed, std::nullopt};
  return rows_.try_recv();
}

void SkyWorker::stop() {
  jobs_.reset();
  rows_.reset();
}

bool sky_workers_ended(std::chrono::milliseconds wait) { return running().all_ended(wait); }

}  // namespace orvessa::render
