// Renderer set-up: back ends, instance, surface, adapter, device, surface
// configuration, then every long-lived object in a fixed order (samplers,
// layouts, modules and pipelines, uniform and instance buffers with their bind
// groups, the placeholder planet map, the post-processing targets).
#include "render/renderer.h"

#include <algorithm>
#include <system_error>
#include <tuple>

#include <fmt/format.h>

#include "base/log.h"
#include "platform/driver_cache.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/startup_mark.h"
#include "platform/usable_cpus.h"
#include "platform/wayland_messages.h"
#include "render/backends.h"
#include "render/body_setup.h"
#include "render/device_setup.h"
#include "render/gpu/device.h"
#include "render/gpu/instance.h"
#include "render/gpu/objects.h"
#include "render/gpu/wait.h"
#include "render/hud_setup.h"
#include "render/planet_maps.h"
#include "render/shader_warmup.h"
#include "render/shader_warmup_helper.h"
#include "render/still_picture.h"
#include "render/sky_setup.h"
#include "render/window_images.h"

namespace orvessa::render {

using namespace gpu;

namespace {

constexpr const char* LOG_TARGET = "orvessa::render";

// What the first frames on the software driver do without until the warm-up
// has compiled it, instead of waiting: the bodies (seconds on their own), the
// galaxy cube's refresh and the deep-sky objects (a second or so each), and
// the screenshot's tone mapping, which only a screenshot needs.
constexpr std::array LATER_THAN_FIRST_FRAME = {PipelineId::Bodies, PipelineId::Galaxy, PipelineId::DeepSky,
                                               PipelineId::TonemapScreenshot};

// Every texel of the "no map" placeholder: mid-grey with half alpha.
constexpr uint8_t NO_MAP_VALUE = 0x80;

Sampler create_sampler(const Device& device, std::string_view label, WGPUAddressMode address_u,
                       WGPUMipmapFilterMode mipmap, uint16_t anisotropy) {
  WGPUSamplerDescriptor d;
  d.label = to_wgpu(label);
  d.addressModeU = address_u;
  d.addressModeV = WGPUAddressMode::ClampToEdge;
  d.addressModeW = WGPUAddressMode::ClampToEdge;
  d.magFilter = WGPUFilterMode::Linear;
  d.minFilter = WGPUFilterMode::Linear;
  d.mipmapFilter = mipmap;
  d.lodMinClamp = 0.0f;
  d.lodMaxClamp = 32.0f;
  d.maxAnisotropy = anisotropy;
  return Sampler(procs().device_create_sampler(device.get(), &d));
}

void create_layouts(Renderer& r) {
  const Device& d = r.device;
  auto make = [&](LayoutId id, BindGroupLayout& group, PipelineLayout& pipeline) {
    const LayoutRow& row = layout_row(id);
    group = create_bind_group_layout(d, row.label, row.bindings);
    pipeline = create_pipeline_layout(d, row.pipeline_label, group);
  };
  PipelineLayouts& p = r.pipeline_layouts;
  make(LayoutId::Globals, r.globals_layout, p.globals);
  make(LayoutId::Sky, r.sky_layout, p.sky);
  make(LayoutId::Body, r.body_layout, p.body);
  make(LayoutId::Dso, r.dso_layout, p.dso);
  make(LayoutId::Galaxy, r.galaxy_layout, p.galaxy);
  make(LayoutId::Post, r.post_layout, p.post);
  make(LayoutId::Text, r.text_layout, p.text);
}

void create_post_pipelines(Renderer& r) {
  r.modules.post = compile_module(r.instance, r.device, "post");
  const WGPUTextureFormat surface = r.surface_config.format;
  auto make = [&](PipelineId id, RenderPipeline& out) {
    r.pipeline_batch.start(r.instance, r.device, r.pipeline_layouts.post, r.modules.post, pipeline_row(id), surface,
                           out);
  };
  make(PipelineId::BloomDown, r.pipelines.bloom_down);
  make(PipelineId::BloomUp, r.pipelines.bloom_up);
  make(PipelineId::Tonemap, r.pipelines.tonemap);
  make(PipelineId::TonemapScreenshot, r.pipelines.tonemap_screenshot);
}

void create_no_map(Renderer& r) {
  WGPUTextureDescriptor d;
  d.label = to_wgpu("no map");
  d.usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst;
  d.size = {4, 4, 1};
  d.format = WGPUTextureFormat::RGBA8Unorm;
  r.no_map_texture = Texture(procs().device_create_texture(r.device.get(), &d));
  std::array<uint8_t, 64> texels;
  texels.fill(NO_MAP_VALUE);
  WGPUTexelCopyTextureInfo destination;
  destination.texture = r.no_map_texture.get();
  WGPUTexelCopyBufferLayout layout;
  layout.bytesPerRow = 16;
  layout.rowsPerImage = 4;
  const WGPUExtent3D size{4, 4, 1};
  procs().queue_write_texture(r.queue.get(), &destination, texels.data(), texels.size(), &layout, &size);
  r.no_map_view = create_view(r.no_map_texture);
}

// Steps after the device: everything long-lived, in the order the frame's
// objects depend on each other.
void create_objects(Renderer& r, uint32_t width, uint32_t height) {
  const Device& d = r.device;
  r.linear_clamp = create_sampler(d, "linear clamp", WGPUAddressMode::ClampToEdge, WGPUMipmapFilterMode::Nearest, 1);
  create_layouts(r);
  create_post_pipelines(r);
  create_sky_objects(r);

  for (uint32_t face = 0; face < CUBE_FACES; ++face) {
    r.face_uniforms[face] =
        create_buffer(d, "face uniform", sizeof(Face), WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst);
    r.face_bind_groups[face] = create_bind_group(d, "face bg", r.galaxy_layout, {bind_buffer(0, r.face_uniforms[face])});
  }
  r.globals_buffer = create_buffer(d, "globals", sizeof(Globals), WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst);
  r.globals_bind_group = create_bind_group(d, "globals bg", r.globals_layout, {bind_buffer(0, r.globals_buffer)});
  if (r.galaxy_cube) create_sky_bind_group(r);

  r.bodies_capacity = INITIAL_BODIES;
  r.bodies_buffer = create_buffer(d, "bodies", uint64_t{INITIAL_BODIES} * sizeof(Body),
                                  WGPUBufferUsage_Storage | WGPUBufferUsage_CopyDst);
  r.planet_sampler = create_sampler(d, "planet maps", WGPUAddressMode::Repeat, WGPUMipmapFilterMode::Linear, 8);
  create_no_map(r);
  if (r.galaxy_cube) create_body_bind_group(r);

  r.dso_uniform = create_buffer(d, "dso uniform", sizeof(DsoU), WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst);
  r.dso_bind_group = create_bind_group(d, "dso bg", r.dso_layout,
                                       {bind_buffer(0, r.globals_buffer), bind_buffer(1, r.dso_uniform)});

  r.lines_capacity = INITIAL_LINE_VERTICES;
  r.lines_buffer = create_buffer(d, "lines", uint64_t{INITIAL_LINE_VERTICES} * sizeof(LIn),
                                 WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst);
  r.glyphs_capacity = INITIAL_GLYPHS;
  r.glyphs_buffer = create_buffer(d, "glyphs", uint64_t{INITIAL_GLYPHS} * sizeof(GIn),
                                  WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst);
  r.hud_uniform = create_buffer(d, "hud uniform", sizeof(Hud), WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst);
  create_body_and_hud_objects(r);
  std::tie(r.map_sender, r.map_receiver) = make_channel<PlanetMapResult>();

  r.pipeline_batch.finish(r.instance);
  // Each pipeline keeps what it needs of its module, and the GPU library
  // frees a module's parsed shader once no handle of ours is left: 10 MB
  // held for nothing. (Where the bodies' pipeline comes after the first
  // frame, its module is compiled after this.)
  r.modules = ShaderModules{};

  r.post = create_post_targets(d, r.post_layout, r.linear_clamp, width, height, r.drawn_scale, r.manual_srgb);
}

// Finds an adapter on the first back end that has one.
Result<Adapter> find_adapter(const Instance& instance, WGPUSurface surface) {
  for (WGPUBackendType backend : chosen_backends(platform::env(BACKENDS_VARIABLE))) {
    Result<Adapter> adapter = request_adapter(
        instance, {.backend = backend, .feature_level = feature_level_for(backend), .compatible_surface = surface});
    if (adapter.ok()) return adapter;
    log::info(LOG_TARGET, "{}", adapter.error());
  }
  return fail(std::string(NO_ADAPTER_MESSAGE));
}

// Format, alpha mode and present modes the output offers.
struct OutputChoices {
  WGPUTextureUsage usages = WGPUTextureUsage_None;
  std::vector<WGPUTextureFormat> formats;
  std::vector<WGPUCompositeAlphaMode> alpha_modes;
  std::vector<WGPUPresentMode> present_modes;
};

Result<Renderer> set_up(WindowHandle window, std::optional<OffscreenTarget> offscreen, bool warm_shaders) {
  Renderer r;
  const uint32_t width = offscreen ? offscreen->width : window.width;
  const uint32_t height = offscreen ? offscreen->height : window.height;
  r.window = std::move(window);

  // Before the first adapter query: the driver's device-selection layer
  // looks for a Wayland display at each (wayland_messages.h).
  platform::take_wayland_client_messages();
  Result<Instance> instance = create_instance();
  if (!instance.ok()) return std::move(instance).take_error();
  r.instance = std::move(*instance);
  platform::startup_mark("GPU instance");

  if (offscreen) {
    r.output = FrameOutput::offscreen();
  } else {
    Result<Surface> surface = create_surface(r.instance, r.window.xlib);
    if (!surface.ok()) return fail(fmt::format("surface: {}", surface.error()));
    r.output = FrameOutput::window(std::move(*surface));
  }

  Result<Adapter> adapter = find_adapter(r.instance, r.output.surface().get());
  if (!adapter.ok()) return std::move(adapter).take_error();
  Result<AdapterInfo> info = adapter_info(*adapter);
  if (!info.ok()) return std::move(info).take_error();
  r.adapter_description = adapter_description(*info);
  log::info(LOG_TARGET, "Using adapter {}", r.adapter_description);
  platform::startup_mark("GPU adapter");

  Result<WGPULimits> adapter_caps = adapter_limits(*adapter);
  if (!adapter_caps.ok()) return fail(fmt::format("device: {}", adapter_caps.error()));
  r.bc_textures = procs().adapter_has_feature(adapter->get(), WGPUFeatureName::TextureCompressionBC) != 0;
  DeviceRequest request;
  request.label = "orvessa device";
  if (r.bc_textures) request.features.push_back(WGPUFeatureName::TextureCompressionBC);
  const bool packed_sky = procs().adapter_has_feature(adapter->get(), WGPUFeatureName::RG11B10UfloatRenderable) != 0;
  if (packed_sky) request.features.push_back(WGPUFeatureName::RG11B10UfloatRenderable);
  r.cube_format = cube_format(packed_sky);
  request.limits = required_limits(*adapter_caps);
  r.max_texture_size = request.limits->maxTextureDimension2D;
  // A window's device keeps the translated shaders and the driver's pipeline
  // data for the next start; tests and benchmarks drawing offscreen start
  // from nothing every time.
  if (!offscreen) {
    r.blob_cache = std::make_shared<BlobCache>(platform::gpu_cache_dir());
    request.extensions = r.blob_cache->extension();
  }
  // Where the GPU is the CPU, a band of the fixed budget holds a frame for
  // seconds: a window's sky is drawn by a worker beside the frames, or, when
  // its thread cannot start, in measured bands. Offscreen renderers (tests,
  // benchmarks) keep the fixed bands.
  if (!offscreen && info->type == WGPUAdapterType::CPU) {
    r.sky_worker =
        SkyWorker::start(SkyWorkerSetup{info->backend, request.features, request.limits, r.blob_cache, r.cube_format});
    if (!r.sky_worker) r.band_pacing = BandPacing::measured_on_cpu();
  }
  OutputChoices choices;
  if (offscreen) {
    choices = {WGPUTextureUsage_RenderAttachment, {offscreen->format}, {WGPUCompositeAlphaMode::Opaque},
               {WGPUPresentMode::Fifo}};
  } else {
    Result<SurfaceCapabilities> caps = surface_capabilities(r.output.surface(), *adapter);
    if (!caps.ok()) return fail(fmt::format("surface: {}", caps.error()));
    choices = {caps->usages, caps->formats, caps->alpha_modes, caps->present_modes};
  }
  const std::optional<WGPUTextureFormat> format = choose_surface_format(choices.formats);
  if (!format || choices.alpha_modes.empty()) {
    return fail("surface: The window's surface offers no texture format or alpha mode to draw with.");
  }

  // The program's window on a driver that renders on the CPU: at a first
  // start, the driver's shader cache is filled in parallel while the set-up
  // goes on, and the set-up creates its pipelines as the warm-up does.
  const bool synchronous = synchronous_pipelines(warm_shaders, info->type);
  if (synchronous) {
    r.warm_marker = warm_marker(platform::gpu_cache_dir(), driver_identity(*info));
    if (!warm_marker_holds(r.warm_marker, platform::gpu_driver_cache_identity())) {
      log::info(LOG_TARGET, "Shader warm-up started");
      // Each job in a helper process where the program offers one, whose
      // end takes the compiler's memory with it (shader_warmup_helper.h).
      r.warmup = std::make_unique<ShaderWarmup>(
          WarmupSetup{info->backend, request.features, request.limits, r.blob_cache, *format, r.cube_format,
                      warmup_helper()},
          warmup_worker_count(platform::usable_cpus()));
    }
  }

  Result<Device> device = request_device(r.instance, *adapter, request);
  if (!device.ok()) return fail(fmt::format("device: {}", device.error()));
  r.device = std::move(*device);
  r.queue = Queue(procs().device_get_queue(r.device.get()));
  platform::startup_mark("GPU device");

  r.manual_srgb = !is_srgb(*format);
  r.present_modes = choices.present_modes;
  r.surface_config.device = r.device.get();
  r.surface_config.format = *format;
  r.surface_config.usage = WGPUTextureUsage_RenderAttachment;
  // On a device that renders on the CPU the program's window keeps a still
  // view's picture, where the frame's image takes a copy (still_picture.h).
  r.keeps_still_pictures = warm_shaders && info->type == WGPUAdapterType::CPU &&
                           (choices.usages & WGPUTextureUsage_CopyDst) != 0;
  if (r.keeps_still_pictures) r.surface_config.usage |= WGPUTextureUsage_CopyDst;
  r.paces_draws = r.keeps_still_pictures;
  r.surface_config.width = std::max(1u, width);
  r.surface_config.height = std::max(1u, height);
  r.surface_config.presentMode = WGPUPresentMode::Fifo;
  r.surface_config.alphaMode = choices.alpha_modes.front();
  r.configure_surface();

  // Created one after another, the bodies' pipeline alone would hold the
  // first picture for seconds; on the library's workers it compiles beside
  // the others. The warm-up's cache entries are those of pipelines created
  // synchronously.
  r.bodies_on_workers = synchronous;
  // The program's own window; the render test and offscreen renderers draw at the setting.
  if (warm_shaders) r.scene_scale = r.drawn_scale = scene_scale_for(info->type);

  r.pipeline_batch = PipelineBatch(synchronous, r.blob_cache.get());
  create_objects(r, width, height);
  // Made now, while the set-up waits for the warm-up, not in the first
  // frames, where each held the window for a tenth of a second on a busy
  // machine: the kept picture at the window's size, the memory of it and of
  // the window's images (window_images.h), and the bodies' module.
  if (r.keeps_still_pictures) {
    prepare_still_picture(r);
    fill_window_images(r);
  }
  // The bodies' pipeline is started here, while the set-up waits for the
  // warm-up, not once the window shows: its creation runs inside the driver
  // beside the frames' own work there and at times holds it up (the
  // driver's queue waited on its locks), and on two busy cores one start in
  // seven then had a frame of 270-390 ms. Here it shares the cores with the
  // warm-up's short compiles instead, which on two quiet cores holds the
  // first picture back by about half a second; Earth comes sooner.
  if (r.bodies_on_workers) start_body_objects(r);
  // The first frame waits only for the short compiles.
  if (r.warmup) r.warmup->wait_except(LATER_THAN_FIRST_FRAME);
  return r;
}

}  // namespace

Result<Renderer> Renderer::create(WindowHandle window) { return set_up(std::move(window), std::nullopt, false); }

Result<Renderer> Renderer::create_warming_shaders(WindowHandle window) {
  return set_up(std::move(window), std::nullopt, true);
}

Result<Renderer> Renderer::create_offscreen(OffscreenTarget target) { return set_up(WindowHandle{}, target, false); }

void Renderer::configure_surface() { output.configure(surface_config); }

Status Renderer::wait_until_idle() const { return wait_for_queue(instance, queue); }

void Renderer::finish_warmup() {
  if (!warmup || !warmup->all_done()) return;
  const bool drawn = warmup->all_drawn();
  warmup.reset();
  log::info(LOG_TARGET, "Shader warm-up finished");
  if (!drawn || warm_marker.empty()) return;
  // What the driver's cache is now that the warm-up has filled it (on a
  // first start it may not have existed before). Not flushed to disk, which
  // held the frame for a tenth of a second: a marker cut short by a crash
  // does not say what it must, so the next start only warms up again.
  if (const std::error_code failed =
          platform::write_file_replacing(warm_marker, platform::gpu_driver_cache_identity())) {
    log::info(LOG_TARGET, "The shader warm-up's marker could not be written: {}", failed.message());
  }
}

void create_sky_bind_group(Renderer& r) {
  ORV_CHECK(r.galaxy_cube.has_value(), "the sky bind group needs the galaxy cube");
  r.sky_bind_group = create_bind_group(
      r.device, "sky bg", r.sky_layout,
      {bind_buffer(0, r.globals_buffer), bind_view(1, r.galaxy_cube->cube_view), bind_sampler(2, r.linear_clamp)});
}

gpu::BindGroup make_body_bind_group(const Renderer& r, const std::array<const TextureView*, MAP_ROLES>& maps) {
  ORV_CHECK(r.galaxy_cube.has_value(), "the body bind group needs the galaxy cube");
  return create_bind_group(r.device, "body bg", r.body_layout,
                           {bind_buffer(0, r.globals_buffer), bind_buffer(1, r.bodies_buffer),
                            bind_view(2, r.galaxy_cube->cube_view), bind_sampler(3, r.linear_clamp),
                            bind_view(4, *maps[0]), bind_view(5, *maps[1]), bind_view(6, *maps[2]),
                            bind_view(7, *maps[3]), bind_sampler(8, r.planet_sampler)});
}

void create_body_bind_group(Renderer& r) {
  const TextureView* none = &r.no_map_view;
  r.default_body_bind_group = make_body_bind_group(r, {none, none, none, none});
  drop_planet_map_bind_groups(r);
}

}  // namespace orvessa::render
