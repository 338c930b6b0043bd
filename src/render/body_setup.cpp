#include "render/body_setup.h"

#include "render/renderer.h"

namespace orvessa::render {

void create_body_objects(Renderer& r) {
  r.modules.body = compile_module(r.instance, r.device, "body");
  r.pipeline_batch.start(r.instance, r.device, r.pipeline_layouts.body, r.modules.body,
                         pipeline_row(PipelineId::Bodies), r.surface_config.format, r.pipelines.bodies);
}

}  // namespace orvessa::render
