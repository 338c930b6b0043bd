#include "render/galaxy_cube.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "astro/galaxy_model.h"
#include "render/gpu/objects.h"

namespace orvessa::render {

using namespace gpu;

namespace {

double smooth(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Stellar density and dust at p, as the face shader has them without detail.
std::pair<double, double> stars_and_dust(double x, double y, double z) {
  const double r = std::sqrt(x * x + z * z);
  const double flare = 1.0 + r / 30000.0;
  const double k = 1.0 / std::tan(0.226893);
  const double phase = std::atan2(z, x) - std::log(std::max(r, 1500.0) / 4000.0) * k + 0.9;
  const double fade = smooth(3500.0, 9000.0, r);
  const double arm = arm_strength(x, z);
  const double lane = std::max(std::pow(0.5 + 0.5 * std::cos(2.0 * phase - 0.35), 14.0),
                               0.6 * std::pow(0.5 + 0.5 * std::cos(2.0 * phase + 1.9 - 0.35), 18.0)) * fade;
  const double cutoff = 1.0 - smooth(44000.0, 55000.0, r);
  const double dz = y / (330.0 * flare);
  double dust = std::exp(-r / 16000.0) * std::exp(-dz * dz) * (0.15 + 1.2 * lane + 0.4 * arm) * cutoff;
  dust = dust * smooth(1800.0, 5000.0, r) + 0.15 * std::exp(-r / 1500.0) * std::exp(-4.0 * dz * dz);
  return {galaxy_sample(x, y, z).density, dust};
}

// The face shader's red channel along one ray (old-star colour 1), 48 steps.
double march(const Vec4f& cam, const std::array<double, 3>& d) {
  const double ox = cam[0], oy = cam[1], oz = cam[2];
  const double b = ox * d[0] + oy * d[1] + oz * d[2];
  const double h = b * b - (ox * ox + oy * oy + oz * oz - 58000.0 * 58000.0);
  if (h < 0.0) return 0.0;
  double t0 = std::max(-b - std::sqrt(h), 0.0), t1 = -b + std::sqrt(h);
  if (std::fabs(d[1]) > 1e-6) {
    const double ta = (9000.0 - oy) / d[1], tb = (-9000.0 - oy) / d[1];
    t0 = std::max(t0, std::min(ta, tb));
    t1 = std::min(t1, std::max(ta, tb));
  } else if (std::fabs(oy) > 9000.0) {
    return 0.0;
  }
  const double t_min = std::max(t0, 2.0);
  if (t1 <= t_min) return 0.0;
  constexpr int STEPS = 48;
  double col = 0.0, trans = 1.0, t_prev = t_min;
  for (int i = 0; i < STEPS && trans >= 0.002; ++i) {
    const double t = t_min * std::pow(t1 / t_min, (i + 0.5) / STEPS);
    const double dt = t - t_prev;
    t_prev = t;
    const auto [stars, dust] = stars_and_dust(ox + d[0] * t, oy + d[1] * t, oz + d[2] * t);
    const double near = smooth(0.6 * cam[3], 1.1 * cam[3], t);
    const double tau = 0.78 * dust * dt * 0.012;
    col += trans * stars * near * dt * (tau > 1e-5 ? (1.0 - std::exp(-tau)) / tau : 1.0);
    trans *= std::exp(-tau);
  }
  return col;
}

}  // namespace

SkyLevel sky_level(const Vec4f& camera) {
  SkyLevel level;
  int count = 0;
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      for (int k = -1; k <= 1; ++k) {
        if (i == 0 && j == 0 && k == 0) continue;
        const double n = std::sqrt(double(i * i + j * j + k * k));
        const double v = march(camera, {i / n, j / n, k / n});
        level.brightest = std::max(level.brightest, v);
        level.mean += v;
        ++count;
      }
  level.mean /= count;
  return level;
}

float sky_scale(const Vec4f& camera, float brightness) {
  const double mean = sky_level(camera).mean * brightness;
  return mean > SKY_CEILING ? static_cast<float>(SKY_CEILING / mean) : 1.0f;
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
