#pragma once
// Double-precision working of the body shader's recipes, written from their
// descriptions and not from the shader: the values the GPU probes are held
// against. The noise comes from the CPU twins (held against the GPU's own
// noise by the prelude tests), everything around it is worked here.
#include <algorithm>
#include <array>
#include <cmath>

#include "astro/noise.h"

namespace orvessa::test {

using D3 = std::array<double, 3>;

inline constexpr double REF_PI = 3.14159265358979;

inline double dot3(const D3& a, const D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double len3(const D3& a) { return std::sqrt(dot3(a, a)); }
inline D3 add3(const D3& a, const D3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline D3 scale3(const D3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline D3 norm3(const D3& a) { return scale3(a, 1.0 / len3(a)); }
inline D3 cross3d(const D3& a, const D3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

inline double smoothstep_ref(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Near and far roots of a ray against the sphere of radius r at the origin; (1, -1) for a miss.
inline std::array<double, 2> sphere_roots(const D3& ro, const D3& rd, double r) {
  const double b = dot3(ro, rd), c = dot3(ro, ro) - r * r, disc = b * b - c;
  if (disc < 0.0) return {1.0, -1.0};
  const double s = std::sqrt(disc);
  return {-b - s, -b + s};
}

// ---- Atmosphere: single scattering with Chapman optical depths toward the star ----

struct AtmosphereRef {
  double top = 0, hr = 0, hm = 0, beta_m = 0;  // per radius
  D3 beta_r{}, mie_colour{1, 1, 1};
};

inline double chapman_ref(double x, double h, double cos_chi) {
  const double c = std::sqrt(x + h);
  if (cos_chi >= 0.0) return c / (c * cos_chi + 1.0) * std::exp(-h);
  const double x0 = std::sqrt(std::max(1.0 - cos_chi * cos_chi, 0.0)) * (x + h);
  return 2.0 * std::sqrt(x0) * std::exp(std::clamp(x - x0, -80.0, 80.0)) - c / (1.0 - c * cos_chi) * std::exp(-h);
}

inline double light_depth_ref(const D3& p, const D3& l, double scale_height) {
  const double r = len3(p);
  return scale_height *
         chapman_ref(1.0 / scale_height, std::max(r - 1.0, 0.0) / scale_height, dot3(scale3(p, 1.0 / r), l));
}

struct ScatterRef {
  D3 inscatter{}, trans{1, 1, 1};
};

// `light` = irradiance x exposure times the star's colour; `samples` 10, 16, 22 or 28.
inline ScatterRef atmosphere_ref(const AtmosphereRef& a, const D3& light, const D3& l, const D3& ro, const D3& rd,
                                 double t0, double t1, bool surface_hit, double jitter, int samples) {
  ScatterRef out;
  if (a.top <= 0.0 || !(t1 > t0)) return out;
  const double focus = surface_hit ? t1 : std::clamp(-dot3(ro, rd), t0, t1);
  const double split = (focus - t0) / std::max(t1 - t0, 1e-9);
  double od_r = 0, od_m = 0, t_prev = t0;
  std::array<double, 3> sum_r{}, sum_m{};
  for (int i = 0; i < samples; ++i) {
    const double u = (i + jitter) / samples;
    double t;
    if (u < split) {
      const double v = u / std::max(split, 1e-6);
      t = focus - (focus - t0) * (1.0 - v) * (1.0 - v);
    } else {
      const double v = (u - split) / std::max(1.0 - split, 1e-6);
      t = focus + (t1 - focus) * v * v;
    }
    const double dt = std::max(t - t_prev, 0.0);
    t_prev = t;
    const D3 p = add3(ro, scale3(rd, t));
    const double alt = std::max(len3(p) - 1.0, 0.0);
    const double dr = std::exp(-alt / a.hr) * dt, dm = std::exp(-alt / a.hm) * dt;
    od_r += dr;
    od_m += dm;
    const std::array<double, 2> shadow = sphere_roots(p, l, 1.0);
    if (shadow[0] > 0.0 && shadow[1] > 0.0) continue;
    const double lr = light_depth_ref(p, l, a.hr), lm = light_depth_ref(p, l, a.hm);
    for (int k = 0; k < 3; ++k) {
      const double att = std::exp(-(a.beta_r[k] * (od_r + lr) + 1.1 * a.beta_m * (od_m + lm)));
      sum_r[k] += att * dr;
      sum_m[k] += att * dm;
    }
  }
  const double mu = dot3(rd, l), g = 0.76;
  const double phase_r = 3.0 / (16.0 * REF_PI) * (1.0 + mu * mu);
  const double phase_m = 3.0 / (8.0 * REF_PI) * (1.0 - g * g) * (1.0 + mu * mu) /
                         ((2.0 + g * g) * std::pow(std::max(1.0 + g * g - 2.0 * g * mu, 1e-4), 1.5));
  for (int k = 0; k < 3; ++k) {
    out.inscatter[k] =
        light[k] * (sum_r[k] * a.beta_r[k] * phase_r + sum_m[k] * a.beta_m * a.mie_colour[k] * phase_m);
    out.trans[k] = std::exp(-(a.beta_r[k] * od_r + 1.1 * a.beta_m * od_m));
  }
  return out;
}

// ---- Noise-driven recipes -----------------------------------------------------------

inline std::array<float, 3> seed_offset_ref(float s) {
  auto fr = [](float x) { return x - std::floor(x); };
  return {fr(0.1731f * s) * 97.0f, fr(0.2713f * s) * 89.0f, fr(0.3917f * s) * 83.0f};
}

// Value noise: the x of the lattice hash at the eight corners, smoothly interpolated.
inline float vnoise_ref(const Vec3f& p) {
  const Cell3 c = {lattice_cell(p[0]), lattice_cell(p[1]), lattice_cell(p[2])};
  auto fade = [](float t) { return t * t * (3.0f - 2.0f * t); };
  auto lerp = [](float a, float b, float t) { return a * (1.0f - t) + b * t; };
  auto at = [&](int x, int y, int z) { return hash31i({c[0] + x, c[1] + y, c[2] + z})[0]; };
  const float u = fade(p[0] - std::floor(p[0])), v = fade(p[1] - std::floor(p[1])), w = fade(p[2] - std::floor(p[2]));
  const float y0 = lerp(lerp(at(0, 0, 0), at(1, 0, 0), u), lerp(at(0, 1, 0), at(1, 1, 0), u), v);
  const float y1 = lerp(lerp(at(0, 0, 1), at(1, 0, 1), u), lerp(at(0, 1, 1), at(1, 1, 1), u), v);
  return lerp(y0, y1, w);
}

// Procedural ring density at radius r: two beating sines, two grain noises,
// a gap at 72 % of the width and soft edges, times the opacity.
inline double ring_density_ref(double inner, double outer, double opacity, float seed, float r) {
  if (r < inner || r > outer) return 0.0;
  const float u = static_cast<float>((r - inner) / (outer - inner));
  const double s = seed;
  double d = 0.55 + 0.45 * std::sin(91.0 * u + s) * std::sin(37.0 * u + 2.0 * s);
  d *= 0.6 + 0.4 * vnoise_ref({400.0f * u, seed, 0.0f});
  d *= 0.7 + 0.3 * vnoise_ref({2400.0f * u, 3.0f * seed, 1.0f});
  const double gap = 40.0 * (u - 0.72);
  d *= 1.0 - 0.9 * std::exp(-gap * gap);
  d *= smoothstep_ref(0.0, 0.03, u) * (1.0 - smoothstep_ref(0.94, 1.0, u));
  return std::clamp(d, 0.0, 1.0) * opacity;
}

// Procedural cloud cover at the unit normal n at animation time 0 (no drift yet).
inline double cloud_cover_ref(double cov, float seed, const Vec3f& n) {
  if (cov <= 0.0) return 0.0;
  if (cov >= 0.999) return 1.0;
  const std::array<float, 3> so = seed_offset_ref(seed);
  auto at = [&](float k, std::array<float, 3> shift, const Vec3f& extra) {
    return Vec3f{k * n[0] + extra[0] + shift[0], k * n[1] + extra[1] + shift[1], k * n[2] + extra[2] + shift[2]};
  };
  const Vec3f zero{0, 0, 0};
  const Vec3f w = {fbm_noise3(at(2.0f, so, zero), 3), fbm_noise3(at(2.0f, {so[1], so[2], so[0]}, zero), 3),
                   fbm_noise3(at(2.0f, {so[2], so[0], so[1]}, zero), 3)};
  const double v = 0.5 + 0.8 * fbm_noise3(at(3.5f, so, {0.8f * w[0], 0.8f * w[1], 0.8f * w[2]}), 6);
  const double bands = 0.12 * std::cos(9.0 * n[1]);
  return smoothstep_ref(1.0 - cov, 1.3 - cov, v + bands);
}

// ---- Closed forms -------------------------------------------------------------------

// Photosphere brightness relative to the disc's centre at mu = cos(view angle).
inline double limb_ref(double mu) { return 1.0 - 0.6 * (1.0 - mu) - 0.15 * (1.0 - mu) * (1.0 - mu); }

// The sRGB transfer of a stored byte, as a sampler of an sRGB texture returns it.
inline double srgb_ref(int byte) {
  const double c = byte / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace orvessa::test
