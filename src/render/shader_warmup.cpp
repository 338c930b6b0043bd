/*
 * Draws pipelines once each on devices of its own, away from the renderer's, so that their long
 * compiles run beside the frames. A ShaderWarmup splits the pipelines into jobs and starts
 * detached workers, which take jobs from a shared counter and run them in a helper process or in
 * this one. Each finished job marks its pipelines done, failed ones included; the frames poll that
 * mark, and wait_except sleeps until it is set. The workers share ownership of the state, so they
 * may outlive the ShaderWarmup that started them. The marker functions at the end name and check
 * the file that records an earlier warm-up.
 */
#include "render/shader_warmup.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/fnv1a.h"
#include "base/log.h"
#include "base/result.h"
#include "base/running_threads.h"
#include "platform/memory.h"
#include "platform/read_prefix.h"
#include "platform/thread_priority.h"
#include "render/backends.h"
#include "render/gpu/adapter.h"
#include "render/gpu/device.h"
#include "render/gpu/instance.h"
#include "render/gpu/objects.h"
#include "render/gpu/shader.h"
#include "render/gpu/wait.h"
#include "render/shader_sources.h"
#include "render/shader_warmup_helper.h"

namespace orvessa::render {

using namespace gpu;

namespace {

constexpr const char* LOG_TARGET = "orvessa::render";

// Large enough for every uniform and storage record the shaders declare.
constexpr uint64_t BUFFER_BYTES = 65536;

void ignore_loss(WGPUDeviceLostReason, std::string_view) {}

// Stand-ins for whatever a layout binds: the draw only has to be valid, not
// to show anything.
struct StandIns {
  Buffer buffer;
  Texture flat;
  TextureView flat_view;
  Texture cube;
  TextureView cube_view;
  Sampler sampler;

  explicit StandIns(const Device& device) {
    const Procs& p = procs();
    // One buffer stands in for uniform, storage and vertex data alike, so it needs all three
    // usages: entry() binds it for the first two, draw_once as vertices.
    buffer = create_buffer(device, "warm-up buffer", BUFFER_BYTES,
                           WGPUBufferUsage_Uniform | WGPUBufferUsage_Storage | WGPUBufferUsage_Vertex);
    WGPUTextureDescriptor t;
    t.label = to_wgpu("warm-up texture");
    t.usage = WGPUTextureUsage_TextureBinding;
    t.size = {1, 1, 1};
    t.format = WGPUTextureFormat::RGBA8Unorm;
    flat = Texture(p.device_create_texture(device.get(), &t));
    flat_view = create_view(flat);
    WGPUTextureBindingViewDimensionDescriptor cube_binding;
    // At the compatibility feature level a texture can be bound only with the view dimension fixed
    // at its creation, and six layers would otherwise count as a 2-D array. The struct is chained
    // in only after the flat texture is made, and must live until the cube is created.
    cube_binding.textureBindingViewDimension = WGPUTextureViewDimension::Cube;
    t.nextInChain = &cube_binding.chain;
    t.size = {1, 1, 6};
    cube = Texture(p.device_create_texture(device.get(), &t));
    WGPUTextureViewDescriptor v;
    v.dimension = WGPUTextureViewDimension::Cube;
    v.arrayLayerCount = 6;
    cube_view = TextureView(p.texture_create_view(cube.get(), &v));
    WGPUSamplerDescriptor s;
    s.magFilter = WGPUFilterMode::Linear;
    s.minFilter = WGPUFilterMode::Linear;
    sampler = Sampler(p.device_create_sampler(device.get(), &s));
  }

  WGPUBindGroupEntry entry(const LayoutBinding& b) const {
    switch (b.kind) {
      case BindingKind::Uniform:
      case BindingKind::ReadOnlyStorage:
      case BindingKind::Storage: return bind_buffer(b.binding, buffer);
      case BindingKind::Texture2D: return bind_view(b.binding, flat_view);
      case BindingKind::TextureCube: return bind_view(b.binding, cube_view);
      case BindingKind::Sampler: return bind_sampler(b.binding, sampler);
    }
    // Reached only by a value outside the enumerators; it gives every path a return value.
    return bind_buffer(b.binding, buffer);
  }
};

// Draws the pipeline `id` once into a one-texel target and submits it.
Status draw_once(const Instance& instance, const Device& device, const Queue& queue, const StandIns& stand_ins,
                 PipelineId id, const WarmupSetup& setup) {
  const Procs& p = procs();
  const PipelineRow row = device_pipeline_row(id, setup.cube_format);
  const LayoutRow& layout = layout_row(row.layout);
  const BindGroupLayout group_layout = create_bind_group_layout(device, layout.label, layout.bindings);
  const PipelineLayout pipeline_layout = create_pipeline_layout(device, layout.pipeline_label, group_layout);

  Result<Shader> shader = create_shader_module(instance, device, row.module, module_source(row.module));
  if (!shader.ok()) return fail(shader.error());
  if (shader->has_errors()) return fail(fmt::format("the module \"{}\" does not compile", row.module));
  // Opened after the early returns above, because each push needs its matching end_error_scope.
  // Nothing between here and that call may return, or the scope would stay open and catch the
  // errors of the job's next pipeline.
  push_error_scope(device, WGPUErrorFilter::Validation);
  const RenderPipeline pipeline = create_render_pipeline(device, pipeline_layout, shader->module, row, setup.surface_format);

  std::vector<WGPUBindGroupEntry> entries;
  for (const LayoutBinding& b : layout.bindings) entries.push_back(stand_ins.entry(b));
  const BindGroup group = create_bind_group(device, "warm-up", group_layout, entries);

  WGPUTextureDescriptor t;
  t.label = to_wgpu("warm-up target");
  t.usage = WGPUTextureUsage_RenderAttachment;
  t.size = {1, 1, 1};
  t.format = target_format(id, setup);
  const Texture target(p.device_create_texture(device.get(), &t));
  const TextureView target_view = create_view(target);

  WGPUCommandEncoderDescriptor encoder_descriptor;
  const CommandEncoder encoder(p.device_create_command_encoder(device.get(), &encoder_descriptor));
  {
    const RenderPassEncoder pass = begin_pass(encoder, "warm-up", target_view.get(), &OPAQUE_BLACK);
    p.render_pass_encoder_set_pipeline(pass.get(), pipeline.get());
    p.render_pass_encoder_set_bind_group(pass.get(), 0, group.get(), 0, nullptr);
    if (row.vertex_stride > 0) {
      p.render_pass_encoder_set_vertex_buffer(pass.get(), 0, stand_ins.buffer.get(), 0, WGPU_WHOLE_SIZE);
    }
    // The smallest draw that forms a whole primitive: two vertices for a line, three for a
    // triangle.
    p.render_pass_encoder_draw(pass.get(), row.topology == WGPUPrimitiveTopology::LineList ? 2 : 3, 1, 0, 0);
    end_pass(pass);
  }
  submit(queue, encoder);
  // The scope ends after the submit, so errors of the encoding and the submit fail this pipeline
  // too. With an error there is no wait for the queue.
  if (Status scope = end_error_scope(instance, device); !scope.ok()) return scope;
  return wait_for_queue(instance, queue);
}

void log_warmed(PipelineId id, const Status& drawn, std::chrono::milliseconds ms) {
  log::debug(LOG_TARGET, "Shader warm-up of the pipeline \"{}\": {} ms", pipeline_row(id).label, ms.count());
  if (!drawn.ok()) {
    log::info(LOG_TARGET, "The shader warm-up of the pipeline \"{}\" failed: {}", pipeline_row(id).label,
              drawn.error());
  }
}

}  // namespace

// `drawn` runs parallel to `job` and must be at least as long. If the set-up fails, every pipeline
// is reported as failed; if `stopping` ends the loop early, the rest get no report and their flags
// stay as the caller set them.
void warm_pipelines(const WarmupSetup& setup, std::span<const PipelineId> job, std::span<bool> drawn,
                    const std::atomic<bool>& stopping, const WarmupReport& report) {
  // The device costs about as much as one short pipeline's compile, so the
  // short ones share one.
  auto start = std::chrono::steady_clock::now();
  // Times run from one answer to the next, so the first pipeline's time includes opening the
  // device. If that takes 40 ms and the first two draws 60 ms and 10 ms, the reports say 100 ms
  // and 10 ms.
  const auto answer = [&](PipelineId id, const Status& status) {
    const auto now = std::chrono::steady_clock::now();
    report(id, status, std::chrono::duration_cast<std::chrono::milliseconds>(now - start));
    start = now;
  };
  const auto fail_all = [&](const std::string& why) {
    for (PipelineId id : job) answer(id, fail(why));
  };
  Result<Instance> instance = create_instance();
  if (!instance.ok()) return fail_all(instance.error());
  Result<Adapter> adapter =
      request_adapter(*instance, {.backend = setup.backend, .feature_level = feature_level_for(setup.backend)});
  if (!adapter.ok()) return fail_all(adapter.error());
  DeviceRequest request;
  request.label = "shader warm-up";
  request.features = setup.features;
  request.limits = setup.limits;
  request.extensions = setup.cache ? setup.cache->extension() : nullptr;
  request.on_lost = ignore_loss;
  Result<Device> device = request_device(*instance, *adapter, request);
  if (!device.ok()) return fail_all(device.error());
  const Queue queue(procs().device_get_queue(device->get()));
  const StandIns stand_ins(*device);
  // `stopping` is looked at between pipelines only: a draw under way is finished first.
  for (size_t i = 0; i < job.size() && !stopping; ++i) {
    const Status status = draw_once(*instance, *device, queue, stand_ins, job[i], setup);
    drawn[i] = status.ok();
    answer(job[i], status);
  }
}

namespace {

// A failure of the warm-up, an exception included, only costs the time it
// was to save; it never ends the program.
void warm_caught(ShaderWarmup::State& state, std::span<const PipelineId> job, std::span<bool> drawn) {
  try {
    if (!state.setup.helper.empty()) {
      // A false return sets `overran`, after which work() reports the jobs still to come as failed
      // without trying them. The early return skips the pool clean-up below, which concerns
      // compiles in this process only.
      if (!warm_in_helper(state.setup, job, drawn, state.stopping, log_warmed)) state.overran = true;
      return;
    }
    warm_pipelines(state.setup, job, drawn, state.stopping, log_warmed);
  } catch (...) {
  }
  // The driver's compile of the job in this process left memory free at the
  // end of this thread's pool.
  platform::give_back_pool_end();
}

void mark_done(ShaderWarmup::State& state, PipelineId id, bool drawn) {
  // Counted before the done flag is set: all_drawn reads the flags first and the count second, so
  // it cannot see everything done with a failure still uncounted.
  if (!drawn) ++state.failed;
  {
    // The flag is set under the mutex so that wait_except cannot check it, miss this change and
    // then sleep through the notification.
    const std::lock_guard lock(state.mutex);
    state.done[static_cast<uint32_t>(id)] = true;
  }
  state.changed.notify_all();
}

void work(ShaderWarmup::State& state) {
  while (!state.stopping) {
    // Each worker gets a different index; one past the end means that no job is left.
    const size_t i = state.next++;
    if (i >= state.jobs.size()) return;
    const std::vector<PipelineId>& job = state.jobs[i];
    // A plain bool array, since std::vector<bool> packs its bits and cannot give a span<bool>. The
    // trailing () clears the flags, so a pipeline that an exception or a stop kept from being
    // drawn counts as failed.
    const std::unique_ptr<bool[]> drawn_flags(new bool[job.size()]());
    const std::span<bool> drawn(drawn_flags.get(), job.size());
    if (state.overran) {
      for (PipelineId id : job) log_warmed(id, fail("an earlier helper of the warm-up ran out of time"), {});
    } else if (warmed_in_background(job.front())) {
      // Below the frames, with the driver threads its device starts.
      platform::run_in_background([&] { warm_caught(state, job, drawn); });
    } else {
      warm_caught(state, job, drawn);
    }
    // Marked after the whole job, so pipelines that share a job become done together. Failed ones
    // are marked as well, or the frames would wait for them for good.
    for (size_t k = 0; k < job.size(); ++k) mark_done(state, job[k], drawn[k]);
  }
}

// The warm-up workers of the process. Never destroyed: workers let go by a
// released warm-up report here while the process ends.
RunningThreads& workers() {
  static RunningThreads* const w = new RunningThreads;
  return *w;
}

// Starts one detached worker; false when the system refuses the thread.
bool start_worker(const std::shared_ptr<ShaderWarmup::State>& state) {
  // Counted before the thread exists, so that warmup_workers_ended cannot miss a worker that is
  // just starting; a refused thread is taken off again below.
  workers().started();
  try {
    std::thread thread([held = state]() mutable {
      work(*held);
      held.reset();  // the last holder releases the setup (and its cache) before the count drops
      workers().ended();
    });
    // Done before detach, while the handle still belongs to the thread. Linux allows 15 characters
    // in a thread name; this one has 14.
    pthread_setname_np(thread.native_handle(), "shader warm-up");
    thread.detach();
    return true;
  } catch (const std::system_error& e) {
    log::info(LOG_TARGET, "A shader warm-up thread could not be started: {}", e.what());
    workers().ended();
    return false;
  }
}

}  // namespace

// work() asks this of a job's first pipeline only, which is enough because warmup_jobs gives each
// long compile a job of its own.
bool warmed_in_background(PipelineId id) { return id == PipelineId::DeepSky; }

namespace {

// The long compiles, the bodies first: the start-up view's Earth waits for them.
constexpr std::array<PipelineId, 3> LONG_COMPILES = {PipelineId::Bodies, PipelineId::Galaxy, PipelineId::DeepSky};
// From this many workers on, each long compile has a worker of its own from the start.
constexpr unsigned SPARE_WORKERS = 4;
constexpr unsigned MAX_WARMUP_WORKERS = 2;

}  // namespace

// No CPU count (0) still gives one worker; 1 gives 1, and 2 or more give 2. That is below
// SPARE_WORKERS, so with this count the short pipelines come first.
unsigned warmup_worker_count(unsigned cpus) { return std::clamp(cpus, 1u, MAX_WARMUP_WORKERS); }

bool long_compile(PipelineId id) {
  return std::find(LONG_COMPILES.begin(), LONG_COMPILES.end(), id) != LONG_COMPILES.end();
}

// Every pipeline must be in one of the two lists: one left out is never marked done, so all_done
// stays false and wait_except blocks unless told to skip it.
std::vector<PipelineId> warmup_order(unsigned workers) {
  const std::vector<PipelineId> short_ones = {PipelineId::Tonemap,   PipelineId::Hud,     PipelineId::Stars,
                                              PipelineId::Sky,       PipelineId::BloomDown, PipelineId::BloomUp,
                                              PipelineId::Orbits,    PipelineId::TonemapScreenshot};
  std::vector<PipelineId> order;
  if (workers >= SPARE_WORKERS) {
    order.assign(LONG_COMPILES.begin(), LONG_COMPILES.end());
    order.insert(order.end(), short_ones.begin(), short_ones.end());
  } else {
    order = short_ones;
    order.insert(order.end(), LONG_COMPILES.begin(), LONG_COMPILES.end());
  }
  return order;
}

// Below SPARE_WORKERS this gives four jobs: the eight short pipelines together, then Bodies,
// Galaxy and DeepSky alone. With two workers, one takes the short ones while the other starts on
// Bodies. From SPARE_WORKERS on, each of the eleven pipelines is its own job.
std::vector<std::vector<PipelineId>> warmup_jobs(unsigned workers) {
  std::vector<std::vector<PipelineId>> jobs;
  for (PipelineId id : warmup_order(workers)) {
    // Looking at the last job's first pipeline is enough, as a job never mixes long and short
    // ones.
    const bool shares = workers < SPARE_WORKERS && !jobs.empty() && !long_compile(jobs.back().front()) && !long_compile(id);
    if (shares) {
      jobs.back().push_back(id);
    } else {
      jobs.push_back({id});
    }
  }
  return jobs;
}

// The target in draw_once must have the format its pipeline was created for, else validation
// rejects the draw.
WGPUTextureFormat target_format(PipelineId id, const WarmupSetup& setup) {
  const PipelineRow row = device_pipeline_row(id, setup.cube_format);
  return row.surface_format ? setup.surface_format : row.format;
}

std::string driver_identity(const AdapterInfo& info) {
  return fmt::format("{}\n{}\n{}\n{}\n{:04x}:{:04x} {}", info.vendor, info.architecture, info.device, info.description,
                     info.vendor_id, info.device_id, backend_name(info.backend));
}

platform::Path warm_marker(const platform::Path& folder, std::string_view driver) {
  if (folder.empty()) return {};
  uint64_t h = FNV1A_START;
  // The inner call runs first, so each source adds its name and then its text to the running hash.
  // A change to any shader, to their order or to the driver string gives another file name, and an
  // older marker is no longer found.
  for (const ShaderSource& source : shader_sources()) h = fnv1a(source.text, fnv1a(source.name, h));
  h = fnv1a(driver, h);
  return folder / fmt::format("{}{:016x}", gpu::WARM_MARKER_PREFIX, h);
}

bool warm_marker_holds(const platform::Path& marker, std::string_view driver_cache) {
  if (marker.empty()) return false;
  // One byte more than expected is asked for, so that a longer file cannot pass: against 5
  // expected bytes, an 8-byte file yields 6 and differs.
  const platform::ReadPrefixResult read = platform::read_regular_file_prefix(marker, driver_cache.size() + 1);
  return read.step == platform::ReadPrefixStep::Done && read.bytes == driver_cache;
}

ShaderWarmup::ShaderWarmup(WarmupSetup setup, unsigned count) : state_(std::make_shared<State>()) {
  // The count also decides how the jobs are split, even if fewer threads start: the loop below
  // stops at the first refusal, and the workers already running take all the jobs. The setup and
  // jobs are filled in before any thread can read them.
  count = std::clamp(count, 1u, PIPELINE_COUNT);
  state_->setup = std::move(setup);
  state_->jobs = warmup_jobs(count);
  unsigned started = 0;
  while (started < count && start_worker(state_)) ++started;
  if (started == 0) {
    // Nobody will draw them: the frames must not wait for them.
    for (const std::vector<PipelineId>& job : state_->jobs)
      for (PipelineId id : job) mark_done(*state_, id, false);
  }
}

ShaderWarmup::~ShaderWarmup() {
  // Does not wait: a worker finishes the pipeline it is on, then lets go of the state.
  // warmup_workers_ended does the waiting.
  state_->stopping = true;
}

bool ShaderWarmup::done(PipelineId id) const { return state_->done[static_cast<uint32_t>(id)]; }

uint32_t ShaderWarmup::done_count() const {
  return static_cast<uint32_t>(
      std::count_if(state_->done.begin(), state_->done.end(), [](const std::atomic<bool>& d) { return d.load(); }));
}

bool ShaderWarmup::all_done() const { return done_count() == PIPELINE_COUNT; }

bool ShaderWarmup::all_drawn() const { return all_done() && state_->failed == 0; }

// Blocks until every pipeline outside `later` is done, whether drawn or failed; an empty `later`
// waits for all of them.
void ShaderWarmup::wait_except(std::span<const PipelineId> later) const {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [&] {
    for (uint32_t i = 0; i < PIPELINE_COUNT; ++i) {
      const bool waits = std::find(later.begin(), later.end(), static_cast<PipelineId>(i)) == later.end();
      if (waits && !state_->done[i]) return false;
    }
    return true;
  });
}

// Counts the workers of every warm-up in the process, released ones included. A worker drops its
// hold on the state before it is counted as ended.
bool warmup_workers_ended(std::chrono::milliseconds wait) { return workers().all_ended(wait); }

}  // namespace orvessa::render
