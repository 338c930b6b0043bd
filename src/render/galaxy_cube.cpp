/*
 * Builds the sky cube's texture and supplies the pieces a refresh is assembled from: a face's
 * uniform, the pass for a band of its rows, and the arithmetic that sizes bands. The functions
 * keep no state between calls, so the caller passes in the rows done and the last budget. On a
 * timed device the numbers form a loop: cube_band_rows turns a budget into rows, band_texel_steps
 * gives their cost, and measured_band_budget turns that cost and its duration into the next
 * budget.
 */
#include "render/galaxy_cube.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "astro/galaxy_model.h"
#include "render/gpu/objects.h"

namespace orvessa::render {

using namespace gpu;

SkyLevel sky_level_at(const Vec4f& camera) { return sky_level({camera[0], camera[1], camera[2]}, camera[3]); }

float sky_scale_for(const SkyLevel& level, float brightness) {
  return static_cast<float>(sky_hold(level.mean * brightness));
}

float sky_scale(const Vec4f& camera, float brightness) { return sky_scale_for(sky_level_at(camera), brightness); }

// The fourth lanes of the axis vectors carry switches: right's is 1 for distant galaxies, up's is
// 1 for the deep sky, and fwd's stays 0.
Face face_uniform(uint32_t face, const SkyDrawing& d, uint32_t faces_started) {
  const FaceBasis& basis = FACE_BASES[face];
  Face uniform;
  uniform.right = {basis.right[0], basis.right[1], basis.right[2], d.distant_galaxies ? 1.0f : 0.0f};
  uniform.up = {basis.up[0], basis.up[1], basis.up[2], d.deep_sky_shown ? 1.0f : 0.0f};
  uniform.fwd = {basis.fwd[0], basis.fwd[1], basis.fwd[2], 0.0f};
  uniform.cam = d.camera;
  // The remainder keeps the seed between 0 and 996, which a float holds exactly however many faces
  // have been started; 1000 gives 3.
  uniform.params = {d.brightness, 1.0f, d.galaxy_steps, static_cast<float>(faces_started % 997)};
  return uniform;
}

void encode_galaxy_band(const CommandEncoder& encoder, const RenderPipeline& pipeline, const BindGroup& face_group,
                        WGPUTextureView view, uint32_t size, uint32_t first_row, uint32_t rows) {
  // A pass's clear ignores the scissor and wipes the whole attachment, so it may happen only in a
  // face's first band; later it would erase rows already drawn.
  const RenderPassEncoder pass = begin_pass(encoder, "galaxy face", view, first_row == 0 ? &OPAQUE_BLACK : nullptr);
  const Procs& p = procs();
  p.render_pass_encoder_set_pipeline(pass.get(), pipeline.get());
  p.render_pass_encoder_set_bind_group(pass.get(), 0, face_group.get(), 0, nullptr);
  p.render_pass_encoder_set_scissor_rect(pass.get(), 0, first_row, size, rows);
  p.render_pass_encoder_draw(pass.get(), 3, 1, 0, 0);
  end_pass(pass);
}

WGPUTextureFormat cube_format(bool rg11b10_renderable) {
  return rg11b10_renderable ? WGPUTextureFormat::RG11B10Ufloat : WGPUTextureFormat::RGBA16Float;
}

uint32_t cube_texel_bytes(WGPUTextureFormat format) { return format == WGPUTextureFormat::RG11B10Ufloat ? 4 : 8; }

uint64_t cube_bytes(uint32_t size, WGPUTextureFormat format) {
  return uint64_t{cube_texel_bytes(format)} * size * size * CUBE_FACES;
}

GalaxyCube create_galaxy_cubemap(const Device& device, uint32_t size, WGPUTextureFormat format) {
  const Procs& p = procs();
  GalaxyCube cube;
  cube.size = size;
  cube.format = format;
  // Some back ends must know at creation that the texture is seen as a cube.
  WGPUTextureBindingViewDimensionDescriptor cube_binding;
  cube_binding.textureBindingViewDimension = WGPUTextureViewDimension::Cube;
  WGPUTextureDescriptor d;
  // Only the pointer is stored, so cube_binding has to stay alive until the texture is created.
  d.nextInChain = &cube_binding.chain;
  d.label = to_wgpu("galaxy cube");
  // Drawn by the face pass, or filled with rows that a worker drew; read
  // back only by tests.
  d.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst |
            WGPUTextureUsage_CopySrc;
  d.size = {size, size, CUBE_FACES};
  d.format = format;
  cube.texture = Texture(p.device_create_texture(device.get(), &d));
  for (uint32_t i = 0; i < CUBE_FACES; ++i) {
    WGPUTextureViewDescriptor v;
    v.label = to_wgpu("cube face");
    v.dimension = WGPUTextureViewDimension::D2;
    v.baseArrayLayer = i;
    v.arrayLayerCount = 1;
    cube.face_views[i] = TextureView(p.texture_create_view(cube.texture.get(), &v));
  }
  WGPUTextureViewDescriptor v;
  v.label = to_wgpu("cube view");
  v.dimension = WGPUTextureViewDimension::Cube;
  v.baseArrayLayer = 0;
  v.arrayLayerCount = CUBE_FACES;
  cube.cube_view = TextureView(p.texture_create_view(cube.texture.get(), &v));
  return cube;
}

namespace {

// NaN and anything below one step count as one step.
double counted_steps(float galaxy_steps) {
  return galaxy_steps >= 1.0f ? std::ceil(static_cast<double>(galaxy_steps)) : 1.0;
}

}  // namespace

// With an edge of 1024 and 128 steps a row costs 131,072, so the default budget gives 256 rows and
// four bands a face; with 1000 rows done only 24 are left.
uint32_t cube_band_rows(uint32_t size, float galaxy_steps, uint32_t rows_done, uint64_t budget) {
  if (size == 0) return 0;
  const double per_row = static_cast<double>(size) * counted_steps(galaxy_steps);  // texel-steps of one row
  // Comparing as doubles first keeps a huge or infinite row cost away from the integer cast, which
  // would be undefined for it.
  uint64_t rows = per_row > static_cast<double>(budget) ? 0 : budget / static_cast<uint64_t>(per_row);
  rows = std::max<uint64_t>(rows, 1);
  const uint32_t left = size > rows_done ? size - rows_done : 0;
  return static_cast<uint32_t>(std::min<uint64_t>(rows, left));
}

uint64_t band_texel_steps(uint32_t size, float galaxy_steps, uint32_t rows) {
  return static_cast<uint64_t>(static_cast<double>(size) * counted_steps(galaxy_steps)) * rows;
}

uint64_t measured_band_budget(uint64_t last_budget, uint64_t last_texel_steps, double last_seconds) {
  // Written as a negated test so that a NaN duration is refused along with zero and negative ones.
  if (!(last_seconds > 0.0) || last_texel_steps == 0) return last_budget;
  const double wanted = static_cast<double>(last_texel_steps) / last_seconds * MEASURED_BAND_SECONDS;
  // A band is at least one row, which may be more than its budget.
  const double last_band = static_cast<double>(std::max(last_budget, last_texel_steps));
  // For example, 262,144 steps in 5 ms ask for about 1,310,720, but doubling caps the next budget
  // at 524,288; in 50 ms they ask for about 131,072, and that drop is taken at once.
  const double next = std::min({wanted, 2.0 * last_band, static_cast<double>(CUBE_BAND_BUDGET)});
  return std::max<uint64_t>(1, static_cast<uint64_t>(next));
}

BandPacing BandPacing::measured_on_cpu() {
  BandPacing p;
  p.measured = true;
  p.budget = FIRST_MEASURED_BUDGET;
  p.seconds = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  return p;
}

}  // namespace orvessa::render
