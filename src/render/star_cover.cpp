#include "render/star_cover.h"

#include <algorithm>
#include <cmath>

namespace orvessa::render {

namespace {

// The body shader's black_hole(): a ray that passes the hole closer than
// this fraction of the bound radius leaves alpha 1 behind; one from inside
// this fraction of the squared bound radius sees nothing but the lensed sky.
constexpr double OPAQUE_IMPACT = 0.7;
constexpr double OPAQUE_INSIDE = 0.9;
// Far more than either shader's float rounding, in the sine and in the angle.
constexpr double RELATIVE_MARGIN = 1e-4;
constexpr double ANGLE_MARGIN = 1e-4;

// A black hole whose lensing region the body shader draws: not below a
// pixel, by its test in the same float arithmetic.
bool drawn_black_hole(const Body& b) { return black_hole(b) && b.info[3] * b.info[0] >= 1.0f; }

// The opaque cone's half-angle, with the margins taken off; 0 for none.
double cover_angle(const Body& b) {
  const double bound = b.info[0];
  // The camera in the body's own frame and radii, as the shader reads it.
  const double ro2 = static_cast<double>(b.cam[0]) * b.cam[0] + static_cast<double>(b.cam[1]) * b.cam[1] +
                     static_cast<double>(b.cam[2]) * b.cam[2];
  if (!std::isfinite(ro2) || !(bound > 0.0)) return 0.0;
  if (ro2 < OPAQUE_INSIDE * bound * bound * (1.0 - RELATIVE_MARGIN)) return WHOLE_SKY_COVER;
  // A ray at angle a from the centre passes it at |o| sin a; the quad over
  // the region reaches past asin(bound / |o|), wider than this cone.
  const double sine = OPAQUE_IMPACT * bound / std::sqrt(ro2) * (1.0 - RELATIVE_MARGIN);
  return std::max(std::asin(std::min(sine, 1.0)) - ANGLE_MARGIN, 0.0);
}

}  // namespace

Vec4f star_cover(std::span<const Body> bodies, bool bodies_drawn) {
  Vec4f cover{};
  if (!bodies_drawn) return cover;
  for (const Body& b : bodies) {
    if (!drawn_black_hole(b)) continue;
    const double angle = cover_angle(b);
    const double axis = std::hypot(b.center[0], b.center[1], b.center[2]);
    if (!(angle > cover[3]) || !(std::fabs(axis - 1.0) < 1e-3)) continue;
    cover = {b.center[0], b.center[1], b.center[2], static_cast<float>(angle)};
  }
  return cover;
}

}  // namespace orvessa::render
