#include "sim/nearest_star.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "sim/sim.h"

namespace orvessa {

namespace {

// A float offset lies within 2^-24 of its position less the centre, relative
// to that offset's length, which is at most the star's distance from the
// camera plus the camera's from the centre. The bound is 16 times that, which
// also covers the rounding of the passes in doubles.
constexpr double SLACK = 0x1p-20;

// The largest squared float-offset distance at which a star may still be the
// nearest, when the least squared float-offset distance is `least_sq`.
double candidate_limit(double least_sq, double camera_from_centre) {
  const double reach = (std::sqrt(least_sq) * (1.0 + SLACK) + 2.0 * camera_from_centre * SLACK) / (1.0 - SLACK);
  return reach * reach;
}

// The nearest of the `count` stars index(0), index(1), ... (rising), measured
// from their records: the first strictly nearer one wins, as in a pass over
// the whole set.
template <class Index>
NearestStar nearest_among(const Vec3d& camera, std::span<const StarRecord> stars, size_t count, Index index) {
  size_t best = 0;
  double best_sq = std::numeric_limits<double>::infinity();
  for (size_t k = 0; k < count; ++k) {
    const size_t i = index(k);
    const double d = vlength_sq(vsub(stars[i].position, camera));
    if (d < best_sq) {
      best_sq = d;
      best = i;
    }
  }
  return {best, std::sqrt(best_sq)};
}

}  // namespace

NearestStar nearest_by_offsets(const Vec3d& camera, const Vec3d& centre, std::span<const render::StarIn> instances,
                               std::span<const StarRecord> stars) {
  if (instances.size() != stars.size()) return nearest_among(camera, stars, stars.size(), [](size_t k) { return k; });
  const Vec3d q = vsub(camera, centre);
  const double q_length = vlength(q);
  // A star's squared distance from the camera by its float offset.
  const auto offset_sq = [&](size_t i) {
    const render::Vec4f& o = instances[i].pos_lum;
    const double dx = o[0] - q[0], dy = o[1] - q[1], dz = o[2] - q[2];
    return dx * dx + dy * dy + dz * dz;
  };
  double least_sq = std::numeric_limits<double>::infinity();
  double limit = least_sq;
  std::vector<uint32_t> candidates;
  size_t prune_at = 64;
  for (size_t i = 0; i < stars.size(); ++i) {
    const double d_sq = offset_sq(i);
    if (!(d_sq <= limit)) continue;
    if (d_sq < least_sq) {
      least_sq = d_sq;
      limit = candidate_limit(least_sq, q_length);
    }
    candidates.push_back(static_cast<uint32_t>(i));
    if (candidates.size() >= prune_at) {
      // Those the nearer star found since rules out go; in a crowd that
      // stays, the list may grow.
      std::erase_if(candidates, [&](uint32_t k) { return !(offset_sq(k) <= limit); });
      prune_at = std::max(prune_at, 2 * candidates.size());
    }
  }
  // The candidates are in the set's order and hold every star that may be the nearest.
  return nearest_among(camera, stars, candidates.size(), [&candidates](size_t k) { return size_t{candidates[k]}; });
}

}  // namespace orvessa
