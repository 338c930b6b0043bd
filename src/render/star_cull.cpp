#include "render/star_cull.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "astro/star_meter.h"

namespace orvessa::render {

double lit_flux_floor(const Globals& g) {
  const double limit = g.params2[0];
  const double gain = static_cast<double>(g.params[2]) * static_cast<double>(g.params[3]);
  if (!std::isfinite(limit) || !(gain > 0.0)) return std::numeric_limits<double>::infinity();
  // excess >= log10(1 + floor / (0.06 gain)) / 0.24, and the flux is
  // REFERENCE_FLUX x 10^(0.4 (excess - limit)).
  return REFERENCE_FLUX * std::pow(10.0, -0.4 * limit) *
         std::pow(1.0 + MIN_SPRITE_BRIGHTNESS / (SPRITE_INTENSITY_SCALE * gain), 0.4 / 0.24);
}

void lit_stars(std::span<const StarIn> stars, const Globals& g, std::vector<uint32_t>& out) {
  out.clear();
  const double floor = LIT_FLUX_MARGIN * lit_flux_floor(g);
  if (!std::isfinite(floor)) return;
  const float cx = g.cam_stars[0], cy = g.cam_stars[1], cz = g.cam_stars[2];
  for (size_t i = 0; i < stars.size(); ++i) {
    const Vec4f& p = stars[i].pos_lum;
    const float dx = p[0] - cx, dy = p[1] - cy, dz = p[2] - cz;
    const double d2 = std::max(static_cast<double>(dx * dx + dy * dy + dz * dz), 1e-12);
    // flux >= floor, without a division; a luminosity that is not a number is left out.
    if (static_cast<double>(p[3]) >= floor * d2) out.push_back(static_cast<uint32_t>(i));
  }
}

float lit_index_of(std::span<const uint32_t> lit, float hidden) {
  if (!(hidden >= 0.0f)) return -1.0f;
  const auto at = std::lower_bound(lit.begin(), lit.end(), static_cast<uint32_t>(hidden));
  if (at == lit.end() || static_cast<float>(*at) != hidden) return -1.0f;
  return static_cast<float>(at - lit.begin());
}

}  // namespace orvessa::render
