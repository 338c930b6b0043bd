#include "render/body_setup.h"

#include "render/renderer.h"

namespace orvessa::render {

namespace {

void start_in(Renderer& r, PipelineBatch& batch) {
  if (!r.modules.body) r.modules.body = compile_module(r.instance, r.device, "body");
  batch.start(r.instance, r.device, r.pipeline_layouts.body, r.modules.body, pipeline_row(PipelineId::Bodies),
              r.surface_config.format, r.pipelines.bodies);
}

}  // namespace

void create_body_objects(Renderer& r) { start_in(r, r.pipeline_batch); }

void start_body_objects(Renderer& r) {
  r.body_batch = PipelineBatch(false, r.blob_cache.get());
  start_in(r, r.body_batch);
  r.bodies_started = true;
}

bool take_body_pipeline(Renderer& r) {
  if (!r.body_batch.finish_ready(r.instance) || !r.pipelines.bodies) return false;
  // The pipeline keeps what it needs of the module (see create_objects).
  r.modules.body.reset();
  return true;
}

}  // namespace orvessa::render
