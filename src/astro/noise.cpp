/*
 * Builds terrain height from hashed lattice cells, with no stored tables or state. A point is
 * split into a cell and a fraction, offset_cell picks the neighbours, and hash31i turns each into
 * repeatable random values through pcg3d. gradient_noise3 blends these at the cell corners, and
 * the fbm and ridged sums call it once per octave; cellular_noise3 uses the same hashes to place
 * craters.
 */
#include "astro/noise.h"

#include <algorithm>
#include <cmath>

#include "astro/noise_constants.h"

namespace orvessa {

using namespace noise;

namespace {

// The order matters: the second and third lines use words already changed above them. Overflow
// wraps, as unsigned arithmetic does.
void pcg_round(Hash3& v) {
  v[0] += v[1] * v[2];
  v[1] += v[2] * v[0];
  v[2] += v[0] * v[1];
}

// Slope and curvature are both zero at 0 and 1, so neighbouring cells join without visible
// creases.
float fade(float t) { return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f); }
float mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }

float smoothstep(float a, float b, float t) {
  float k = (t - a) / (b - a);
  k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
  return k * k * (3.0f - 2.0f * k);
}

Cell3 offset_cell(const Cell3& c, int dx, int dy, int dz) {
  // Wrapping 32-bit addition, as the shader's integer vectors do.
  return {static_cast<int32_t>(static_cast<uint32_t>(c[0]) + static_cast<uint32_t>(dx)),
          static_cast<int32_t>(static_cast<uint32_t>(c[1]) + static_cast<uint32_t>(dy)),
          static_cast<int32_t>(static_cast<uint32_t>(c[2]) + static_cast<uint32_t>(dz))};
}

// Without the shift, the origin would map to itself and be a zero of the noise in every octave.
Vec3f step_octave(const Vec3f& p, float lacunarity, const float (&shift)[3]) {
  return {p[0] * lacunarity + shift[0], p[1] * lacunarity + shift[1], p[2] * lacunarity + shift[2]};
}

}  // namespace

Hash3 pcg3d(Hash3 v) {
  for (uint32_t& x : v) x = x * PCG_MULTIPLIER + PCG_INCREMENT;
  pcg_round(v);
  for (uint32_t& x : v) x ^= x >> PCG_SHIFT;
  pcg_round(v);
  return v;
}

// The largest word rounds up to 2^32 as a float, so exactly 1 can occur.
Vec3f hash31i(const Cell3& cell) {
  const Hash3 h = pcg3d({static_cast<uint32_t>(cell[0]), static_cast<uint32_t>(cell[1]), static_cast<uint32_t>(cell[2])});
  return {static_cast<float>(h[0]) * HASH_TO_UNIT, static_cast<float>(h[1]) * HASH_TO_UNIT,
          static_cast<float>(h[2]) * HASH_TO_UNIT};
}

// Casting a float outside the 32-bit range is undefined in C++, so such values are caught first.
// The negated test also catches NaN, which becomes cell 0.
int32_t lattice_cell(float x) {
  const float f = std::floor(x);
  if (!(f > -2147483648.0f)) return f < 0.0f ? INT32_MIN : 0;  // the lowest value, or a NaN
  if (f >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(f);
}

float gradient_noise3(const Vec3f& p) {
  const Vec3f i = {std::floor(p[0]), std::floor(p[1]), std::floor(p[2])};
  const Vec3f f = {p[0] - i[0], p[1] - i[1], p[2] - i[2]};
  const Cell3 c = {lattice_cell(p[0]), lattice_cell(p[1]), lattice_cell(p[2])};
  const Vec3f u = {fade(f[0]), fade(f[1]), fade(f[2])};
  // n[z][y][x]: the corner value at offset (x, y, z).
  float n[2][2][2];
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        const Vec3f h = hash31i(offset_cell(c, x, y, z));
        const Vec3f d = {f[0] - static_cast<float>(x), f[1] - static_cast<float>(y), f[2] - static_cast<float>(z)};
        // Each hash value is spread to [-1, 1] as a gradient component and dotted with the offset
        // from that corner, so a corner contributes 0 at its own position.
        n[z][y][x] = (h[0] * 2.0f - 1.0f) * d[0] + (h[1] * 2.0f - 1.0f) * d[1] + (h[2] * 2.0f - 1.0f) * d[2];
      }
  const float y0 = mix(mix(n[0][0][0], n[0][0][1], u[0]), mix(n[0][1][0], n[0][1][1], u[0]), u[1]);
  const float y1 = mix(mix(n[1][0][0], n[1][0][1], u[0]), mix(n[1][1][0], n[1][1][1], u[0]), u[1]);
  return mix(y0, y1, u[2]) * GNOISE_SCALE;
}

float fbm_noise3(Vec3f p, int octaves) {
  float a = 0.5f, s = 0.0f;
  for (int o = 0; o < octaves; ++o, a *= 0.5f) {
    s += a * gradient_noise3(p);
    p = step_octave(p, FBM_LACUNARITY, FBM_SHIFT);
  }
  return s;
}

float ridged_noise3(Vec3f p, int octaves) {
  float a = 0.5f, s = 0.0f, w = 1.0f, n = 0.0f;
  for (int o = 0; o < octaves; ++o, a *= 0.5f) {
    // Crests form where the noise crosses zero, and squaring sharpens them.
    const float k = 1.0f - std::fabs(gradient_noise3(p));
    const float r = k * k;
    s += a * r * w;
    n += a;
    // Detail gathers on crests: noise 0.5 gives r = 0.25 and weight 0.4 for the next octave, while
    // r of 0.625 or more gives full weight.
    w = std::clamp(RIDGED_WEIGHT_GAIN * r, 0.0f, 1.0f);
    p = step_octave(p, RIDGED_LACUNARITY, RIDGED_SHIFT);
  }
  return s / n;
}

float cellular_noise3(const Vec3f& p, float scale) {
  const Vec3f q = {p[0] * scale, p[1] * scale, p[2] * scale};
  const Cell3 c = {lattice_cell(q[0]), lattice_cell(q[1]), lattice_cell(q[2])};
  float h = 0.0f;
  // One neighbour each way is enough: the largest radius is 0.5 cells and the reach 1.6 radii, so
  // a crater extends at most 0.8 cells from its centre.
  for (int z = -1; z <= 1; ++z)
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x) {
        const Cell3 cell = offset_cell(c, x, y, z);
        const Vec3f r = hash31i(cell);
        if (r[0] > CRATER_PRESENCE) continue;  // rejected on the hash, before any distance
        const float dx = q[0] - (static_cast<float>(cell[0]) + r[0]);
        const float dy = q[1] - (static_cast<float>(cell[1]) + r[1]);
        const float dz = q[2] - (static_cast<float>(cell[2]) + r[2]);
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float rad = CRATER_RADIUS_MIN + CRATER_RADIUS_SPAN * r[1] * r[1];
        const float t = d / rad;
        if (t >= CRATER_EXTENT) continue;
        const float rim = CRATER_RIM_HEIGHT * std::exp(-CRATER_RIM_SHARPNESS * (t - 1.0f) * (t - 1.0f));
        // Both branches give the full rim height 0.35 at t = 1, so the surface has no step there.
        // The centre lies near -0.6, and the outer slope reaches 0 at 1.6 radii.
        const float shape = t < 1.0f ? CRATER_BOWL_DEPTH * (t * t - 1.0f) + rim
                                     : rim * (1.0f - smoothstep(1.0f, CRATER_EXTENT, t));
        // Scaling by the radius makes wide craters deeper; overlapping craters add up.
        h += shape * rad;
      }
  return h;
}

}  // namespace orvessa
