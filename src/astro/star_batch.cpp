#include "astro/star_batch.h"

#include <algorithm>

#include "astro/vec_math.h"
#include "platform/memory.h"

namespace orvessa {

namespace {

// Stars per piece of the packed lists; the index is one piece on its own.
constexpr size_t PIECE = size_t{1} << 16;

// The star pass draws each star at its offset from the set's centre, in
// 32-bit floats, with its visual luminosity and colour. The colour's w is
// filled in once the whole set is counted.
render::StarIn star_instance(const StarRecord& star, const std::array<double, 3>& centre) {
  return {{static_cast<float>(star.position[0] - centre[0]), static_cast<float>(star.position[1] - centre[1]),
           static_cast<float>(star.position[2] - centre[2]), static_cast<float>(star.visual_luminosity)},
          {star.color[0], star.color[1], star.color[2], 0.0f}};
}

}  // namespace

void prepare_star_batch(StarBatch& batch, platform::WorkerPool* pool) {
  const std::vector<StarRecord>& stars = batch.stars;
  const size_t n = stars.size();
  // Fresh blocks of tens of megabytes: large pages make them quick to fill
  // here and quick to give back on the main thread when the set is replaced.
  batch.instances.reserve(n);
  platform::advise_huge_pages(batch.instances.data(), n * sizeof(render::StarIn));
  batch.instances.resize(n);
  const size_t pieces = (n + PIECE - 1) / PIECE;
  std::vector<StarMeter> meters(pieces);
  // Task 0, the index, is the longest and goes first.
  platform::run_tasks_on(pool, pieces + 1, [&](unsigned, size_t t) {
    if (t == 0) {
      batch.index = build_star_index(stars);
      return;
    }
    const size_t begin = (t - 1) * PIECE, end = std::min(n, begin + PIECE);
    StarMeter& meter = meters[t - 1];
    for (size_t i = begin; i < end; ++i) {
      batch.instances[i] = star_instance(stars[i], batch.center);
      meter.add(vsub(stars[i].position, batch.center), stars[i].visual_luminosity);
    }
  });
  batch.meter = StarMeter{};
  for (const StarMeter& m : meters) batch.meter.merge(m);
  // Every sprite learns how crowded its set is, so that the star pass keeps
  // the sprites of a crowded set points.
  const float density = static_cast<float>(batch.meter.density());
  for (render::StarIn& instance : batch.instances) instance.color[3] = density;
  batch.prepared = true;
}

}  // namespace orvessa
