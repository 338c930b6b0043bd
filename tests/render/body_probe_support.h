#pragma once
// Probing the body shader's functions on the GPU: a `Body` record written as
// WGSL statements, and a probe that runs statements in the body module.
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "render/gpu/objects.h"
#include "render/gpu/readback.h"
#include "render/gpu/shader.h"
#include "render/gpu_records.h"
#include "render/pipelines.h"
#include "render/renderer.h"
#include "render/sky_test_support.h"

namespace orvessa::test {

using F4 = std::array<float, 4>;

// WGSL statements declaring `var {name}: Body` with every field of `b`.
inline std::string wgsl_body(const render::Body& b, const std::string& name) {
  const std::pair<const char*, const render::Vec4f*> fields[] = {
      {"center", &b.center}, {"info", &b.info},         {"rot0", &b.rot0},   {"rot1", &b.rot1},
      {"rot2", &b.rot2},     {"cam", &b.cam},           {"light", &b.light}, {"light_col", &b.light_col},
      {"col0", &b.col0},     {"col1", &b.col1},         {"col2", &b.col2},   {"atmo0", &b.atmo0},
      {"atmo1", &b.atmo1},   {"atmo2", &b.atmo2},       {"ring", &b.ring},   {"ring_col", &b.ring_col},
      {"extra", &b.extra},   {"cloud_col", &b.cloud_col}, {"occ0", &b.occ0}, {"occ1", &b.occ1}};
  std::string text = fmt::format("  var {}: Body;\n", name);
  for (const auto& [field, v] : fields) {
    text += fmt::format("  {}.{} = vec4<f32>({:.9g}, {:.9g}, {:.9g}, {:.9g});\n", name, field, (*v)[0], (*v)[1],
                        (*v)[2], (*v)[3]);
  }
  return text;
}

// A WGSL vec3<f32> literal.
inline std::string wgsl_vec3(double x, double y, double z) {
  return fmt::format("vec3<f32>({:.9g}, {:.9g}, {:.9g})", static_cast<float>(x), static_cast<float>(y),
                     static_cast<float>(z));
}

// Runs `statements` (ending in a return of a vec4<f32>, with the input as x)
// in the body module, with `globals` as the scene uniform; `helpers` is WGSL
// placed before the probe function.
inline Result<std::vector<F4>> probe_body_fn(const render::Renderer& r, const std::string& statements,
                                             std::span<const F4> inputs, const render::Globals& globals = {},
                                             const std::string& helpers = {}) {
  const std::string wgsl = render::module_source("body") + "\n" + helpers + "\nfn probe_f(x: vec4<f32>) -> vec4<f32> {\n" +
                           statements + "\n}\n";
  return run_float_probe(r, wgsl, inputs,
                         std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&globals), sizeof globals));
}

// The same for functions that sample the body's maps or the sky: the
// statements run in the body module under the renderer's own body layout with
// `group` bound (the default "body bg", without maps, when null) and its
// uniform. The inputs are compiled in; each answer travels as the bytes of
// one pixel per float.
inline Result<std::vector<F4>> probe_body_bound(render::Renderer& r, const std::string& statements,
                                                std::span<const F4> inputs, render::gpu::WGPUBindGroup group = nullptr) {
  using namespace render::gpu;
  const Procs& p = procs();
  const size_t count = inputs.size();
  if (!group && !r.default_body_bind_group) render::create_body_bind_group(r);
  std::string table;
  for (const F4& x : inputs) {
    table += fmt::format("{}vec4<f32>({:.9g}, {:.9g}, {:.9g}, {:.9g})", table.empty() ? "" : ", ", x[0], x[1], x[2], x[3]);
  }
  const std::string source =
      render::module_source("body") +
      fmt::format("\nvar<private> probe_in: array<vec4<f32>, {0}> = array<vec4<f32>, {0}>({1});\n", count, table) +
      "fn probe_f(x: vec4<f32>) -> vec4<f32> {\n" + statements +
      "\n}\n"
      "@vertex fn bound_vs(@builtin(vertex_index) vi: u32) -> @builtin(position) vec4<f32> {\n"
      "  return vec4<f32>(f32((vi << 1u) & 2u) * 2.0 - 1.0, f32(vi & 2u) * 2.0 - 1.0, 0.0, 1.0);\n}\n"
      "@fragment fn bound_fs(@builtin(position) pos: vec4<f32>) -> @location(0) vec4<f32> {\n"
      "  let k = u32(pos.x);\n"
      "  let v = probe_f(probe_in[k / 4u]);\n"
      "  return unpack4x8unorm(bitcast<u32>(v[k % 4u]));\n}\n";
  Result<Shader> shader = create_shader_module(r.instance, r.device, "body probe", source);
  if (!shader.ok()) return std::move(shader).take_error();
  if (shader->has_errors()) {
    std::string text = "The probe does not compile:";
    for (const ShaderMessage& m : shader->messages) text += "\n" + describe(m, "body probe");
    return fail(text);
  }
  const RenderPipeline pipeline =
      create_test_pipeline(r, r.pipeline_layouts.body, shader->module, "bound", WGPUTextureFormat::RGBA8Unorm);
  WGPUTextureDescriptor td;
  td.label = to_wgpu("body probe");
  td.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
  td.size = {static_cast<uint32_t>(4 * count), 1, 1};
  td.format = WGPUTextureFormat::RGBA8Unorm;
  const Texture texture(p.device_create_texture(r.device.get(), &td));
  const TextureView view = create_view(texture);
  const CommandEncoder encoder(p.device_create_command_encoder(r.device.get(), nullptr));
  const WGPUColor clear{0, 0, 0, 0};
  {
    const RenderPassEncoder pass = begin_pass(encoder, "body probe", view.get(), &clear);
    p.render_pass_encoder_set_pipeline(pass.get(), pipeline.get());
    p.render_pass_encoder_set_bind_group(pass.get(), 0, group ? group : r.default_body_bind_group.get(), 0, nullptr);
    p.render_pass_encoder_draw(pass.get(), 3, 1, 0, 0);
    p.render_pass_encoder_end(pass.get());
  }
  const CommandBuffer commands(p.command_encoder_finish(encoder.get(), nullptr));
  const WGPUCommandBuffer raw = commands.get();
  p.queue_submit(r.queue.get(), 1, &raw);
  Result<render::gpu::Image> image = read_texture(r.instance, r.device, r.queue, texture.get());
  if (!image.ok()) return std::move(image).take_error();
  std::vector<F4> out(count);
  for (size_t i = 0; i < 4 * count; ++i) {
    const uint8_t* t = image->texel(static_cast<uint32_t>(i), 0);
    out[i / 4][i % 4] = std::bit_cast<float>(uint32_t{t[0]} | uint32_t{t[1]} << 8 | uint32_t{t[2]} << 16 | uint32_t{t[3]} << 24);
  }
  return out;
}

}  // namespace orvessa::test
