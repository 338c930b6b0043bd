/*
 * Fills the renderer's HUD fields in dependency order: the shader module before the pipeline that
 * uses it, and the font atlas buffer before the bind group that refers to it.
 */
#include "render/hud_objects.h"

#include <span>

#include "render/font_atlas.h"
#include "render/gpu/objects.h"
#include "render/renderer.h"

namespace orvessa::render {

void create_hud_objects(Renderer& r) {
  r.modules.text = compile_module(r.instance, r.device, "text");
  // A concurrent batch keeps pointers to these members of r, so r must stay where it is until the
  // batch finishes.
  r.pipeline_batch.start(r.instance, r.device, r.pipeline_layouts.text, r.modules.text, pipeline_row(PipelineId::Hud),
                         r.surface_config.format, r.pipelines.hud);
  r.font_atlas = gpu::create_buffer_with_records(r.device, "font atlas", gpu::WGPUBufferUsage_Storage,
                                                 std::span<const uint8_t>(FONT_ATLAS));
  r.text_bind_group = gpu::create_bind_group(r.device, "text bg", r.text_layout,
                                             {gpu::bind_buffer(0, r.hud_uniform), gpu::bind_buffer(1, r.font_atlas)});
}

}  // namespace orvessa::render
