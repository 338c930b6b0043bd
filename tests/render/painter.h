#pragma once
// A test pipeline that paints known HDR colours into "hdr": it takes the
// "stars" slot (the stars' layout, vertex format and additive blending), and
// each "star" fills the rectangle of its pos_lum (clip-space x0, y0, x1, y1)
// with its colour. Every entry is uploaded. The galaxy cube's refresh is stopped while it paints, so
// the sky adds nothing to the painted colours.
#include <gtest/gtest.h>

#include <array>

#include "render/gpu/shader.h"
#include "render/pipelines.h"
#include "render/renderer.h"

namespace orvessa::test {

inline constexpr const char* PAINTER_WGSL = R"(
struct VOut {
  @builtin(position) pos: vec4<f32>,
  @location(0) @interpolate(flat) color: vec4<f32>,
  @location(1) u: vec2<f32>,
};

// One triangle per entry, as the stars are drawn: twice the rectangle's
// width and height along its sides, the part beyond the rectangle left out.
@vertex
fn vs_main(@builtin(vertex_index) vi: u32, @location(0) rect: vec4<f32>, @location(1) color: vec4<f32>) -> VOut {
  var corners = array<vec2<f32>, 3>(vec2<f32>(0.0, 0.0), vec2<f32>(2.0, 0.0), vec2<f32>(0.0, 2.0));
  var out: VOut;
  out.pos = vec4<f32>(mix(rect.xy, rect.zw, corners[vi]), 0.0, 1.0);
  out.color = color;
  out.u = corners[vi];
  return out;
}

@fragment
fn fs_main(v: VOut) -> @location(0) vec4<f32> {
  if (v.u.x > 1.0 || v.u.y > 1.0) {
    discard;
  }
  return vec4<f32>(v.color.rgb, 0.0);
}
)";

inline void install_painter(render::Renderer& r) {
  using namespace render;
  Result<gpu::Shader> shader = gpu::create_shader_module(r.instance, r.device, "painter", PAINTER_WGSL);
  ASSERT_TRUE(shader.ok()) << shader.error();
  ASSERT_FALSE(shader->has_errors());
  r.pipelines.stars = create_render_pipeline(r.device, r.pipeline_layouts.globals, shader->module,
                                             pipeline_row(PipelineId::Stars), r.surface_config.format);
  r.faces_done = CUBE_FACES;  // the cube stays black
  r.cull_stars = false;       // its "stars" are rectangles
}

inline render::StarIn paint(float x0, float y0, float x1, float y1, std::array<float, 3> c) {
  return render::StarIn{{x0, y0, x1, y1}, {c[0], c[1], c[2], 0}};
}

}  // namespace orvessa::test
