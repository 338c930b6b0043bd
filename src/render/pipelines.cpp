/*
 * Turns constant tables of bind-group layouts and pipelines into GPU objects. A row becomes a
 * PipelineDescription, which goes to the library either synchronously through attempt_pipeline or
 * asynchronously through WorkerPipeline; PipelineBatch uses one of the two ways for everything it
 * starts. Both ways lead to create_again_without_cache on failure, which tries once more if a
 * cache was given and otherwise stops the program. Pipelines started asynchronously reach their
 * destination only when finish runs.
 */
#include "render/pipelines.h"

#include <array>
#include <exception>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/log.h"
#include "render/gpu/device.h"
#include "render/gpu/shader.h"
#include "render/gpu/wait.h"
#include "render/shader_sources.h"

namespace orvessa::render {

using namespace gpu;

namespace {

constexpr const char* LOG_TARGET = "orvessa::render";
constexpr auto INSTANCE = WGPUVertexStepMode::Instance;
constexpr auto VERTEX = WGPUVertexStepMode::Vertex;
constexpr auto TRIANGLES = WGPUPrimitiveTopology::TriangleList;
constexpr auto LINES = WGPUPrimitiveTopology::LineList;
constexpr auto HDR = WGPUTextureFormat::RGBA16Float;

constexpr WGPUShaderStage VF = WGPUShaderStage_Vertex | WGPUShaderStage_Fragment;
constexpr WGPUShaderStage F = WGPUShaderStage_Fragment;
using K = BindingKind;

// Each entry gives the binding number, the kind of resource and the shader stages that may use it.
// The numbers have to agree with those the shaders declare.
constexpr LayoutBinding GLOBALS_BINDINGS[] = {{0, K::Uniform, VF}};
constexpr LayoutBinding SKY_BINDINGS[] = {{0, K::Uniform, VF}, {1, K::TextureCube, F}, {2, K::Sampler, F}};
constexpr LayoutBinding BODY_BINDINGS[] = {{0, K::Uniform, VF},   {1, K::ReadOnlyStorage, VF}, {2, K::TextureCube, F},
                                           {3, K::Sampler, F},    {4, K::Texture2D, F},        {5, K::Texture2D, F},
                                           {6, K::Texture2D, F},  {7, K::Texture2D, F},        {8, K::Sampler, F}};
constexpr LayoutBinding DSO_BINDINGS[] = {{0, K::Uniform, VF}, {1, K::Uniform, VF}};
constexpr LayoutBinding GALAXY_BINDINGS[] = {{0, K::Uniform, F}};
constexpr LayoutBinding POST_BINDINGS[] = {
    {0, K::Uniform, F}, {1, K::Texture2D, F}, {2, K::Sampler, F}, {3, K::Texture2D, F}};
constexpr LayoutBinding TEXT_BINDINGS[] = {{0, K::Uniform, VF}, {1, K::ReadOnlyStorage, F}};

// Indexed by the value of LayoutId, so the rows must keep the enum's order: LayoutId::Body is 2
// and finds the third row. The spans refer to the static arrays above.
const std::array<LayoutRow, LAYOUT_COUNT> LAYOUT_TABLE = {{
    {"globals bgl", "globals layout", GLOBALS_BINDINGS},
    {"sky bgl", "sky layout", SKY_BINDINGS},
    {"body bgl", "body layout", BODY_BINDINGS},
    {"dso bgl", "dso layout", DSO_BINDINGS},
    {"galaxy bgl", "galaxy layout", GALAXY_BINDINGS},
    {"post bgl", "post layout", POST_BINDINGS},
    {"text bgl", "text layout", TEXT_BINDINGS},
}};

constexpr auto NO_STEP = WGPUVertexStepMode::Undefined;
constexpr auto PLAIN = Blend::None;
using L = LayoutId;

// The rows must keep the order of PipelineId, which pipeline_row uses as the index; a forgotten
// last row would still compile and leave an empty one. The stride is 16 bytes per attribute: 32
// for the 2 of the stars, 48 for the 3 of the HUD. In the rows with surface_format true, the
// tonemap and the HUD, the HDR entry is not used.
constexpr std::array<PipelineRow, PIPELINE_COUNT> PIPELINE_TABLE = {{
    {"sky", "sky", "fs_main", 0, NO_STEP, 0, TRIANGLES, false, HDR, PLAIN, L::Sky},
    {"stars", "stars", "fs_main", 32, INSTANCE, 2, TRIANGLES, false, HDR, Blend::Additive, L::Globals},
    {"orbits", "orbit", "fs_main", 32, VERTEX, 2, LINES, false, HDR, Blend::Additive, L::Globals},
    {"bodies", "body", "fs_main", 0, NO_STEP, 0, TRIANGLES, false, HDR, Blend::Premultiplied, L::Body},
    {"deep sky", "dso", "fs_main", 64, INSTANCE, 4, TRIANGLES, false, HDR, Blend::Additive, L::Dso},
    {"galaxy", "galaxy", "fs_main", 0, NO_STEP, 0, TRIANGLES, false, HDR, PLAIN, L::Galaxy},
    {"bloom down", "post", "fs_down", 0, NO_STEP, 0, TRIANGLES, false, HDR, PLAIN, L::Post},
    {"bloom up", "post", "fs_up", 0, NO_STEP, 0, TRIANGLES, false, HDR, Blend::Additive, L::Post},
    {"tonemap", "post", "fs_tonemap", 0, NO_STEP, 0, TRIANGLES, true, HDR, PLAIN, L::Post},
    {"tonemap screenshot", "post", "fs_tonemap", 0, NO_STEP, 0, TRIANGLES, false, WGPUTextureFormat::RGBA8Unorm,
     PLAIN, L::Post},
    {"hud", "text", "fs_main", 48, INSTANCE, 3, TRIANGLES, true, HDR, Blend::Premultiplied, L::Text},
}};

WGPUBlendState blend_state(Blend blend) {
  WGPUBlendState b;  // defaults: add, one, zero
  if (blend == Blend::Additive) {
    // With source colour 0.25 over 0.5 the target becomes 0.75, while the alpha factors zero and
    // one leave the target's alpha as it was.
    b.color = {WGPUBlendOperation::Add, WGPUBlendFactor::One, WGPUBlendFactor::One};
    b.alpha = {WGPUBlendOperation::Add, WGPUBlendFactor::Zero, WGPUBlendFactor::One};
  } else if (blend == Blend::Premultiplied) {
    // The source colour already contains its alpha and is added whole: 0.3 at alpha 0.5 over 0.8
    // gives 0.3 + 0.8 x 0.5 = 0.7.
    b.color = {WGPUBlendOperation::Add, WGPUBlendFactor::One, WGPUBlendFactor::OneMinusSrcAlpha};
    b.alpha = b.color;
  }
  return b;
}

}  // namespace

// at() checks the index, so an id beyond the table throws instead of reading past its end.
const PipelineRow& pipeline_row(PipelineId id) { return PIPELINE_TABLE.at(static_cast<uint32_t>(id)); }

// Works on a copy of the row, because the table is constant and shared by all devices.
PipelineRow device_pipeline_row(PipelineId id, WGPUTextureFormat cube_format) {
  PipelineRow row = pipeline_row(id);
  if (id == PipelineId::Galaxy) row.format = cube_format;
  return row;
}

const LayoutRow& layout_row(LayoutId id) { return LAYOUT_TABLE.at(static_cast<uint32_t>(id)); }

bool synchronous_pipelines(bool program_window, WGPUAdapterType adapter) {
  return program_window && adapter == WGPUAdapterType::CPU;
}

// Of the modules named in the pipeline table, only post and text compile without the prelude, so
// they have to declare all they use themselves.
bool uses_prelude(std::string_view module) {
  return module == "sky" || module == "stars" || module == "orbit" || module == "body" || module == "galaxy" ||
         module == "dso";
}

std::string module_source(std::string_view module) {
  auto find = [](std::string_view name) -> std::string_view {
    for (const ShaderSource& s : shader_sources()) {
      if (s.name == name) return s.text;
    }
    return {};
  };
  const std::string_view own = find(module);
  if (own.empty()) return {};
  if (!uses_prelude(module)) return std::string(own);
  const std::string_view prelude = find("prelude");
  // A missing prelude also gives an empty text, so compile_module stops at its source check
  // instead of compiling a module without its shared part.
  if (prelude.empty()) return {};
  std::string text;
  // The extra byte is for the line feed: a prelude of 100 bytes and a module of 50 reserve 151, so
  // the appends need no further allocation.
  text.reserve(prelude.size() + 1 + own.size());
  text.append(prelude).append("\n").append(own);
  return text;
}

ShaderModule compile_module(const Instance& instance, const Device& device, std::string_view module) {
  const std::string source = module_source(module);
  ORV_CHECK(!source.empty(), "a shader module without its source in the program");
  Result<Shader> shader = create_shader_module(instance, device, module, source);
  // The conditional keeps error() from being called on a result that holds a shader.
  ORV_CHECK(shader.ok(), shader.ok() ? "" : shader.error().c_str());
  for (const ShaderMessage& m : shader->messages) {
    if (m.type == WGPUCompilationMessageType::Error) {
      log::error(LOG_TARGET, "{}", describe(m, module));
    } else {
      log::warn(LOG_TARGET, "{}", describe(m, module));
    }
  }
  // Checked only after the loop, so that every message is in the log before the program stops.
  ORV_CHECK(!shader->has_errors(), "a shader built into the program does not compile");
  return std::move(shader->module);
}

namespace {

// A pipeline descriptor with everything it points at.
struct PipelineDescription {
  // These members point at one another: the descriptor at the fragment state and the vertex
  // buffer, those at the target and the attributes, and the target at the blend. They therefore
  // have to live together until the library has read the descriptor.
  std::array<WGPUVertexAttribute, 4> attributes;
  WGPUVertexBufferLayout vertex_buffer;
  WGPUBlendState blend;
  WGPUColorTargetState target;
  WGPUFragmentState fragment;
  WGPURenderPipelineDescriptor descriptor;

  PipelineDescription(const PipelineLayout& layout, const ShaderModule& module, const PipelineRow& row,
                      WGPUTextureFormat surface_format) {
    // Fills all four attributes whatever the row says; attributeCount then cuts the list, so a row
    // with 2 uses locations 0 and 1 at offsets 0 and 16. A row cannot have more than four without
    // enlarging the array.
    for (uint32_t i = 0; i < attributes.size(); ++i) {
      attributes[i].format = WGPUVertexFormat::Float32x4;
      attributes[i].offset = 16 * i;
      attributes[i].shaderLocation = i;
    }
    vertex_buffer.stepMode = row.step_mode;
    vertex_buffer.arrayStride = row.vertex_stride;
    vertex_buffer.attributeCount = row.attribute_count;
    vertex_buffer.attributes = attributes.data();

    blend = blend_state(row.blend);
    // The row's surface_format is a flag, while the parameter of the same name is the format it
    // selects.
    target.format = row.surface_format ? surface_format : row.format;
    // A null blend turns blending off, so the source replaces the target.
    target.blend = row.blend == Blend::None ? nullptr : &blend;
    target.writeMask = WGPUColorWriteMask_All;

    fragment.module = module.get();
    fragment.entryPoint = to_wgpu(row.fragment_entry);
    fragment.targetCount = 1;
    fragment.targets = &target;

    descriptor.label = to_wgpu(row.label);
    descriptor.layout = layout.get();
    descriptor.vertex.module = module.get();
    descriptor.vertex.entryPoint = to_wgpu("vs_main");
    descriptor.vertex.bufferCount = row.vertex_stride > 0 ? 1 : 0;
    descriptor.vertex.buffers = row.vertex_stride > 0 ? &vertex_buffer : nullptr;
    descriptor.primitive.topology = row.topology;
    descriptor.primitive.frontFace = WGPUFrontFace::CCW;
    descriptor.primitive.cullMode = WGPUCullMode::None;
    descriptor.fragment = &fragment;
  }
  // A copy's pointers would still lead into the original's members.
  PipelineDescription(const PipelineDescription&) = delete;
  PipelineDescription& operator=(const PipelineDescription&) = delete;
};

}  // namespace

RenderPipeline create_render_pipeline(const Device& device, const PipelineLayout& layout, const ShaderModule& module,
                                      const PipelineRow& row, WGPUTextureFormat surface_format) {
  const PipelineDescription d(layout, module, row, surface_format);
  return RenderPipeline(procs().device_create_render_pipeline(device.get(), &d.descriptor));
}

namespace {

// A built-in pipeline that cannot be created is a broken build.
void fail_on_builtin_pipeline(std::string_view label, bool created, const std::string& message) {
  // Logged before the check, whose fixed text names neither the pipeline nor the cause.
  if (!created) log::error(LOG_TARGET, "The pipeline \"{}\" could not be created: {}", label, message);
  ORV_CHECK(created, "a render pipeline built into the program cannot be created");
}

// The pipeline, or the message of the validation error that creating it raised.
struct Attempt {
  RenderPipeline pipeline;
  std::optional<std::string> error;
};

// The library's C functions can still throw: it reads cache entries back
// with C++ code that trusts the sizes they hold (a damaged length made it
// ask for terabytes and throw std::bad_alloc), and such a failure is the
// entry's as much as a validation error is.
Attempt attempt_pipeline(const Instance& instance, const Device& device, const PipelineLayout& layout,
                         const ShaderModule& module, const PipelineRow& row, WGPUTextureFormat surface_format) {
  // Validation errors go to this scope rather than to the caller of the create function. Every
  // push needs its pop, so the exceptions are caught in between and cannot skip it.
  push_error_scope(device, WGPUErrorFilter::Validation);
  Attempt a;
  try {
    a.pipeline = create_render_pipeline(device, layout, module, row, surface_format);
  } catch (const std::exception& e) {
    a.error = fmt::format("the GPU library threw {}", e.what());
  } catch (...) {
    a.error = "the GPU library threw an exception";
  }
  Result<std::optional<GpuError>> error = pop_error_scope(instance, device);
  ORV_CHECK(error.ok(), error.ok() ? "" : error.error().c_str());
  // If the library threw as well, the exception's message is kept.
  if (*error && !a.error) a.error = (*error)->message;
  return a;
}

// A built-in pipeline that failed while the GPU cache was in use may have
// been built from an entry that is damaged in a way no check sees: it is
// created once more with every load a miss, which also replaces the entries
// it came from. Only a failure then is a broken build.
RenderPipeline create_again_without_cache(const Instance& instance, const Device& device, const PipelineLayout& layout,
                                          const ShaderModule& module, const PipelineRow& row,
                                          WGPUTextureFormat surface_format, const BlobCache* cache,
                                          std::string message) {
  if (cache != nullptr) {
    log::warn(LOG_TARGET, "The pipeline \"{}\" could not be created with the GPU cache ({}); creating it without",
              row.label, message);
    // Lasts until the end of this block, so it covers the whole second attempt.
    const BlobCache::Bypass bypass(*cache);
    Attempt again = attempt_pipeline(instance, device, layout, module, row, surface_format);
    if (!again.error) return std::move(again.pipeline);
    // From here on the reported cause is that of the attempt without the cache, not the first one.
    message = std::move(*again.error);
  }
  // With a null cache the first failure is final and arrives here with its own message.
  fail_on_builtin_pipeline(row.label, false, message);
  return {};
}

}  // namespace

struct WorkerPipeline::Answer {
  WGPUCreatePipelineAsyncStatus status{};
  RenderPipeline pipeline;  // released with the answer when nobody waits for it any more
  std::string message;
};

namespace {

void on_pipeline_created(WGPUCreatePipelineAsyncStatus status, WGPURenderPipeline pipeline, WGPUStringView message,
                         void* userdata1, void*) {
  // The answer comes back through userdata1, not through a pointer to the WorkerPipeline, which
  // may have moved since start.
  auto answer = take_in_callback<WorkerPipeline::Answer>(userdata1);
  answer->status = status;
  // Wrapped whatever the status is, so that the answer owns any handle that was passed.
  answer->pipeline = RenderPipeline(pipeline);
  // Copied into a string, because the library's view is valid only during the callback.
  answer->message = message_text(message);
}

}  // namespace

void WorkerPipeline::start(const Device& device, const PipelineLayout& layout, const ShaderModule& module,
                           const PipelineRow& row, WGPUTextureFormat surface_format, const BlobCache* cache) {
  // Kept for take, which needs them if the pipeline has to be created again. The cache is held by
  // pointer and must outlive the job.
  row_ = row;
  surface_format_ = surface_format;
  cache_ = cache;
  answer_ = std::make_shared<Answer>();
  // A local is enough although the creation goes on afterwards: the library reads the descriptor
  // before the call returns.
  const PipelineDescription d(layout, module, row, surface_format);
  future_ = procs().device_create_render_pipeline_async(device.get(), &d.descriptor,
                                                        wait_any_callback(on_pipeline_created, answer_));
}

Status WorkerPipeline::wait(const Instance& instance, std::chrono::nanoseconds timeout) const {
  return wait_for(instance, future_, timeout, fmt::format("the pipeline \"{}\"", row_.label));
}

RenderPipeline WorkerPipeline::take(const Instance& instance, const Device& device, const PipelineLayout& layout,
                                    const ShaderModule& module) {
  // Does not wait, so a successful wait must come first. The exchange leaves answer_ null, after
  // which started() is false and another take would have no answer to read.
  const std::shared_ptr<Answer> answer = std::exchange(answer_, nullptr);
  if (answer->status == WGPUCreatePipelineAsyncStatus::Success) return std::move(answer->pipeline);
  return create_again_without_cache(instance, device, layout, module, row_, surface_format_, cache_,
                                    answer->message);
}

void PipelineBatch::start(const Instance& instance, const Device& device, const PipelineLayout& layout,
                          const ShaderModule& module, const PipelineRow& row, WGPUTextureFormat surface_format,
                          RenderPipeline& out) {
  if (synchronous_) {
    // This way out is filled before start returns, and finish has nothing left to do for it.
    Attempt a = attempt_pipeline(instance, device, layout, module, row, surface_format);
    out = a.error ? create_again_without_cache(instance, device, layout, module, row, surface_format, cache_,
                                               std::move(*a.error))
                  : std::move(a.pipeline);
    return;
  }
  // Growing the vector may move jobs that are already under way. They can bear it because the
  // callback reaches the shared answer and not the job itself.
  Pending& p = pending_.emplace_back(Pending{{}, &out, &device, &layout, &module});
  p.job.start(device, layout, module, row, surface_format, cache_);
}

void PipelineBatch::finish(const Instance& instance) {
  // Taking the list out first leaves the batch empty, so a second finish does not take the same
  // jobs again.
  std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  for (Pending& p : pending) {
    // The waits follow the order of the starts, but the library may work on all jobs meanwhile.
    // The timeout counts for each wait anew: with 3 jobs the total may come near three times
    // SETUP_TIMEOUT. A wait that fails stops the program.
    const Status waited = p.job.wait(instance, SETUP_TIMEOUT);
    ORV_CHECK(waited.ok(), waited.ok() ? "" : waited.error().c_str());
    *p.out = p.job.take(instance, *p.device, *p.layout, *p.module);
  }
}

}  // namespace orvessa::render
