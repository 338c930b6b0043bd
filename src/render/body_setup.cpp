#include "render/body_setup.h"

#include <chrono>

#include "render/renderer.h"

namespace orvessa::render {

namespace {

void compile_body_module(Renderer& r) {
  if (!r.modules.body) r.modules.body = compile_module(r.instance, r.device, "body");
}

}  // namespace

void create_body_objects(Renderer& r) {
  compile_body_module(r);
  r.pipeline_batch.start(r.instance, r.device, r.pipeline_layouts.body, r.modules.body,
                         pipeline_row(PipelineId::Bodies), r.surface_config.format, r.pipelines.bodies);
}

void start_body_objects(Renderer& r) {
  compile_body_module(r);
  r.body_pipeline.start(r.device, r.pipeline_layouts.body, r.modules.body, pipeline_row(PipelineId::Bodies),
                        r.surface_config.format, r.blob_cache.get());
}

void take_body_pipeline(Renderer& r) {
  // A wait of no time answers whether the library has called back.
  if (!r.body_pipeline.started() || !r.body_pipeline.wait(r.instance, std::chrono::nanoseconds(0)).ok()) return;
  r.pipelines.bodies = r.body_pipeline.take(r.instance, r.device, r.pipeline_layouts.body, r.modules.body);
  // The pipeline keeps what it needs of the module (see create_objects).
  r.modules.body.reset();
}

}  // namespace orvessa::render
