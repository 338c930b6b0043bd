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
  auto make = [&](PipelineId id, const gpu::PipelineLayout& layout, const gpu::ShaderModule& module) {
    return create_render_pipeline(r.device, layout, module, pipeline_row(id), surface);
  };
  r.pipelines.sky = make(PipelineId::Sky, l.sky, m.sky);
  r.pipelines.stars = make(PipelineId::Stars, l.globals, m.stars);
  r.pipelines.orbits = make(PipelineId::Orbits, l.globals, m.orbit);
  r.pipelines.deep_sky = make(PipelineId::DeepSky, l.dso, m.dso);
  r.pipelines.galaxy = make(PipelineId::Galaxy, l.galaxy, m.galaxy);

  r.galaxy_cube = create_galaxy_cubemap(r.device, INITIAL_CUBE_SIZE);
}

void replace_galaxy_cube(Renderer& r, uint32_t size) { r.galaxy_cube = create_galaxy_cubemap(r.device, size); }

}  // namespace orvessa::render
