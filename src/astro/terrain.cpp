/*
 * Builds a height in layers: continents, ridges scaled by the continents' land mask, craters, then
 * lava flattening, the clamp and the sea. The seed acts only by shifting the noise domains.
 */
#include "astro/terrain.h"

#include <algorithm>
#include <cmath>

#include "astro/terrain_constants.h"

namespace orvessa {

using namespace terrain;

namespace {

float fract(float x) { return x - std::floor(x); }

float smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// scale x u + shift, per component.
Vec3f shifted(const Vec3f& u, float scale, const Vec3f& shift) {
  return {u[0] * scale + shift[0], u[1] * scale + shift[1], u[2] * scale + shift[2]};
}

}  // namespace

float terrain_height(const BodyTerrain& body, const Vec3f& u, int octaves) {
  const float s = body.seed;
  const Vec3f so = {fract(s * SEED_F1) * SEED_S1, fract(s * SEED_F2) * SEED_S2, fract(s * SEED_F3) * SEED_S3};
  const float cont = fbm_noise3(shifted(u, CONT_SCALE, so), CONT_OCTAVES);
  const float mask = smoothstep(LAND_LOW, LAND_HIGH, cont);
  // The seed offset's components are rotated, so ridges and continents get different shifts.
  const float ridge = ridged_noise3(shifted(u, RIDGE_SCALE, {so[2], so[0], so[1]}), octaves);
  // A cont of 0.1 gives a mask of 0.5, so the ridges act at 0.25 + 0.75 x 0.5 = 0.625 of their
  // strength.
  float h = CONT_WEIGHT * cont + (ridge - RIDGE_BASE) * RIDGE_WEIGHT * (SEA_FLOOR_RIDGES + (1.0f - SEA_FLOOR_RIDGES) * mask);
  if (body.craters > 0.0f) {
    // The roles are swapped here: the seed offset is scaled and the direction is added.
    const Vec3f big = shifted(so, CRATER_SHIFT_1, u), small = shifted(so, CRATER_SHIFT_2, u);
    h += body.craters *
         (CRATER_WEIGHT_1 * cellular_noise3(big, CRATER_SCALE_1) + CRATER_WEIGHT_2 * cellular_noise3(small, CRATER_SCALE_2));
  }
  const auto kind = static_cast<SurfaceKind>(body.surface);
  if (kind == SurfaceKind::Lava) h *= LAVA_FLATTEN;
  h = std::clamp(h, -HEIGHT_LIMIT, HEIGHT_LIMIT);
  const bool liquid = kind == SurfaceKind::EarthLike || kind == SurfaceKind::Habitable || kind == SurfaceKind::Lava;
  // Follows the flattening, so a lava sea keeps its level: 0.6 gives (1.2 - 1) x 0.8 = 0.16.
  if (liquid && body.sea_level > 0.0f) h = std::max(h, (2.0f * body.sea_level - 1.0f) * SEA_RANGE);
  return h;
}

}  // namespace orvessa
