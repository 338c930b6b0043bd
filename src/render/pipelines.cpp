#include "render/pipelines.h"

#include <array>

#include "base/log.h"
#include "render/gpu/shader.h"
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

RenderPipeline create_render_pipeline(const Device& device, const PipelineLayout& layout, const ShaderModule& module,
                                      const PipelineRow& row, WGPUTextureFormat surface_format) {
  std::array<WGPUVertexAttribute, 4> attributes;
  for (uint32_t i = 0; i < attributes.size(); ++i) {
    attributes[i].format = WGPUVertexFormat::Float32x4;
    attributes[i].offset = 16 * i;
    attributes[i].shaderLocation = i;
  }
  WGPUVertexBufferLayout vertex_buffer;
  vertex_buffer.stepMode = row.step_mode;
  vertex_buffer.arrayStride = row.vertex_stride;
  vertex_buffer.attributeCount = row.attribute_count;
  vertex_buffer.attributes = attributes.data();

  const WGPUBlendState blend = blend_state(row.blend);
  WGPUColorTargetState target;
  target.format = row.surface_format ? surface_format : row.format;
  target.blend = row.blend == Blend::None ? nullptr : &blend;
  target.writeMask = WGPUColorWriteMask_All;

  WGPUFragmentState fragment;
  fragment.module = module.get();
  fragment.entryPoint = to_wgpu(row.fragment_entry);
  fragment.targetCount = 1;
  fragment.targets = &target;

  WGPURenderPipelineDescriptor descriptor;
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
  return RenderPipeline(procs().device_create_render_pipeline(device.get(), &descriptor));
}

}  // namespace orvessa::render
