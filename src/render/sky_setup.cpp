#include "render/sky_setup.h"

#include "platform/memory.h"
#include "render/renderer.h"

namespace orvessa::render {

void create_sky_objects(Renderer& r) {
  ShaderModules& m = r.modules;
  m.sky = compile_module(r.instance, r.device, "sky");
  m.stars = compile_module(r.instance, r.device, "stars");
  m.orbit = compile_module(r.instance, r.device, "orbit");
  m.galaxy = compile_module(r.instance, r.device, "galaxy");
  m.dso = compile_module(r.instance, r.device, "dso");

  const PipelineLayouts& l = r.pipeline_layouts;
  const gpu::WGPUTextureFormat surface = r.surface_config.format;
  auto make = [&](PipelineId id, const gpu::PipelineLayout& layout, const gpu::ShaderModule& module,
                  gpu::RenderPipeline& out) {
    r.pipeline_batch.start(r.instance, r.device, layout, module, pipeline_row(id), surface, out);
  };
  make(PipelineId::Sky, l.sky, m.sky, r.pipelines.sky);
  make(PipelineId::Stars, l.globals, m.stars, r.pipelines.stars);
  make(PipelineId::Orbits, l.globals, m.orbit, r.pipelines.orbits);
  make(PipelineId::DeepSky, l.dso, m.dso, r.pipelines.deep_sky);
  r.pipeline_batch.start(r.instance, r.device, l.galaxy, m.galaxy, device_pipeline_row(PipelineId::Galaxy, r.cube_format),
                         surface, r.pipelines.galaxy);

  r.cube_size = INITIAL_CUBE_SIZE;
  r.galaxy_cube = create_galaxy_cubemap(r.device, INITIAL_CUBE_SIZE, r.cube_format);
}

void replace_galaxy_cube(Renderer& r, uint32_t size) {
  r.cube_size = size;
  r.next_galaxy_cube.reset();
  r.coarse_cube.reset();
  r.galaxy_cube.reset();  // before the new one, so that two never coexist with a third
  r.galaxy_cube = create_galaxy_cubemap(r.device, size, r.cube_format);
  r.shown_sky.reset();
}

GalaxyCube& refresh_target(Renderer& r) {
  if (!r.next_galaxy_cube || r.next_galaxy_cube->size != r.cube_size) {
    // The old one goes first, so the two cubes of different sizes never
    // coexist with a third.
    r.next_galaxy_cube.reset();
    r.next_galaxy_cube = create_galaxy_cubemap(r.device, r.cube_size, r.cube_format);
  }
  return *r.next_galaxy_cube;
}

void show_cube(Renderer& r, GalaxyCube cube) {
  r.galaxy_cube.reset();
  r.galaxy_cube = std::move(cube);
  ++r.skies_shown;
  r.shown_sky = DrawnSky{r.sky_level, static_cast<double>(r.sky_brightness * r.sky_scale)};
  create_sky_bind_group(r);
  create_body_bind_group(r);
}

void finish_sky_refresh(Renderer& r) {
  if (!r.next_galaxy_cube) return;
  GalaxyCube next = std::move(*r.next_galaxy_cube);
  r.next_galaxy_cube.reset();
  r.coarse_cube.reset();
  show_cube(r, std::move(next));
  // A new place's sky is whole some seconds after the arrival, once its
  // stars have come: what the trip's workers, planet maps and sky freed
  // stays in the allocator's pools otherwise (keep_freed_memory). The frames
  // give it back once the picture the new sky starts is whole.
  r.sky_memory_from_frame = r.frames_presented;
}

}  // namespace orvessa::render
