// The GPU layer against the real library on the software Vulkan driver: an
// explicit Vulkan adapter, a device with its error reporting, WGSL
// compilation, an offscreen frame read back, and frames presented into a
// hidden X11 window.
//
// Without an adapter (no driver on a developer's machine) the tests skip;
// with CI=true that is a failure. Timings are printed for the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "platform/paths.h"
#include "render/gpu/adapter.h"
#include "render/gpu/device.h"
#include "render/gpu/instance.h"
#include "render/gpu/readback.h"
#include "render/gpu/shader.h"
#include "render/gpu/surface.h"
#include "render/gpu_test_support.h"
#include "support/test_support.h"

// Last: it brings Xlib's macros.
#include "support/x11_last.h"

namespace orvessa::render::gpu {
namespace {

using Clock = std::chrono::steady_clock;

// Fractional milliseconds since `start`. The clock is steady, so a change of the system time
// cannot distort a timing.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Members are destroyed in reverse order: queue, device, adapter, then instance. Keep each one
// declared after the object it was obtained from.
struct Gpu {
  Instance instance;
  Adapter adapter;
  Device device;
  Queue queue;
};

// The test executable has no copy of the library beside it: it names the one
// the build copies beside the program.
Result<Instance> open_instance() {
  // Loading comes before the instance is created, and a load failure is handed on as this
  // function's own error, so callers have a single Result to check.
  if (Status loaded = test::load_gpu_library(); !loaded.ok()) return std::move(loaded).take_error();
  return create_instance();
}

// Without arguments this makes its own instance and asks for an adapter with no surface in mind. A
// caller that has a surface passes the instance the surface was created from as well, and gives up
// ownership of it. The first step that fails ends the chain and its error is returned.
Result<Gpu> open_gpu(WGPUSurface compatible_surface = nullptr, Instance instance = {}) {
  if (!instance) {
    Result<Instance> created = open_instance();
    if (!created.ok()) return std::move(created).take_error();
    instance = std::move(*created);
  }
  Clock::time_point start = Clock::now();
  Result<Adapter> adapter = request_adapter(instance, {.compatible_surface = compatible_surface});
  if (!adapter.ok()) return std::move(adapter).take_error();
  std::printf("[ timing ] adapter %.1f ms\n", ms_since(start));
  // The clock is restarted so that the device's time does not include the adapter's.
  start = Clock::now();
  DeviceRequest request;
  request.label = "smoke device";
  Result<Device> device = request_device(instance, *adapter, request);
  if (!device.ok()) return std::move(device).take_error();
  std::printf("[ timing ] device %.1f ms\n", ms_since(start));
  Queue queue(procs().device_get_queue(device->get()));
  return Gpu{std::move(instance), std::move(*adapter), std::move(*device), std::move(queue)};
}

// Log records under orvessa::render, caught instead of written.
std::mutex g_records_mutex;            // guards g_records; the test thread and library threads
// Nothing empties this list. Only one test installs `capture`, which is why that test can expect
// an exact number of records.
std::vector<std::string> g_records;

// The views are copied into strings because the text behind them need not outlive the call. Target
// and message are joined by one space, the form the log checks below compare against.
void capture(log::Level, std::string_view target, std::string_view message) {
  std::lock_guard lock(g_records_mutex);
  g_records.push_back(std::string(target) + " " + std::string(message));
}

// ---- The frame used offscreen and in the window ------------------------------
// One triangle covers the target; rows above `split.row` take the instance's
// first colour, the rest its second. The colours come in through a vertex
// buffer stepped per instance and the row through a uniform buffer, so the
// frame passes through every kind of struct a real pass uses.

constexpr const char* FRAME_WGSL = R"(struct Split { row: f32, pad0: f32, pad1: f32, pad2: f32 };
@group(0) @binding(0) var<uniform> split: Split;

struct VOut {
  @builtin(position) pos: vec4<f32>,
  @location(0) @interpolate(flat) top: vec4<f32>,
  @location(1) @interpolate(flat) bottom: vec4<f32>,
};

@vertex fn vs_main(@builtin(vertex_index) i: u32, @location(0) top: vec4<f32>,
                   @location(1) bottom: vec4<f32>) -> VOut {
  let xy = vec2<f32>(f32((i << 1u) & 2u), f32(i & 2u)) * 2.0 - 1.0;
  var out: VOut;
  out.pos = vec4<f32>(xy, 0.0, 1.0);
  out.top = top;
  out.bottom = bottom;
  return out;
}

@fragment fn fs_main(v: VOut) -> @location(0) vec4<f32> {
  if (v.pos.y < split.row) { return v.top; }
  return v.bottom;
}
)";

// Alpha below 1 in both: a three-component vertex format would read back 1.
constexpr std::array<float, 8> FRAME_COLOURS = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.8f, 0.0f, 0.4f};

// Owns every object the draw needs. draw_frame only borrows raw handles from it, so it has to stay
// alive until the frame has been submitted.
struct FramePipeline {
  ShaderModule module;
  BindGroupLayout bind_group_layout;
  PipelineLayout layout;
  RenderPipeline pipeline;
  Buffer uniforms;
  Buffer colours;
  BindGroup bind_group;
};

// `format` must be that of the view drawn into later, and `split_row` is in pixels from the top,
// as the fragment position is. If the shader cannot be created, the running test is marked as
// failed and a struct of empty handles comes back. ADD_FAILURE is used because the fatal gtest
// macros return without a value, which a function with a result cannot do.
FramePipeline make_frame_pipeline(const Gpu& gpu, WGPUTextureFormat format, float split_row) {
  const Procs& p = procs();
  FramePipeline f;
  Result<Shader> shader = create_shader_module(gpu.instance, gpu.device, "frame", FRAME_WGSL);
  if (!shader.ok()) {
    ADD_FAILURE() << shader.error();
    return f;
  }
  // Each message counts as a failure, warnings included. Compile errors arrive here too, since a
  // module with errors still comes back as an ok Result.
  for (const ShaderMessage& m : shader->messages) ADD_FAILURE() << describe(m, "frame");
  f.module = std::move(shader->module);

  WGPUBindGroupLayoutEntry entry;
  entry.binding = 0;
  // Only fs_main reads `split`; the vertex stage gets its data from the vertex buffer.
  entry.visibility = WGPUShaderStage_Fragment;
  entry.buffer.type = WGPUBufferBindingType::Uniform;
  WGPUBindGroupLayoutDescriptor bgl;
  bgl.label = to_wgpu("frame bgl");
  bgl.entryCount = 1;
  bgl.entries = &entry;
  f.bind_group_layout = BindGroupLayout(p.device_create_bind_group_layout(gpu.device.get(), &bgl));

  const WGPUBindGroupLayout layouts[] = {f.bind_group_layout.get()};
  WGPUPipelineLayoutDescriptor pld;
  pld.label = to_wgpu("frame layout");
  pld.bindGroupLayoutCount = 1;
  pld.bindGroupLayouts = layouts;
  f.layout = PipelineLayout(p.device_create_pipeline_layout(gpu.device.get(), &pld));

  // One instance's record is two vec4 colours of 16 bytes each: `top` at offset 0 and `bottom` at
  // 16, for a stride of 32, exactly the eight floats of FRAME_COLOURS. The shader locations must
  // match the @location numbers of vs_main's parameters.
  WGPUVertexAttribute attributes[2];
  attributes[0].format = WGPUVertexFormat::Float32x4;
  attributes[0].offset = 0;
  attributes[0].shaderLocation = 0;
  attributes[1].format = WGPUVertexFormat::Float32x4;
  attributes[1].offset = 16;
  attributes[1].shaderLocation = 1;
  WGPUVertexBufferLayout vertex_buffer;
  // Stepping per instance gives all three vertices the same pair of colours, so 32 bytes are
  // enough. Stepping per vertex would need 96.
  vertex_buffer.stepMode = WGPUVertexStepMode::Instance;
  vertex_buffer.arrayStride = 32;
  vertex_buffer.attributeCount = 2;
  vertex_buffer.attributes = attributes;
  WGPUColorTargetState target;
  target.format = format;
  WGPUFragmentState fragment;
  fragment.module = f.module.get();
  fragment.entryPoint = to_wgpu("fs_main");
  fragment.targetCount = 1;
  fragment.targets = &target;
  WGPURenderPipelineDescriptor rpd;
  rpd.label = to_wgpu("frame");
  rpd.layout = f.layout.get();
  rpd.vertex.module = f.module.get();
  rpd.vertex.entryPoint = to_wgpu("vs_main");
  rpd.vertex.bufferCount = 1;
  rpd.vertex.buffers = &vertex_buffer;
  rpd.fragment = &fragment;
  f.pipeline = RenderPipeline(p.device_create_render_pipeline(gpu.device.get(), &rpd));

  WGPUBufferDescriptor ubd;
  ubd.label = to_wgpu("split");
  // CopyDst is what permits the queue write below; Uniform alone would make it a validation error.
  ubd.usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst;
  // The size of the shader's Split struct: four f32 of 4 bytes, of which only the first carries a
  // value.
  ubd.size = 16;
  f.uniforms = Buffer(p.device_create_buffer(gpu.device.get(), &ubd));
  const float split[4] = {split_row, 0, 0, 0};
  // Queue writes take effect before any command buffer submitted afterwards, so the draw sees this
  // value without further synchronisation.
  p.queue_write_buffer(gpu.queue.get(), f.uniforms.get(), 0, split, sizeof split);

  WGPUBufferDescriptor vbd;
  vbd.label = to_wgpu("colours");
  vbd.usage = WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst;
  vbd.size = sizeof FRAME_COLOURS;
  f.colours = Buffer(p.device_create_buffer(gpu.device.get(), &vbd));
  p.queue_write_buffer(gpu.queue.get(), f.colours.get(), 0, FRAME_COLOURS.data(), sizeof FRAME_COLOURS);

  WGPUBindGroupEntry bind;
  bind.binding = 0;
  bind.buffer = f.uniforms.get();
  bind.size = 16;
  WGPUBindGroupDescriptor bgd;
  bgd.label = to_wgpu("frame bg");
  bgd.layout = f.bind_group_layout.get();
  bgd.entryCount = 1;
  bgd.entries = &bind;
  f.bind_group = BindGroup(p.device_create_bind_group(gpu.device.get(), &bgd));
  return f;
}

// Clears `view` to black, draws the frame into it and submits.
void draw_frame(const Gpu& gpu, const FramePipeline& f, WGPUTextureView view) {
  const Procs& p = procs();
  CommandEncoder encoder(p.device_create_command_encoder(gpu.device.get(), nullptr));
  WGPURenderPassColorAttachment colour;
  colour.view = view;
  colour.loadOp = WGPULoadOp::Clear;
  colour.storeOp = WGPUStoreOp::Store;
  // Differs from both frame colours, so a pixel the triangle failed to cover would show up in the
  // read-back.
  colour.clearValue = WGPUColor{0, 0, 0, 1};
  WGPURenderPassDescriptor pass_descriptor;
  pass_descriptor.colorAttachmentCount = 1;
  pass_descriptor.colorAttachments = &colour;
  RenderPassEncoder pass(p.command_encoder_begin_render_pass(encoder.get(), &pass_descriptor));
  p.render_pass_encoder_set_pipeline(pass.get(), f.pipeline.get());
  p.render_pass_encoder_set_bind_group(pass.get(), 0, f.bind_group.get(), 0, nullptr);
  p.render_pass_encoder_set_vertex_buffer(pass.get(), 0, f.colours.get(), 0, WGPU_WHOLE_SIZE);
  // Three vertices, one instance. vs_main turns the indices 0, 1 and 2 into (-1, -1), (3, -1) and
  // (-1, 3), a triangle that contains the whole clip square from -1 to 1, so no vertex positions
  // are needed in a buffer.
  p.render_pass_encoder_draw(pass.get(), 3, 1, 0, 0);
  // The pass has to be ended before the encoder can be finished on the next line.
  p.render_pass_encoder_end(pass.get());
  CommandBuffer commands(p.command_encoder_finish(encoder.get(), nullptr));
  // The submit call takes a pointer to an array of raw handles, so the handle needs a variable
  // with an address. `commands` still owns it.
  const WGPUCommandBuffer raw = commands.get();
  p.queue_submit(gpu.queue.get(), 1, &raw);
}

// Pops the innermost error scope, so the caller must have pushed one before the work it wants
// checked. The fatal assertion leaves only this helper; the calling test carries on.
void expect_no_gpu_error(const Gpu& gpu, const char* what) {
  Result<std::optional<GpuError>> error = pop_error_scope(gpu.instance, gpu.device);
  ASSERT_TRUE(error.ok()) << error.error();
  // The streamed text is evaluated only when the expectation fails, so the empty optional is not
  // dereferenced in the good case.
  EXPECT_FALSE(error->has_value()) << what << ": " << (*error)->message;
}

// ---- Tests -----------------------------------------------------------------

TEST(GpuSmoke, AdaptersAreExplicitVulkanAndNeverNull) {
  Result<Instance> instance = open_instance();
  ASSERT_TRUE(instance.ok()) << instance.error();

  const Clock::time_point start = Clock::now();
  // The back end is named here, unlike in open_gpu, so the check on `info->backend` below compares
  // against what was asked for.
  Result<Adapter> adapter = request_adapter(*instance, {.backend = WGPUBackendType::Vulkan});
  ORV_NEED(adapter, "A Vulkan adapter");
  std::printf("[ timing ] adapter %.1f ms\n", ms_since(start));
  Result<AdapterInfo> info = adapter_info(*adapter);
  ASSERT_TRUE(info.ok()) << info.error();
  EXPECT_EQ(info->backend, WGPUBackendType::Vulkan);
  EXPECT_FALSE(info->description.empty());
  std::printf("[ adapter ] %s (%s)\n", info->description.c_str(), std::string(backend_name(info->backend)).c_str());

  Result<WGPULimits> limits = adapter_limits(*adapter);
  ASSERT_TRUE(limits.ok()) << limits.error();
  // These are WebGPU's default limits: 8192 texels a side and 256 MiB, since 256u << 20 is
  // 268435456 bytes.
  EXPECT_GE(limits->maxTextureDimension2D, 8192u);
  EXPECT_GE(limits->maxBufferSize, 256u << 20);

  // Back ends this machine lacks fail with a sentence; the library's Null back
  // end, which it does offer when asked by name, is refused.
  struct Case {
    WGPUBackendType backend;
    const char* says;
  };
  // D3D12 belongs to Windows and Metal to Apple's systems, so neither exists where these X11 tests
  // run. Only part of each sentence is compared, which leaves the rest of the wording free.
  for (const Case& c : {Case{WGPUBackendType::D3D12, "No D3D12 adapter is available"},
                        Case{WGPUBackendType::Metal, "No Metal adapter is available"},
                        Case{WGPUBackendType::Null, "Null back end"}}) {
    Result<Adapter> other = request_adapter(*instance, {.backend = c.backend});
    ASSERT_FALSE(other.ok()) << backend_name(c.backend);
    EXPECT_NE(other.error().find(c.says), std::string::npos) << other.error();
  }
}

TEST(GpuSmoke, DeviceErrorsReachTheLogTheScopesAndTheLostHandler) {
  Result<Gpu> gpu = open_gpu();
  ORV_NEED(gpu, "A GPU device");
  const Procs& p = procs();
  // Held in an optional so that the capture can be ended in the middle of the test with reset(),
  // before the later errors are provoked.
  std::optional<test::ScopedLog> scoped_log(std::in_place, "orvessa=info", capture);

  // MapRead may only be combined with CopyDst: a validation error.
  WGPUBufferDescriptor invalid;
  invalid.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_Storage;
  invalid.size = 16;
  // No error scope is open at this point, so this error has nowhere to go but the device's own
  // error reporting, and from there to the log.
  Buffer logged(p.device_create_buffer(gpu->device.get(), &invalid));

  // The same invalid descriptor again, now inside a scope: the scope takes the error, and the log
  // must not see it.
  push_error_scope(gpu->device, WGPUErrorFilter::Validation);
  Buffer scoped(p.device_create_buffer(gpu->device.get(), &invalid));
  Result<std::optional<GpuError>> caught = pop_error_scope(gpu->instance, gpu->device);

  // A valid buffer in a fresh scope shows that an empty scope yields no error and that the
  // previous scope's error does not carry over.
  push_error_scope(gpu->device, WGPUErrorFilter::Validation);
  invalid.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst;
  Buffer valid(p.device_create_buffer(gpu->device.get(), &invalid));
  Result<std::optional<GpuError>> clean = pop_error_scope(gpu->instance, gpu->device);
  // Ends the capture before anything is checked, so the count below covers just the three buffers
  // above.
  scoped_log.reset();

  {
    std::lock_guard lock(g_records_mutex);
    // Fatal, because the next lines read element 0.
    ASSERT_EQ(g_records.size(), 1u) << "only the error outside a scope is logged";
    EXPECT_EQ(g_records[0].rfind("orvessa::render GPU validation error: ", 0), 0u) << g_records[0];
    EXPECT_NE(g_records[0].find("MapRead"), std::string::npos) << g_records[0];
  }
  ASSERT_TRUE(caught.ok()) << caught.error();
  // Fatal, because the error inside the optional is dereferenced below.
  ASSERT_TRUE(caught->has_value());
  EXPECT_EQ((*caught)->type, WGPUErrorType::Validation);
  EXPECT_NE((*caught)->message.find("MapRead"), std::string::npos) << (*caught)->message;
  ASSERT_TRUE(clean.ok()) << clean.error();
  EXPECT_FALSE(clean->has_value());

  // Ending a scope turns its caught error into a failure with its message.
  invalid.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_Storage;
  push_error_scope(gpu->device, WGPUErrorFilter::Validation);
  Buffer ended(p.device_create_buffer(gpu->device.get(), &invalid));
  const Status failed = end_error_scope(gpu->instance, gpu->device);
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().find("MapRead"), std::string::npos) << failed.error();
  push_error_scope(gpu->device, WGPUErrorFilter::Validation);
  // The counterpart: a scope that caught nothing ends as ok.
  EXPECT_TRUE(end_error_scope(gpu->instance, gpu->device).ok());

  // A device lost for a reason other than its release reaches the handler
  // (the default one ends the program); releasing a device does not.
  static WGPUDeviceLostReason lost_reason{};
  static std::string lost_message;
  DeviceRequest request;
  request.label = "doomed";
  // The lambda captures nothing and writes to the two statics. Those also outlive `doomed`, so a
  // late call could not write to a variable that is gone.
  request.on_lost = [](WGPUDeviceLostReason reason, std::string_view message) {
    lost_reason = reason;
    lost_message = std::string(message);
  };
  // A second device on the same adapter, so that losing it leaves `gpu->device` alone.
  Result<Device> doomed = request_device(gpu->instance, gpu->adapter, request);
  ASSERT_TRUE(doomed.ok()) << doomed.error();
  p.device_force_loss(doomed->get(), WGPUDeviceLostReason::Unknown, to_wgpu("lost on purpose"));
  // Events are processed before the checks, so that a callback still waiting for delivery has run
  // by then.
  p.instance_process_events(gpu->instance.get());
  EXPECT_EQ(lost_reason, WGPUDeviceLostReason::Unknown);
  EXPECT_NE(lost_message.find("lost on purpose"), std::string::npos) << lost_message;
}

TEST(GpuSmoke, WgslCompilesAndABrokenShaderReportsWhere) {
  Result<Gpu> gpu = open_gpu();
  ORV_NEED(gpu, "A GPU device");

  const Clock::time_point start = Clock::now();
  Result<Shader> good = create_shader_module(gpu->instance, gpu->device, "frame", FRAME_WGSL);
  std::printf("[ timing ] shader module %.1f ms\n", ms_since(start));
  ASSERT_TRUE(good.ok()) << good.error();
  EXPECT_TRUE(good->module);
  EXPECT_FALSE(good->has_errors());

  // `nowhere` is declared nowhere, so the only mistake sits at a known place, and the position
  // checks below can be worked out by hand.
  const std::string broken =
      "@fragment\n"
      "fn fs_main() -> @location(0) vec4<f32> {\n"
      "  let c: f32 = nowhere;\n"
      "  return vec4<f32>(c);\n"
      "}\n";
  Result<Shader> bad = create_shader_module(gpu->instance, gpu->device, "broken", broken);
  // Ok although the shader is broken: the Result tells whether a module and its messages were
  // obtained, and the messages tell whether the code compiled. Callers have to look at both.
  ASSERT_TRUE(bad.ok()) << bad.error();
  ASSERT_TRUE(bad->has_errors());
  const ShaderMessage& m = bad->messages.at(0);
  EXPECT_EQ(m.type, WGPUCompilationMessageType::Error);
  // Line and column count from 1: fifteen characters stand before `nowhere` on the third line, so
  // it begins in column 16. The offset counts from 0 over the whole source, here 10 + 41 + 15 =
  // 66, and the length is that of the name, 7.
  EXPECT_EQ(m.line, 3u);
  EXPECT_EQ(m.column, 16u);
  EXPECT_EQ(m.offset, broken.find("nowhere"));
  EXPECT_EQ(m.length, 7u);
  EXPECT_NE(m.text.find("nowhere"), std::string::npos) << m.text;
  EXPECT_EQ(describe(m, "broken").rfind("broken:3:16: error: ", 0), 0u) << describe(m, "broken");
}

TEST(GpuSmoke, OffscreenFrameReadsBackItsColoursTopRowFirst) {
  Result<Gpu> gpu = open_gpu();
  ORV_NEED(gpu, "A GPU device");
  const Procs& p = procs();

  // 70 texels make 280-byte rows, which the copy pads to 512.
  constexpr uint32_t width = 70, height = 30;
  WGPUTextureDescriptor td;
  td.label = to_wgpu("offscreen");
  // RenderAttachment is for the draw, CopySrc for the read-back, which copies out of the texture.
  td.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
  td.size = {width, height, 1};
  td.format = WGPUTextureFormat::RGBA8Unorm;

  // This scope stays open over the texture, the pipeline, the draw and the read-back.
  // expect_no_gpu_error pops it further down.
  push_error_scope(gpu->device, WGPUErrorFilter::Validation);
  Texture target(p.device_create_texture(gpu->device.get(), &td));
  TextureView view(p.texture_create_view(target.get(), nullptr));
  // Pixel centres lie at half rows, so with a split at 10.0 row 9 (at 9.5) is still `top` and row
  // 10 (at 10.5) is the first of `bottom`.
  FramePipeline frame = make_frame_pipeline(*gpu, td.format, 10.0f);
  const Clock::time_point start = Clock::now();
  draw_frame(*gpu, frame, view.get());

  // A copy of a handle holds its own reference: the texture outlives the original.
  Texture kept = target;
  target.reset();
  Result<Image> image = read_texture(gpu->instance, gpu->device, gpu->queue, kept.get());
  std::printf("[ timing ] offscreen frame with read-back %.1f ms\n", ms_since(start));
  // Checked before the image itself, so that a validation error is reported even when it made the
  // read-back fail, and the scope is popped in either case.
  expect_no_gpu_error(*gpu, "offscreen frame");
  ASSERT_TRUE(image.ok()) << image.error();
  ASSERT_EQ(image->width, width);
  ASSERT_EQ(image->height, height);

  struct Probe {
    uint32_t x, y;
    std::array<int, 4> rgba;
  };
  // FRAME_COLOURS times 255: 0.2, 0.4, 0.6, 0.8 become 51, 102, 153, 204, and 1.0, 0.8, 0.0, 0.4
  // become 255, 204, 0, 102.
  const std::array<int, 4> top = {51, 102, 153, 204}, bottom = {255, 204, 0, 102};
  // Rows 9 and 10 lie on either side of the split. The probes in the last column and the last row
  // would hit wrong texels if the row padding were not taken out or the image were upside down.
  for (const Probe& probe : {Probe{0, 0, top}, Probe{width - 1, 9, top}, Probe{0, 10, bottom},
                             Probe{width - 1, height - 1, bottom}, Probe{35, 20, bottom}}) {
    const uint8_t* t = image->texel(probe.x, probe.y);
    for (int c = 0; c < 4; ++c) {
      // One step of tolerance leaves room for rounding when the float colour is stored in 8 bits.
      EXPECT_NEAR(t[c], probe.rgba[c], 1) << "texel (" << probe.x << ", " << probe.y << ") channel " << c;
    }
  }
}

// A window that is never shown, closed with SDL when dropped.
struct HiddenWindow {
  // Stays null when SDL or the window could not be started; a constructor has no result to return,
  // so the test checks this instead.
  SDL_Window* window = nullptr;
  HiddenWindow(int width, int height) {
    // The hint must be set before SDL_Init, which picks the driver. The test needs an Xlib display
    // and window, which another driver such as Wayland would not provide.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    window = SDL_CreateWindow("smoke", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                              SDL_WINDOW_HIDDEN);
  }
  ~HiddenWindow() {
    // The window goes before SDL shuts down. SDL_Quit itself runs even after a failed start, which
    // SDL permits.
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

TEST(GpuSmoke, HiddenWindowPresentsFrames) {
  // An empty DISPLAY counts as unset, like a missing one.
  const char* display = platform::env("DISPLAY");
  if (!display || !*display) {
    // FAIL returns from the test, so the skip below is reached only outside CI.
    if (test::in_ci()) FAIL() << "DISPLAY is not set; the GPU tests run under Xvfb in CI";
    GTEST_SKIP() << "DISPLAY is not set: no X server for the window";
  }
  constexpr int width = 320, height = 180;
  HiddenWindow hidden(width, height);
  ASSERT_NE(hidden.window, nullptr) << SDL_GetError();
  SDL_SysWMinfo wm;
  // SDL requires the caller to fill in the version before SDL_GetWindowWMInfo, which uses it to
  // tell which layout of the struct it was given.
  SDL_VERSION(&wm.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(hidden.window, &wm)) << SDL_GetError();
  // `wm.info` is a union, and its x11 member may be read only when the subsystem is X11.
  ASSERT_EQ(wm.subsystem, SDL_SYSWM_X11);
  EXPECT_FALSE(SDL_GetWindowFlags(hidden.window) & SDL_WINDOW_SHOWN);

  {
    // The inner block ends the life of all GPU objects while the window and its X display, which
    // the surface was made from, still exist.
    Result<Instance> instance = open_instance();
    ASSERT_TRUE(instance.ok()) << instance.error();
    // The surface comes before the adapter, because the adapter is chosen to be compatible with
    // it.
    Result<Surface> surface =
        create_surface(*instance, XlibWindow{wm.info.x11.display, static_cast<uint64_t>(wm.info.x11.window)});
    ASSERT_TRUE(surface.ok()) << surface.error();
    // `instance` is moved from here; from now on the live one is `gpu->instance`.
    Result<Gpu> gpu = open_gpu(surface->get(), std::move(*instance));
    ORV_NEED(gpu, "A GPU device for the window");
    // Declared after the device so that it is released first: the library's
    // swap chain still refers to the device when the surface goes.
    const Surface window_surface = std::move(*surface);

    Result<SurfaceCapabilities> caps = surface_capabilities(window_surface, gpu->adapter);
    ASSERT_TRUE(caps.ok()) << caps.error();
    // Both lists must have an entry, since element 0 of each is used for the configuration below.
    ASSERT_FALSE(caps->formats.empty());
    ASSERT_FALSE(caps->alpha_modes.empty());
    // WebGPU requires Fifo of every surface, so the configuration below can rely on it without a
    // fallback.
    EXPECT_NE(std::find(caps->present_modes.begin(), caps->present_modes.end(), WGPUPresentMode::Fifo),
              caps->present_modes.end());
    // The first sRGB format in the list wins; without one, the surface's first format is kept.
    WGPUTextureFormat format = caps->formats[0];
    for (WGPUTextureFormat f : caps->formats) {
      if (is_srgb(f)) {
        format = f;
        break;
      }
    }
    std::printf("[ surface ] %zu formats, chosen %u; %zu present modes\n", caps->formats.size(),
                static_cast<unsigned>(format), caps->present_modes.size());

    // Opened before the surface is configured, so one check after the loop covers the
    // configuration, the pipeline and all frames.
    push_error_scope(gpu->device, WGPUErrorFilter::Validation);
    WGPUSurfaceConfiguration config;
    config.device = gpu->device.get();
    config.format = format;
    config.width = width;
    config.height = height;
    config.alphaMode = caps->alpha_modes[0];
    config.presentMode = WGPUPresentMode::Fifo;
    procs().surface_configure(window_surface.get(), &config);
    // The pipeline is built for the format the surface was just configured with, because the two
    // must agree. The split lies at 180 / 2 = 90 rows.
    FramePipeline frame = make_frame_pipeline(*gpu, format, height / 2.0f);

    constexpr int frames = 5;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) {
      // Each round acquires the surface's texture, draws into it and presents it, in that order.
      // `next` and `view` are released at the end of the round, before another texture is
      // acquired.
      SurfaceFrame next = current_texture(window_surface);
      // The status is checked before the texture is touched, and its number is printed because it
      // tells why no frame could be had.
      ASSERT_TRUE(next.usable()) << "frame " << i << " status " << static_cast<uint32_t>(next.status);
      TextureView view(procs().texture_create_view(next.texture.get(), nullptr));
      draw_frame(*gpu, frame, view.get());
      procs().surface_present(window_surface.get());
    }
    // An average over all rounds. With Fifo it can include waiting for the display, so it is not
    // the cost of drawing alone.
    std::printf("[ timing ] %d presented frames at %dx%d: %.1f ms each\n", frames, width, height,
                ms_since(start) / frames);
    expect_no_gpu_error(*gpu, "presented frames");
    // Comes after the error check and while surface and device both still exist; their release
    // follows at the end of the block.
    procs().surface_unconfigure(window_surface.get());
  }
}

}  // namespace
}  // namespace orvessa::render::gpu
