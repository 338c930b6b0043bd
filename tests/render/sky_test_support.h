#pragma once
// Helpers of the sky tests on the GPU: a shader probe, fixtures sharing one
// offscreen renderer (one of them over a black sky), and frames drawn and
// read back without advancing the galaxy cube refresh.
//
// The probe runs WGSL functions on the GPU for a list of inputs and reads the results
// back, so that tests can hold shader functions against their CPU twins.
//
// The caller's WGSL (usually a program module's source: the prelude and the
// module's own text) must define
//   fn probe(i: u32, x: vec4<u32>) -> vec4<u32>
// which gets the index and the four words of input i and returns four words
// (floats travel as their bits: bitcast<f32>(x.y), bitcast<u32>(value)).
// Each input is one fragment of a small offscreen draw; the fragment stores
// its answer in a storage buffer. A uniform of up to 256 bytes is bound at
// group 0 binding 0 for functions that read the module's uniform (g, face),
// and a texture may be bound at binding 7 for the caller's WGSL to declare
// (`@group(0) @binding(7) var probe_tex: texture_2d<f32>;`) and load from.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/result.h"
#include "render/gpu/objects.h"
#include "render/gpu/readback.h"
#include "render/gpu/shader.h"
#include "render/gpu_test_support.h"
#include "render/renderer.h"
#include "render/scene_camera.h"
#include "render/sky_setup.h"

namespace orvessa::test {

using Words = std::array<uint32_t, 4>;

inline Words float_words(float a, float b = 0.0f, float c = 0.0f, float d = 0.0f) {
  return {std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b), std::bit_cast<uint32_t>(c),
          std::bit_cast<uint32_t>(d)};
}
inline float word_float(uint32_t w) { return std::bit_cast<float>(w); }

inline constexpr uint32_t PROBE_WIDTH = 64;
inline constexpr size_t PROBE_UNIFORM_BYTES = 256;

inline constexpr const char* PROBE_HARNESS = R"(
@group(0) @binding(8) var<storage, read> probe_in: array<vec4<u32>>;
@group(0) @binding(9) var<storage, read_write> probe_out: array<vec4<u32>>;

@vertex
fn probe_vs(@builtin(vertex_index) vi: u32) -> @builtin(position) vec4<f32> {
  return vec4<f32>(f32((vi << 1u) & 2u) * 2.0 - 1.0, f32(vi & 2u) * 2.0 - 1.0, 0.0, 1.0);
}

@fragment
fn probe_fs(@builtin(position) pos: vec4<f32>) -> @location(0) vec4<f32> {
  let i = u32(pos.y) * PROBE_WIDTH_VALUEu + u32(pos.x);
  if (i < arrayLength(&probe_in)) {
    probe_out[i] = probe(i, probe_in[i]);
  }
  return vec4<f32>(0.0);
}
)";

// A pipeline of a test shader: entry points `{label}_vs` and `{label}_fs`,
// triangles without culling, one colour target of `format` without blending.
inline render::gpu::RenderPipeline create_test_pipeline(const render::Renderer& r,
                                                        const render::gpu::PipelineLayout& layout,
                                                        const render::gpu::ShaderModule& module,
                                                        const std::string& label,
                                                        render::gpu::WGPUTextureFormat format) {
  using namespace render::gpu;
  const std::string vs = label + "_vs", fs = label + "_fs";
  WGPUColorTargetState target;
  target.format = format;
  target.writeMask = WGPUColorWriteMask_All;
  WGPUFragmentState fragment;
  fragment.module = module.get();
  fragment.entryPoint = to_wgpu(fs);
  fragment.targetCount = 1;
  fragment.targets = &target;
  WGPURenderPipelineDescriptor descriptor;
  descriptor.label = to_wgpu(label);
  descriptor.layout = layout.get();
  descriptor.vertex.module = module.get();
  descriptor.vertex.entryPoint = to_wgpu(vs);
  descriptor.primitive.topology = WGPUPrimitiveTopology::TriangleList;
  descriptor.primitive.frontFace = WGPUFrontFace::CCW;
  descriptor.primitive.cullMode = WGPUCullMode::None;
  descriptor.fragment = &fragment;
  return RenderPipeline(procs().device_create_render_pipeline(r.device.get(), &descriptor));
}

// Compiles `wgsl` with the harness, runs probe() on every input and returns
// its answers in input order. `uniform` (at most 256 bytes) is the contents of
// binding 0; `bound_texture`, when given, is bound at binding 7. Fails with the
// compiler's messages when the WGSL does not compile.
inline Result<std::vector<Words>> run_probe(const render::Renderer& r, const std::string& wgsl,
                                            std::span<const Words> inputs, std::span<const uint8_t> uniform = {},
                                            const render::gpu::TextureView* bound_texture = nullptr) {
  using namespace render::gpu;
  const Procs& p = procs();
  std::string harness = PROBE_HARNESS;
  harness.replace(harness.find("PROBE_WIDTH_VALUE"), 17, std::to_string(PROBE_WIDTH));
  const std::string source = wgsl + harness;
  Result<Shader> shader = create_shader_module(r.instance, r.device, "probe", source);
  if (!shader.ok()) return std::move(shader).take_error();
  if (shader->has_errors()) {
    std::string text = "The probe does not compile:";
    for (const ShaderMessage& m : shader->messages) text += "\n" + describe(m, "probe");
    return fail(text);
  }

  const size_t count = inputs.size();
  const uint64_t bytes = count * sizeof(Words);
  const Buffer input = create_buffer_with_records(r.device, "probe in", WGPUBufferUsage_Storage, inputs);
  const Buffer output = create_buffer(r.device, "probe out", bytes, WGPUBufferUsage_Storage | WGPUBufferUsage_CopySrc);
  const Buffer readback =
      create_buffer(r.device, "probe readback", bytes, WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
  std::array<uint8_t, PROBE_UNIFORM_BYTES> uniform_bytes{};
  std::memcpy(uniform_bytes.data(), uniform.data(), std::min(uniform.size(), uniform_bytes.size()));
  const Buffer uniform_buffer = create_buffer_with_records(r.device, "probe uniform", WGPUBufferUsage_Uniform,
                                                           std::span<const uint8_t>(uniform_bytes));

  constexpr WGPUShaderStage F = WGPUShaderStage_Fragment;
  const BindGroupLayout layout =
      bound_texture ? create_bind_group_layout(r.device, "probe bgl",
                                         {{0, BindingKind::Uniform, F}, {7, BindingKind::Texture2D, F},
                                          {8, BindingKind::ReadOnlyStorage, F}, {9, BindingKind::Storage, F}})
              : create_bind_group_layout(r.device, "probe bgl",
                                         {{0, BindingKind::Uniform, F}, {8, BindingKind::ReadOnlyStorage, F},
                                          {9, BindingKind::Storage, F}});
  const PipelineLayout pipeline_layout = create_pipeline_layout(r.device, "probe layout", layout);
  const BindGroup group =
      bound_texture ? create_bind_group(r.device, "probe bg", layout,
                                  {bind_buffer(0, uniform_buffer), bind_view(7, *bound_texture), bind_buffer(8, input),
                                   bind_buffer(9, output)})
              : create_bind_group(r.device, "probe bg", layout,
                                  {bind_buffer(0, uniform_buffer), bind_buffer(8, input), bind_buffer(9, output)});

  const RenderPipeline pipeline = create_test_pipeline(r, pipeline_layout, shader->module, "probe",
                                                      WGPUTextureFormat::RGBA8Unorm);

  WGPUTextureDescriptor td;
  td.label = to_wgpu("probe target");
  td.usage = WGPUTextureUsage_RenderAttachment;
  td.size = {PROBE_WIDTH, static_cast<uint32_t>((count + PROBE_WIDTH - 1) / PROBE_WIDTH), 1};
  td.format = WGPUTextureFormat::RGBA8Unorm;
  const Texture texture(p.device_create_texture(r.device.get(), &td));
  const TextureView view = create_view(texture);

  const CommandEncoder encoder(p.device_create_command_encoder(r.device.get(), nullptr));
  const WGPUColor clear{0, 0, 0, 1};
  {
    const RenderPassEncoder pass = begin_pass(encoder, "probe", view.get(), &clear);
    p.render_pass_encoder_set_pipeline(pass.get(), pipeline.get());
    p.render_pass_encoder_set_bind_group(pass.get(), 0, group.get(), 0, nullptr);
    p.render_pass_encoder_draw(pass.get(), 3, 1, 0, 0);
    p.render_pass_encoder_end(pass.get());
  }
  p.command_encoder_copy_buffer_to_buffer(encoder.get(), output.get(), 0, readback.get(), 0, bytes);
  const CommandBuffer commands(p.command_encoder_finish(encoder.get(), nullptr));
  const WGPUCommandBuffer raw = commands.get();
  p.queue_submit(r.queue.get(), 1, &raw);

  std::vector<Words> answers(count);
  Status read = read_mapped_buffer(r.instance, readback, bytes,
                                   [&](const uint8_t* data) { std::memcpy(answers.data(), data, bytes); });
  if (!read.ok()) return std::move(read).take_error();
  return answers;
}

// The same with floats in and out: the WGSL defines
//   fn probe_f(x: vec4<f32>) -> vec4<f32>
// instead of probe().
inline Result<std::vector<std::array<float, 4>>> run_float_probe(const render::Renderer& r, const std::string& wgsl,
                                                                 std::span<const std::array<float, 4>> inputs,
                                                                 std::span<const uint8_t> uniform = {}) {
  std::vector<Words> words;
  for (const auto& in : inputs) words.push_back(float_words(in[0], in[1], in[2], in[3]));
  const std::string wrapped = wgsl +
                              "\nfn probe(i: u32, x: vec4<u32>) -> vec4<u32> {\n"
                              "  return bitcast<vec4<u32>>(probe_f(bitcast<vec4<f32>>(x)));\n}\n";
  Result<std::vector<Words>> answers = run_probe(r, wrapped, words, uniform);
  if (!answers.ok()) return std::move(answers).take_error();
  std::vector<std::array<float, 4>> out;
  for (const Words& w : *answers) out.push_back({word_float(w[0]), word_float(w[1]), word_float(w[2]), word_float(w[3])});
  return out;
}

// A fixture whose tests share one offscreen renderer (making one compiles
// every module); it is made by the first test that needs it and dropped at
// the end of the suite. Without a GPU each test skips (fails in CI).
class SharedRenderer : public ::testing::Test {
 public:
  static constexpr uint32_t WIDTH = 64;
  static constexpr uint32_t HEIGHT = 48;

 protected:
  void SetUp() override {
    if (shared()) return;
    ORV_NEED(load_gpu_library(), "The GPU library");
    Result<render::Renderer> made =
        render::Renderer::create_offscreen({WIDTH, HEIGHT, render::gpu::WGPUTextureFormat::RGBA8UnormSrgb});
    ORV_NEED(made, "A GPU renderer");
    shared().emplace(std::move(*made));
  }
  static void TearDownTestSuite() { shared().reset(); }

  static render::Renderer& renderer() { return *shared(); }

 private:
  static std::optional<render::Renderer>& shared() {
    static std::optional<render::Renderer> r;
    return r;
  }
};

// A shared renderer whose frames draw over a black galaxy cube, with the
// sky and the body pass bound to it.
class BlackSkyRenderer : public SharedRenderer {
 protected:
  void SetUp() override {
    SharedRenderer::SetUp();
    if (IsSkipped()) return;
    render::Renderer& r = renderer();
    r.faces_done = render::CUBE_FACES;
    render::replace_galaxy_cube(r, 64);
    render::create_sky_bind_group(r);
    render::create_body_bind_group(r);
  }
};

// Luminosity that puts a star `distance` light-years away at magnitude `mag`.
inline float luminosity_for(float mag, float distance) {
  return 0.064f * std::pow(10.0f, -mag / 2.5f) * distance * distance;
}

// Gives `frame` the renderer's applied settings, so that drawing it changes none.
inline void take_applied_settings(const render::Renderer& r, render::RenderFrame& frame) {
  const render::GraphicsSettings& s = r.applied_settings;
  frame.render_scale = s.render_scale;
  frame.cube_res = s.cube_res;
  frame.galaxy_steps = s.galaxy_steps;
  frame.vsync = s.vsync;
  frame.distant_galaxies = s.distant_galaxies;
}

// Draws `frame` and reads the image back, leaving the galaxy cube and its
// refresh as they were: the frame takes the renderer's applied settings, no
// band is drawn and no row of a sky worker taken; the cube is only sampled.
inline render::Screenshot still_frame(render::Renderer& r, render::RenderFrame frame) {
  take_applied_settings(r, frame);
  frame.deep_sky_shown = r.deep_sky_shown;
  frame.sky_restart = false;
  frame.sky_moved = false;
  const uint32_t faces = r.faces_done, rows = r.face_rows_done;
  r.faces_done = render::CUBE_FACES;
  // A sky worker's rows wait for the next frame of the refresh.
  std::unique_ptr<render::SkyWorker> worker = std::move(r.sky_worker);
  frame.screenshot = true;
  std::optional<render::Screenshot> shot = r.render_frame(frame);
  r.sky_worker = std::move(worker);
  r.faces_done = faces;
  r.face_rows_done = rows;
  EXPECT_TRUE(shot.has_value()) << "the frame was not drawn";
  return shot ? std::move(*shot) : render::Screenshot{};
}

// An offscreen renderer's image of its last frame, read back.
inline render::gpu::Image output_image(const render::Renderer& r) {
  Result<render::gpu::Image> image =
      render::gpu::read_texture(r.instance, r.device, r.queue, r.output.offscreen_texture().get());
  EXPECT_TRUE(image.ok()) << (image.ok() ? "" : image.error());
  return image.ok() ? std::move(*image) : render::gpu::Image{};
}

inline std::array<uint8_t, 3> rgb_at(const render::Screenshot& s, uint32_t x, uint32_t y) {
  const uint8_t* p = s.rgb.data() + (size_t{y} * s.width + x) * 3;
  return {p[0], p[1], p[2]};
}

// The brightest channel of the brightest pixel in a rectangle (inclusive).
inline uint8_t brightest(const render::Screenshot& s, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  uint8_t most = 0;
  for (uint32_t y = y0; y <= y1 && y < s.height; ++y)
    for (uint32_t x = x0; x <= x1 && x < s.width; ++x)
      for (uint8_t c : rgb_at(s, x, y)) most = std::max(most, c);
  return most;
}

// Looks along the centre of cube face `face` of the shown cube through the
// sky pass (Reinhard, 32 x 32 on a 0.5 rad field), without advancing the
// refresh: the brightest channel there.
inline uint8_t face_seen(render::Renderer& r, uint32_t face) {
  const render::FaceBasis& b = render::FACE_BASES[face];
  render::RenderFrame look;
  look.globals = camera_globals({b.fwd[0], b.fwd[1], b.fwd[2]}, {b.up[0], b.up[1], b.up[2]}, 0.5f, 32, 32);
  look.tonemapper = 2;
  const render::Screenshot shot = still_frame(r, look);
  return brightest(shot, 0, 0, shot.width - 1, shot.height - 1);
}

}  // namespace orvessa::test
