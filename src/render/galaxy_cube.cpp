#include "render/galaxy_cube.h"

#include <algorithm>
#include <cmath>

#include "astro/galaxy_model.h"
#include "render/gpu/objects.h"

namespace orvessa::render {

using namespace gpu;

float sky_scale(const Vec4f& camera, float brightness) {
  return static_cast<float>(sky_hold(sky_level({camera[0], camera[1], camera[2]}, camera[3]).mean * brightness));
}

WGPUTextureFormat cube_format(bool rg11b10_renderable) {
  return rg11b10_renderable ? WGPUTextureFormat::RG11B10Ufloat : WGPUTextureFormat::RGBA16Float;
}

uint64_t cube_bytes(uint32_t size, WGPUTextureFormat format) {
  const uint64_t texel = format == WGPUTextureFormat::RG11B10Ufloat ? 4 : 8;
  return texel * size * size * CUBE_FACES;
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
  d.nextInChain = &cube_binding.chain;
  d.label = to_wgpu("galaxy cube");
  d.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding;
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

uint32_t cube_band_rows(uint32_t size, float galaxy_steps, uint32_t rows_done) {
  if (size == 0) return 0;
  // NaN and anything below one step count as one step.
  const double steps = galaxy_steps >= 1.0f ? std::ceil(static_cast<double>(galaxy_steps)) : 1.0;
  const double per_row = static_cast<double>(size) * steps;  // texel-steps of one row
  uint64_t rows = per_row > static_cast<double>(CUBE_BAND_BUDGET)
                      ? 0
                      : CUBE_BAND_BUDGET / static_cast<uint64_t>(per_row);
  rows = std::max<uint64_t>(rows, 1);
  const uint32_t left = size > rows_done ? size - rows_done : 0;
  return static_cast<uint32_t>(std::min<uint64_t>(rows, left));
}

}  // namespace orvessa::render
