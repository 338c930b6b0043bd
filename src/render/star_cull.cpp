#include "render/star_cull.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "astro/star_meter.h"
#include "platform/worker_pool.h"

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

namespace {

// Stars a piece of the choice has at least: a smaller list is chosen on the
// calling thread alone.
constexpr size_t CULL_PIECE = size_t{1} << 16;

// The clip rows that place a star on screen, and how far off the view's
// centre (in clip x and y over clip w) a sprite may sit and still reach in.
struct ViewReach {
  std::array<double, 4> x, y, w;
  double reach_x, reach_y;
  double tolerance;  // per light-year of distance: the GPU's float rounding, many times over
};

ViewReach view_reach(const Globals& g) {
  ViewReach v{};
  const Mat4f& m = g.view_proj;  // by column
  for (int c = 0; c < 4; ++c) {
    v.x[c] = m[4 * c + 0];
    v.y[c] = m[4 * c + 1];
    v.w[c] = m[4 * c + 3];
  }
  v.reach_x = 1.0 + 2.0 * SPRITE_REACH_PX * static_cast<double>(g.screen[2]);
  v.reach_y = 1.0 + 2.0 * SPRITE_REACH_PX * static_cast<double>(g.screen[3]);
  auto length = [](const std::array<double, 4>& r) { return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]); };
  v.tolerance = 1e-4 * (length(v.x) + length(v.y) + std::max(v.reach_x, v.reach_y) * length(v.w));
  return v;
}

// |x| <= reach_x w and |y| <= reach_y w, give or take the tolerance; behind
// the camera (w < 0) no star but one within rounding of its plane passes.
bool may_reach_view(const ViewReach& v, double dx, double dy, double dz, double distance) {
  const double x = v.x[0] * dx + v.x[1] * dy + v.x[2] * dz + v.x[3];
  const double y = v.y[0] * dx + v.y[1] * dy + v.y[2] * dz + v.y[3];
  const double w = v.w[0] * dx + v.w[1] * dy + v.w[2] * dz + v.w[3];
  const double slack = v.tolerance * distance;
  return std::fabs(x) <= v.reach_x * w + slack && std::fabs(y) <= v.reach_y * w + slack;
}

}  // namespace

void lit_stars(std::span<const StarIn> stars, const Globals& g, std::vector<uint32_t>& out) {
  out.clear();
  const double floor = LIT_FLUX_MARGIN * lit_flux_floor(g);
  if (!std::isfinite(floor)) return;
  const ViewReach view = view_reach(g);
  const float cx = g.cam_stars[0], cy = g.cam_stars[1], cz = g.cam_stars[2];
  // Near the galaxy's centre the list is a million stars, chosen again on
  // every frame that moves: split over the CPUs, each piece in order.
  const auto choose = [&](std::vector<uint32_t>& lit, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const Vec4f& p = stars[i].pos_lum;
      const float dx = p[0] - cx, dy = p[1] - cy, dz = p[2] - cz;
      const double d2 = std::max(static_cast<double>(dx * dx + dy * dy + dz * dz), 1e-12);
      // flux >= floor, without a division; a luminosity that is not a number is left out.
      if (!(static_cast<double>(p[3]) >= floor * d2)) continue;
      if (may_reach_view(view, dx, dy, dz, std::sqrt(d2))) lit.push_back(static_cast<uint32_t>(i));
    }
  };
  if (stars.size() < 2 * CULL_PIECE) {
    choose(out, 0, stars.size());
    return;
  }
  const std::vector<std::vector<uint32_t>> pieces =
      platform::parallel_pieces(stars.size(), CULL_PIECE, [] { return std::vector<uint32_t>(); }, choose);
  for (const std::vector<uint32_t>& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
}

float lit_index_of(std::span<const uint32_t> lit, float hidden) {
  if (!(hidden >= 0.0f)) return -1.0f;
  const auto at = std::lower_bound(lit.begin(), lit.end(), static_cast<uint32_t>(hidden));
  if (at == lit.end() || static_cast<float>(*at) != hidden) return -1.0f;
  return static_cast<float>(at - lit.begin());
}

}  // namespace orvessa::render
