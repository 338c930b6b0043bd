#include "render/pipelines.h"

#include <array>

#include <fmt/format.h>

#include "base/log.h"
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

constexpr std::array<PipelineRow, PIPELINE_COUNT> PIPELINE_TABLE = {{
    {"sky", "sky", "fs_main", 0, WGPUVertexStepMode::Undefined, 0, TRIANGLES, false, HDR, Blend::None},
    {"stars", "stars", "fs_main", 32, INSTANCE, 2, TRIANGLES, false, HDR, Blend::Additive},
    {"orbits", "orbit", "fs_main", 32, VERTEX, 2, LINES, false, HDR, Blend::Additive},
    {"bodies", "body", "fs_main", 0, WGPUVertexStepMode::Undefined, 0, TRIANGLES, false, HDR, Blend::Premultiplied},
    {"deep sky", "dso", "fs_main", 64, INSTANCE, 4, TRIANGLES, false, HDR, Blend::Additive},
    {"galaxy", "galaxy", "fs_main", 0, WGPUVertexStepMode::Undefined, 0, TRIANGLES, false, HDR, Blend::None},
    {"bloom down", "post", "fs_down", 0, WGPUVertexStepMode::Undefined, 0, TRIANGLES, false, HDR, Blend::None},
    {"bloom up", "post", "fs_up", 0, WGPUVertexStepMode::Undefined, 0, TRIANGLES, false, HDR, Blend::Additive},
    {"tonemap", "post", "fs_tonemap", 0, WGPUVertexStepMode::Undefined, 0, TRIANGLES, true, HDR, Blend::None},
    {"tonemap screenshot", "post", "fs_tonemap", 0, WGPUVertexStepMode::Undefined, 0, TRIANGLES, false,
     WGPUTextureFormat::RGBA8Unorm, Blend::None},
    {"hud", "text", "fs_main", 48, INSTANCE, 3, TRIANGLES, true, HDR, Blend::Premultiplied},
}};

WGPUBlendState blend_state(Blend blend) {
  WGPUBlendState b;  // defaults: add, one, zero
  if (blend == Blend::Additive) {
    b.color = {WGPUBlendOperation::Add, WGPUBlendFactor::One, WGPUBlendFactor::One};
    b.alpha = {WGPUBlendOperation::Add, WGPUBlendFactor::Zero, WGPUBlendFactor::One};
  } else if (blend == Blend::Premultiplied) {
    b.color = {WGPUBlendOperation::Add, WGPUBlendFactor::One, WGPUBlendFactor::OneMinusSrcAlpha};
    b.alpha = b.color;
  }
  return b;
}

}  // namespace

const PipelineRow& pipeline_row(PipelineId id) { return PIPELINE_TABLE.at(static_cast<uint32_t>(id)); }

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
  if (prelude.empty()) return {};
  std::string text;
  text.reserve(prelude.size() + 1 + own.size());
  text.append(prelude).append("\n").append(own);
  return text;
}

ShaderModule compile_module(const Instance& instance, const Device& device, std::string_view module) {
  const std::string source = module_source(module);
  ORV_CHECK(!source.empty(), "a shader module without its source in the program");
  Result<Shader> shader = create_shader_module(instance, device, module, source);
  ORV_CHECK(shader.ok(), shader.ok() ? "" : shader.error().c_str());
  for (const ShaderMessage& m : shader->messages) {
    if (m.type == WGPUCompilationMessageType::Error) {
      log::error(LOG_TARGET, "{}", describe(m, module));
    } else {
      log::warn(LOG_TARGET, "{}", describe(m, module));
    }
  }
  ORV_CHECK(!shader->has_errors(), "a shader built into the program does not compile");
  return std::move(shader->module);
}

namespace {

// A pipeline descriptor with everything it points at.
struct PipelineDescription {
  std::array<WGPUVertexAttribute, 4> attributes;
  WGPUVertexBufferLayout vertex_buffer;
  WGPUBlendState blend;
  WGPUColorTargetState target;
  WGPUFragmentState fragment;
  WGPURenderPipelineDescriptor descriptor;

  PipelineDescription(const PipelineLayout& layout, const ShaderModule& module, const PipelineRow& row,
                      WGPUTextureFormat surface_format) {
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
    target.format = row.surface_format ? surface_format : row.format;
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
  PipelineDescription(const PipelineDescription&) = delete;
  PipelineDescription& operator=(const PipelineDescription&) = delete;
};

}  // namespace

RenderPipeline create_render_pipeline(const Device& device, const PipelineLayout& layout, const ShaderModule& module,
                                      const PipelineRow& row, WGPUTextureFormat surface_format) {
  const PipelineDescription d(layout, module, row, surface_format);
  return RenderPipeline(procs().device_create_render_pipeline(device.get(), &d.descriptor));
}

struct PipelineBatch::Answer {
  bool answered = false;
  WGPUCreatePipelineAsyncStatus status{};
  RenderPipeline pipeline;  // released with the answer when nobody waits for it any more
  std::string message;
};

namespace {

void on_pipeline_created(WGPUCreatePipelineAsyncStatus status, WGPURenderPipeline pipeline, WGPUStringView message,
                         void* userdata1, void*) {
  auto answer = take_in_callback<PipelineBatch::Answer>(userdata1);
  answer->answered = true;
  answer->status = status;
  answer->pipeline = RenderPipeline(pipeline);
  answer->message = message_text(message);
}

}  // namespace

void PipelineBatch::start(const Device& device, const PipelineLayout& layout, const ShaderModule& module,
                          const PipelineRow& row, WGPUTextureFormat surface_format, RenderPipeline& out) {
  const PipelineDescription d(layout, module, row, surface_format);
  auto answer = std::make_shared<Answer>();
  const WGPUFuture future = procs().device_create_render_pipeline_async(
      device.get(), &d.descriptor, wait_any_callback(on_pipeline_created, answer));
  pending_.push_back({future, std::move(answer), row.label, &out});
}

void PipelineBatch::finish(const Instance& instance) {
  std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  for (Pending& p : pending) {
    const Status waited = wait_for(instance, p.future, SETUP_TIMEOUT, fmt::format("the pipeline \"{}\"", p.label));
    ORV_CHECK(waited.ok(), waited.ok() ? "" : waited.error().c_str());
    if (p.answer->status != WGPUCreatePipelineAsyncStatus::Success) {
      log::error(LOG_TARGET, "The pipeline \"{}\" could not be created: {}", p.label, p.answer->message);
    }
    ORV_CHECK(p.answer->status == WGPUCreatePipelineAsyncStatus::Success,
              "a render pipeline built into the program cannot be created");
    *p.out = std::move(p.answer->pipeline);
  }
}

}  // namespace orvessa::render
