#include "render/sky_setup.h"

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
    r.pipeline_batch.start(r.device, layout, module, pipeline_row(id), surface, out);
  };
  make(PipelineId::Sky, l.sky, m.sky, r.pipelines.sky);
  make(PipelineId::Stars, l.globals, m.stars, r.pipelines.stars);
  make(PipelineId::Orbits, l.globals, m.orbit, r.pipelines.orbits);
  make(PipelineId::DeepSky, l.dso, m.dso, r.pipelines.deep_sky);
  make(PipelineId::Galaxy, l.galaxy, m.galaxy, r.pipelines.galaxy);

  r.galaxy_cube = create_galaxy_cubemap(r.device, INITIAL_CUBE_SIZE);
}

void replace_galaxy_cube(Renderer& r, uint32_t size) { r.galaxy_cube = create_galaxy_cubemap(r.device, size); }

}  // namespace orvessa::render
