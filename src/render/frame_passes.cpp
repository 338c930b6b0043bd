/*
 * Records a frame's GPU work into the caller's command encoder: a band of the galaxy cube, the
 * scene, bloom, the tone-mapped output with its HUD, and a screenshot copy. The scene goes into
 * the HDR target, bloom works on its own mip levels, and the output pass writes to the view it is
 * given. Submitting is left to the caller, and read_screenshot has a picture to fetch only after
 * that. The cube refresh also moves the renderer's face and row counters on, so each call
 * continues where the last one stopped.
 */
#include "render/frame_passes.h"

#include <algorithm>
#include <bit>

#include "render/backdrop.h"
#include "render/gpu/objects.h"
#include "render/gpu/readback.h"
#include "render/planet_maps.h"
#include "render/renderer.h"
#include "render/sky_refresh.h"
#include "render/sky_setup.h"

namespace orvessa::render {

using namespace gpu;

namespace {

// Binds and draws a full-screen triangle of the post shader.
void draw_post_step(const RenderPassEncoder& pass, const RenderPipeline& pipeline, const PostStep& step) {
  const Procs& p = procs();
  p.render_pass_encoder_set_pipeline(pass.get(), pipeline.get());
  p.render_pass_encoder_set_bind_group(pass.get(), 0, step.bind_group.get(), 0, nullptr);
  // No vertex buffer is bound, so the three corners have to come from the vertex index.
  p.render_pass_encoder_draw(pass.get(), 3, 1, 0, 0);
}

}  // namespace

// Rounds up to a power of two, so a slowly growing list does not call for a new size each time:
// 1000 gives 1024, and 0 gives 1. Above 2^31 the next power does not fit 32 bits and std::bit_ceil
// would be undefined, hence the early return.
uint32_t grown_capacity(uint32_t count) {
  if (count > (1u << 31)) return UINT32_MAX;
  return std::bit_ceil(count);
}

// Only neighbours are joined, because the bodies must keep their farthest-first order. Indices {0,
// 0, 3, 0} give three runs: index 0 from 0 with count 2, index 3 from 2 with count 1, index 0 from
// 3 with count 1.
std::vector<BodyRun> body_runs(std::span<const uint32_t> map_index) {
  std::vector<BodyRun> runs;
  for (uint32_t i = 0; i < map_index.size(); ++i) {
    if (runs.empty() || runs.back().index != map_index[i]) {
      runs.push_back(BodyRun{map_index[i], i, 0});
    }
    ++runs.back().count;
  }
  return runs;
}

std::optional<CubeBand> encode_cube_refresh(Renderer& r, const CommandEncoder& encoder) {
  // Both early returns come before any counter moves, so a skipped call loses no rows.
  if (r.cube_size == 0 || r.faces_done >= CUBE_FACES || !r.pipelines.galaxy) return std::nullopt;
  if (!r.pipeline_warm(PipelineId::Galaxy)) return std::nullopt;
  const GalaxyCube& cube = refresh_target(r);
  const uint32_t face = r.faces_done;
  const uint32_t size = cube.size;
  const uint32_t first_row = r.face_rows_done;
  const float steps = r.applied_settings.galaxy_steps;
  const uint32_t band = cube_band_rows(size, steps, first_row, r.band_pacing.budget);
  // Counted at a face's first band only, so every band of one face gets the same number in its
  // uniform.
  if (first_row == 0) ++r.faces_started;
  // For a face of 1024 rows in bands of 256, the count goes 256, 512, 768; the fourth band reaches
  // 1024, which finishes the face and sets the rows back to 0.
  r.face_rows_done += band;
  if (r.face_rows_done >= size) {
    ++r.faces_done;
    r.face_rows_done = 0;
  }

  // Uses the saved face, as faces_done may already point to the next one. The queue write takes
  // effect before command buffers submitted after it, so the band sees this record.
  write_record(r.queue, r.face_uniforms[face], face_uniform(face, refresh_drawing(r), r.faces_started));
  encode_galaxy_band(encoder, r.pipelines.galaxy, r.face_bind_groups[face], cube.face_views[face].get(), size,
                     first_row, band);
  // Reports the band's cost and whether it completed the last face.
  return CubeBand{band_texel_steps(size, steps, band), r.faces_done >= CUBE_FACES};
}

namespace {

// The sky, the deep sky and the stars: the scene's backdrop (backdrop.h).
void draw_backdrop(const Renderer& r, WGPURenderPassEncoder raw, const RenderFrame& frame) {
  // Each layer is left out while its pipeline or data is missing, so the frame still goes ahead
  // with the others.
  const Procs& p = procs();
  if (r.pipelines.sky && r.sky_bind_group) {
    p.render_pass_encoder_set_pipeline(raw, r.pipelines.sky.get());
    p.render_pass_encoder_set_bind_group(raw, 0, r.sky_bind_group.get(), 0, nullptr);
    p.render_pass_encoder_draw(raw, 3, 1, 0, 0);
  }
  if (r.pipelines.deep_sky && r.deep_sky_buffer && frame.dso.cam[3] > 0.0f && r.pipeline_warm(PipelineId::DeepSky)) {
    p.render_pass_encoder_set_pipeline(raw, r.pipelines.deep_sky.get());
    p.render_pass_encoder_set_bind_group(raw, 0, r.dso_bind_group.get(), 0, nullptr);
    p.render_pass_encoder_set_vertex_buffer(raw, 0, r.deep_sky_buffer.get(), 0, WGPU_WHOLE_SIZE);
    p.render_pass_encoder_draw(raw, 6, r.deep_sky_count, 0, 0);
  }
  if (r.pipelines.stars && r.stars_buffer && r.stars_drawn > 0) {
    p.render_pass_encoder_set_pipeline(raw, r.pipelines.stars.get());
    p.render_pass_encoder_set_bind_group(raw, 0, r.globals_bind_group.get(), 0, nullptr);
    p.render_pass_encoder_set_vertex_buffer(raw, 0, r.stars_buffer.get(), 0, WGPU_WHOLE_SIZE);
    // One instance per star; stars_drawn, not the buffer's size, sets how many are shown.
    p.render_pass_encoder_draw(raw, 3, r.stars_drawn, 0, 0);
  }
}

// The orbit lines and the bodies, over the backdrop.
void draw_foreground(const Renderer& r, WGPURenderPassEncoder raw, const RenderFrame& frame,
                     std::span<const uint32_t> map_index) {
  const Procs& p = procs();
  if (r.pipelines.orbits && !frame.lines.empty()) {
    p.render_pass_encoder_set_pipeline(raw, r.pipelines.orbits.get());
    p.render_pass_encoder_set_bind_group(raw, 0, r.globals_bind_group.get(), 0, nullptr);
    p.render_pass_encoder_set_vertex_buffer(raw, 0, r.lines_buffer.get(), 0, WGPU_WHOLE_SIZE);
    // The list is drawn as plain vertices, not instances, so its length is the vertex count.
    p.render_pass_encoder_draw(raw, static_cast<uint32_t>(frame.lines.size()), 1, 0, 0);
  }
  if (r.draws_bodies() && !frame.bodies.empty()) {
    p.render_pass_encoder_set_pipeline(raw, r.pipelines.bodies.get());
    for (const BodyRun& run : body_runs(map_index)) {
      // Index 0 means no map of its own. A map without a bind group falls back to the default
      // group, and the run is skipped only if that is missing too.
      WGPUBindGroup group = run.index > 0 ? body_map_bind_group(r, run.index) : nullptr;
      if (!group) group = r.default_body_bind_group.get();
      if (!group) continue;
      p.render_pass_encoder_set_bind_group(raw, 0, group, 0, nullptr);
      // Starting at run.first makes the instance index the body's place in the whole list,
      // whichever run it is in.
      p.render_pass_encoder_draw(raw, 6, run.count, 0, run.first);
    }
  }
}

}  // namespace

void encode_scene(const Renderer& r, const CommandEncoder& encoder, const RenderFrame& frame,
                  std::span<const uint32_t> map_index, std::optional<SceneRows> rows, BackdropUse backdrop) {
  // A frame drawn in bands always draws its own backdrop, inside the band, and neither keeps nor
  // restores one.
  if (rows) backdrop = BackdropUse::Draw;
  if (backdrop == BackdropUse::DrawAndKeep) {
    RenderPassEncoder pass = begin_pass(encoder, "scene backdrop", r.post.hdr_view.get(), &OPAQUE_BLACK);
    draw_backdrop(r, pass.get(), frame);
    // An encoder allows one open pass at a time, so this one must end before the backdrop is kept
    // and the scene pass begins.
    end_pass(pass);
    encode_keep_backdrop(r, encoder);
  } else if (backdrop == BackdropUse::Copy) {
    encode_restore_backdrop(r, encoder);
  }
  // A clear ignores the scissor and covers the whole target. Only the band at row 0 may clear, or
  // a later band would wipe out the rows drawn before it.
  const bool clear = backdrop == BackdropUse::Draw && (!rows || rows->first == 0);
  RenderPassEncoder pass = begin_pass(encoder, "scene", r.post.hdr_view.get(), clear ? &OPAQUE_BLACK : nullptr);
  const WGPURenderPassEncoder raw = pass.get();
  if (rows) {
    // Clamped because a scissor outside the target is a validation error. With 1080 rows, a band
    // of 200 from 1000 becomes 80 rows; one from 1200 becomes an empty band at 1080, and the
    // subtraction cannot wrap.
    const uint32_t first = std::min(rows->first, r.post.hdr_height);
    procs().render_pass_encoder_set_scissor_rect(raw, 0, first, r.post.hdr_width,
                                                 std::min(rows->count, r.post.hdr_height - first));
  }
  // In the other modes the backdrop is already in the target, and drawing it again would put it
  // over itself.
  if (backdrop == BackdropUse::Draw) draw_backdrop(r, raw, frame);
  draw_foreground(r, raw, frame, map_index);
  end_pass(pass);
}

// The order matters: the way up adds to the images that the way down has just written.
void encode_bloom(const Renderer& r, const CommandEncoder& encoder) {
  encode_bloom_down(r, encoder);
  encode_bloom_up(r, encoder);
}

void encode_bloom_down(const Renderer& r, const CommandEncoder& encoder) {
  for (uint32_t i = 0; i < BLOOM_LEVELS; ++i) {
    RenderPassEncoder pass = begin_pass(encoder, "bloom down", r.post.bloom_mips[i].view.get(), &OPAQUE_BLACK);
    draw_post_step(pass, r.pipelines.bloom_down, r.post.down_steps[i]);
    end_pass(pass);
  }
}

// With 5 levels the loop body runs for 3, 2, 1 and 0. The smallest level is not a target, having
// nothing smaller to add.
void encode_bloom_up(const Renderer& r, const CommandEncoder& encoder) {
  // Smallest first, each level keeping its own image and adding the blurred
  // sum of all smaller ones.
  for (uint32_t j = BLOOM_LEVELS - 1; j-- > 0;) {
    RenderPassEncoder pass = begin_pass(encoder, "bloom up", r.post.bloom_mips[j].view.get(), nullptr);
    draw_post_step(pass, r.pipelines.bloom_up, r.post.up_steps[j]);
    end_pass(pass);
  }
}

namespace {

void draw_hud(const Renderer& r, const RenderPassEncoder& pass, uint32_t glyph_count) {
  // Without glyphs or the HUD's objects the pass stays valid and simply shows no text.
  if (glyph_count == 0 || !r.pipelines.hud || !r.text_bind_group) return;
  const Procs& p = procs();
  p.render_pass_encoder_set_pipeline(pass.get(), r.pipelines.hud.get());
  p.render_pass_encoder_set_bind_group(pass.get(), 0, r.text_bind_group.get(), 0, nullptr);
  p.render_pass_encoder_set_vertex_buffer(pass.get(), 0, r.glyphs_buffer.get(), 0, WGPU_WHOLE_SIZE);
  p.render_pass_encoder_draw(pass.get(), 6, glyph_count, 0, 0);
}

}  // namespace

void encode_output(const Renderer& r, const CommandEncoder& encoder, WGPUTextureView view, uint32_t glyph_count) {
  RenderPassEncoder pass = begin_pass(encoder, "output", view, &OPAQUE_BLACK);
  // The tone-mapped picture fills the view first, so the HUD drawn after it in the same pass lies
  // on top and is not tone-mapped.
  draw_post_step(pass, r.pipelines.tonemap, r.post.tonemap_step);
  draw_hud(r, pass, glyph_count);
  end_pass(pass);
}

// Loads the view instead of clearing it, so the view must already hold the picture the HUD goes
// over.
void encode_hud(const Renderer& r, const CommandEncoder& encoder, WGPUTextureView view, uint32_t glyph_count) {
  RenderPassEncoder pass = begin_pass(encoder, "hud", view, nullptr);
  draw_hud(r, pass, glyph_count);
  end_pass(pass);
}

// Draws the tone-mapped picture again into a texture of its own, without the HUD, and records its
// copy to a mappable buffer. The returned record holds both objects, along with the sizes
// read_screenshot needs.
ScreenshotCopy encode_screenshot(const Renderer& r, const CommandEncoder& encoder) {
  ScreenshotCopy copy;
  copy.width = r.surface_config.width;
  copy.height = r.surface_config.height;
  // WebGPU wants the rows of a texture copy at multiples of 256 bytes: a width of 1000 takes 4000
  // bytes of pixels and a pitch of 4096.
  copy.row_pitch = static_cast<uint32_t>(padded_bytes_per_row(copy.width, 4));

  WGPUTextureDescriptor d;
  d.label = to_wgpu("screenshot");
  d.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
  d.size = {copy.width, copy.height, 1};
  d.format = SCREENSHOT_FORMAT;
  copy.texture = Texture(procs().device_create_texture(r.device.get(), &d));
  const TextureView view = create_view(copy.texture);
  {
    RenderPassEncoder pass = begin_pass(encoder, "screenshot", view.get(), &OPAQUE_BLACK);
    draw_post_step(pass, r.pipelines.tonemap_screenshot, r.post.screenshot_step);
    end_pass(pass);
  }
  copy.buffer = create_buffer(r.device, "screenshot readback", uint64_t{copy.row_pitch} * copy.height,
                              WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
  encode_texture_copy(encoder, copy.texture.get(), copy.buffer, copy.width, copy.height, copy.row_pitch);
  return copy;
}

Result<Screenshot> read_screenshot(const Renderer& r, const ScreenshotCopy& copy) {
  Screenshot shot{std::vector<uint8_t>(size_t{copy.width} * copy.height * 3), copy.width, copy.height};
  Status read = read_mapped_buffer(r.instance, copy.buffer, uint64_t{copy.row_pitch} * copy.height,
                                   [&](const uint8_t* bytes) {
                                     uint8_t* out = shot.rgb.data();
                                     for (uint32_t y = 0; y < copy.height; ++y) {
                                       // Steps by the pitch to skip the padding: at width 1000,
                                       // row 2 starts at byte 8192, while its tightly packed
                                       // output starts at 6000.
                                       const uint8_t* in = bytes + size_t{y} * copy.row_pitch;
                                       for (uint32_t x = 0; x < copy.width; ++x, in += 4, out += 3) {
                                         out[0] = in[0];
                                         out[1] = in[1];
                                         out[2] = in[2];
                                       }
                                     }
                                   });
  // A failed read returns its error and drops the zero-filled picture.
  if (!read.ok()) return std::move(read).take_error();
  return shot;
}

}  // namespace orvessa::render
