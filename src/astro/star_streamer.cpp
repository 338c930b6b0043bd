// The star streamer. Sections: the two procedural layers and their cells; the
// catalogue scan; one batch, spread over the streamer's worker pool; the
// thread's loop.
#include "astro/star_streamer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <tuple>
#include <vector>

#include "astro/builtin_stars.h"
#include "astro/galaxy_model.h"
#include "astro/object_identity.h"
#include "astro/star_batch.h"
#include "astro/vec_math.h"
#include "base/check.h"
#include "base/parallel.h"
#include "base/splitmix.h"
#include "data/catalogue_state.h"
#include "data/star_physics.h"
#include "platform/give_way.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/thread_priority.h"
#include "platform/usable_cpus.h"
#include "platform/worker_pool.h"

namespace orvessa {

namespace {

constexpr size_t BATCH_CAPACITY = 160000;  // a starting size, not a limit
constexpr size_t CATALOGUE_CHUNK = size_t{1} << 15;
constexpr uint32_t MAX_CELL_STARS = 60000;
constexpr int LUMINOUS_SAMPLE_TRIES = 256;
constexpr double CELL_HALF_DIAGONAL = 0.8661;  // sqrt(3) / 2 rounded up
// With the star pass's zero point of 0.064, a visual luminosity above d^2 times
// this (0.064 x 10^-3.4) is brighter than apparent magnitude 8.5.
constexpr float BRIGHT_CATALOGUE_FACTOR = 2.5478859e-5f;
// Near the Sun the catalogue stands in for every procedural star brighter than
// this as seen from the Sun, and for every one closer than the radius below.
constexpr double CATALOGUE_MAGNITUDE_LIMIT = 10.5;
constexpr double CATALOGUE_NEAR_RADIUS_LY = 15.0;
constexpr uint64_t CELL_SEED_TAIL = 0x5bd1e995ULL;

// Worker buffers grow to tens of megabytes for every batch. Large blocks are
// mapped on their own (allocate_large_block): quick to fill, and given back
// to the system when the batch is made, not kept in the workers' pools.
template <class T>
struct LargeBlockAllocator {
  using value_type = T;
  static constexpr size_t LARGE_BYTES = size_t{4} << 20;

  LargeBlockAllocator() = default;
  template <class U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) {}

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < LARGE_BYTES) return static_cast<T*>(::operator new(bytes));
    void* block = platform::allocate_large_block(bytes);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t n) {
    if (n * sizeof(T) < LARGE_BYTES) {
      ::operator delete(block);
    } else {
      platform::free_large_block(block, n * sizeof(T));
    }
  }
  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }
};

using StarBuffer = std::vector<StarRecord, LargeBlockAllocator<StarRecord>>;

constexpr const char* STAR_WORKER_NAME = "star-cells";

// The streamer thread's ends of its two channels, on their way to it.
struct StreamerChannels {
  Receiver<StreamRequest> requests;
  Sender<StarBatch> batches;
};

// ---- The procedural layers ------------------------------------------------

struct Layer {
  ObjectKind kind;
  double edge;    // cell edge, ly
  double extent;  // stars are kept within this distance of the camera, ly
  uint64_t salt;
  double lambda_factor;  // 1 for the near layer; W x 0.08 for the luminous one
  // Cell ranges per axis, both ends included. Kept in 64 bits so that a range
  // ending at the largest 32-bit cell cannot run away.
  std::array<int64_t, 3> lo{}, hi{};

  int64_t span(int axis) const { return hi[axis] - lo[axis] + 1; }
  size_t columns() const { return static_cast<size_t>(span(0) * span(1)); }
};

// floor(v) as a cell coordinate, saturated to the 32-bit range; NaN gives 0.
int32_t cell_coordinate(double v) {
  if (std::isnan(v)) return 0;
  const double f = std::floor(v);
  if (f <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (f >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(f);
}

Layer make_layer(const Vec3d& camera, ObjectKind kind, double edge, double extent, uint64_t salt,
                 double lambda_factor) {
  Layer layer{kind, edge, extent, salt, lambda_factor};
  for (int a = 0; a < 3; ++a) {
    layer.lo[a] = cell_coordinate((camera[a] - extent) / edge);
    layer.hi[a] = cell_coordinate((camera[a] + extent) / edge);
  }
  return layer;
}

// The generator of one cell: a pure function of the seed, the layer and the cell.
uint64_t cell_state(uint64_t seed, uint64_t salt, const std::array<int32_t, 3>& cell) {
  const uint64_t h = fold_cell_hash(splitmix_mix(seed + 1) ^ salt, cell);
  return splitmix_mix(splitmix_mix(h) ^ CELL_SEED_TAIL);
}

// What every cell task of one batch shares.
struct CellContext {
  Vec3d camera;
  uint64_t seed;
  bool catalogue_present;  // decided once per batch
  const LuminousClassStats* stats;
};

double squared_distance(const Vec3d& a, const Vec3d& b) { return vlength_sq(vsub(a, b)); }

// True when the real catalogue stands in for a procedural star at p: within
// 15 ly of the Sun, or brighter than magnitude 10.5 as seen from it.
bool left_to_catalogue(const Vec3d& p, double luminosity) {
  const double d_sun = std::sqrt(squared_distance(p, SUN_POSITION_LY));
  if (d_sun < CATALOGUE_NEAR_RADIUS_LY) return true;
  const double m =
      4.83 - 2.5 * std::log10(std::max(luminosity, 1e-30) / 0.796) + 5.0 * std::log10(d_sun / 32.615638);
  return m < CATALOGUE_MAGNITUDE_LIMIT;
}

// Draws the stars of one cell and appends those that are kept. A dropped star
// still uses its draws, so a star's number and values never depend on the
// camera or on the catalogue.
void generate_cell(const Layer& layer, const CellContext& ctx, const std::array<int32_t, 3>& cell,
                   StarBuffer& out) {
  const double e = layer.edge;
  const Vec3d centre = {(cell[0] + 0.5) * e, (cell[1] + 0.5) * e, (cell[2] + 0.5) * e};
  const double reach = layer.extent + CELL_HALF_DIAGONAL * e;
  if (!(squared_distance(centre, ctx.camera) <= reach * reach)) return;

  const GalaxySample sample = galaxy_sample(centre[0], centre[1], centre[2]);
  double lambda = sample.density * (e * e * e);
  if (layer.kind == ObjectKind::Luminous) lambda = lambda * layer.lambda_factor;

  uint64_t state = cell_state(ctx.seed, layer.salt, cell);
  const uint32_t n = cell_star_count(lambda, state);
  if (n == 0) return;

  const bool near = layer.kind == ObjectKind::Procedural;
  // Spiral arms hold up to five times more O, B and supergiant stars and up to
  // 2.5 times more A stars.
  std::array<double, STAR_CLASS_FRACTIONS.size()> weights{};
  double total = 0.0;
  if (near) {
    for (size_t k = 0; k < weights.size(); ++k) {
      const uint8_t c = STAR_CLASS_FRACTIONS[k].star_class;
      const double boost = (c == 0 || c == 1 || c == 9) ? 1.0 + 4.0 * sample.arm
                           : c == 2                     ? 1.0 + 1.5 * sample.arm
                                                        : 1.0;
      weights[k] = STAR_CLASS_FRACTIONS[k].fraction * boost;
      total += weights[k];
    }
  }
  const auto& shares = ctx.stats->classes;
  const uint8_t luminous_fallback = shares.empty() ? 9 : shares.front().star_class;
  const double extent2 = layer.extent * layer.extent;

  for (uint32_t j = 0; j < n; ++j) {
    const double ux = splitmix_unit(state);
    const double uy = splitmix_unit(state);
    const double uz = splitmix_unit(state);
    const double uc = splitmix_unit(state);
    SampledStar star;
    if (near) {
      // The first class whose weight exceeds what is left of u x T; rounding
      // can leave none, which counts as class 6.
      double x = uc * total;
      uint8_t cls = 6;
      for (size_t k = 0; k < weights.size(); ++k) {
        if (weights[k] > x) {
          cls = STAR_CLASS_FRACTIONS[k].star_class;
          break;
        }
        x -= weights[k];
      }
      star = sample_star(state, cls);
      if (star.luminosity >= LUMINOUS_STAR_LIMIT) continue;
    } else {
      double x = uc * ctx.stats->total_share;
      uint8_t cls = luminous_fallback;
      for (const LuminousClassShare& s : shares) {
        if (s.share > x) {
          cls = s.star_class;
          break;
        }
        x -= s.share;
      }
      // A bright class yields a luminous star within a few tries; a
      // supergiant (always above 10,000) stands in after 256 failures.
      int tries = 0;
      do {
        star = sample_star(state, cls);
      } while (star.luminosity < LUMINOUS_STAR_LIMIT && ++tries < LUMINOUS_SAMPLE_TRIES);
      if (!(star.luminosity >= LUMINOUS_STAR_LIMIT)) star = sample_star(state, 9);
    }
    const Vec3d p = {(cell[0] + ux) * e, (cell[1] + uy) * e, (cell[2] + uz) * e};
    if (squared_distance(p, ctx.camera) > extent2) continue;
    if (ctx.catalogue_present && left_to_catalogue(p, star.luminosity)) continue;

    StarRecord& r = out.emplace_back();
    r.id = ObjectId::procedural(layer.kind, static_cast<uint16_t>(j), cell);
    r.mass = star.mass;
    r.radius = star.radius;
    r.luminosity = star.luminosity;
    r.temperature = star.temperature;
    r.kind = star.kind;
    r.position = p;
    r.visual_luminosity = star.luminosity;
    r.color = star_colour(star.temperature);
  }
}

// One column of cells (fixed x and y, every z), in ascending z.
void generate_column(const Layer& layer, const CellContext& ctx, size_t column, StarBuffer& out) {
  const int64_t ix = layer.lo[0] + static_cast<int64_t>(column) / layer.span(1);
  const int64_t iy = layer.lo[1] + static_cast<int64_t>(column) % layer.span(1);
  for (int64_t iz = layer.lo[2]; iz <= layer.hi[2]; ++iz) {
    generate_cell(layer, ctx, {static_cast<int32_t>(ix), static_cast<int32_t>(iy), static_cast<int32_t>(iz)}, out);
  }
}

// ---- The catalogue scan ---------------------------------------------------

// Catalogue stars [begin, end) that lie inside the bubble or are brighter than
// magnitude 8.5 from the camera, in index order. Works in 32-bit floats on the
// Sun-centred stored positions.
void scan_catalogue(const StarCatalogue& cat, const ExoplanetCatalogue* hosts, const std::array<float, 3>& c,
                    float r2, size_t begin, size_t end, StarBuffer& out) {
  for (size_t i = begin; i < end; ++i) {
    const auto& p = cat.positions[i];
    const float dx = p[0] - c[0], dy = p[1] - c[1], dz = p[2] - c[2];
    const float d2 = std::max(dx * dx + dy * dy + dz * dz, 1e-12f);
    if (d2 < r2 || cat.luminosities[i] > d2 * BRIGHT_CATALOGUE_FACTOR) {
      out.push_back(star_physics(cat, static_cast<uint32_t>(i), hosts));
    }
  }
}

}  // namespace

uint32_t cell_star_count(double lambda, uint64_t& state) {
  if (lambda <= 0.0) return 0;
  uint64_t n = 0;
  if (lambda > 40.0) {
    const double u1 = std::max(splitmix_unit(state), 1e-300);
    const double u2 = splitmix_unit(state);
    const double v = std::round(lambda + std::sqrt(lambda) * std::sqrt(-2.0 * std::log(u1)) *
                                             std::cos(6.283185307179586 * u2));
    n = !(v > 0.0) ? 0 : v >= 4294967295.0 ? 4294967295u : static_cast<uint64_t>(v);
  } else {
    // A NaN lambda ends after one draw with no stars.
    const double limit = std::exp(-lambda);
    double p = 1.0;
    int64_t k = -1;
    do {
      p *= splitmix_unit(state);
      ++k;
    } while (p > limit);
    n = static_cast<uint64_t>(k);
  }
  return static_cast<uint32_t>(std::min<uint64_t>(n, MAX_CELL_STARS));
}

// ---- One batch --------------------------------------------------------------

StarBatch build_star_batch(const StreamRequest& request, const LuminousClassStats& stats,
                           const StarCatalogue* catalogue, platform::WorkerPool* pool,
                           const ExoplanetCatalogue* hosts) {
  if (request.seed != 0) catalogue = nullptr;  // only the reference galaxy has real stars
  const Vec3d& camera = request.camera;
  const GalaxySample here = galaxy_sample(camera[0], camera[1], camera[2]);
  const double r = bubble_radius(here.density, request.star_count);

  StarBatch batch;
  batch.center = camera;
  batch.radius = r;
  batch.generation = request.generation;

  // Built-in stars: with a catalogue, the ordinary named stars are left to it;
  // the Sun, the black holes and the neutron stars are always present.
  std::vector<StarRecord> builtins;
  for (size_t i = 0; i < BUILTIN_STAR_COUNT; ++i) {
    if (catalogue == nullptr || !builtin_left_to_catalogue(i)) {
      builtins.push_back(place_star(BUILTIN_STARS[i], static_cast<uint16_t>(i)));
    }
  }

  const CellContext ctx{camera, request.seed, catalogue != nullptr, &stats};
  const Layer near = make_layer(camera, ObjectKind::Procedural, NEAR_CELL_LY, r, NEAR_LAYER_SALT, 1.0);
  const Layer luminous = make_layer(camera, ObjectKind::Luminous, LUMINOUS_CELL_LY, LUMINOUS_EXTENT_LY,
                                    LUMINOUS_LAYER_SALT, stats.total_share * LUMINOUS_LAYER_FACTOR);
  const std::array<float, 3> sun_relative = {static_cast<float>(camera[0]),
                                             static_cast<float>(camera[1] - SUN_POSITION_LY[1]),
                                             static_cast<float>(camera[2] - SUN_POSITION_LY[2])};
  const float r2 = static_cast<float>(r * r);

  // Tasks in batch order: catalogue chunks, near-layer columns, luminous-layer
  // columns. Each task's stars are contiguous in its worker's buffer, so the
  // batch is the tasks' output concatenated in task order, whatever the
  // number of threads.
  const size_t catalogue_stars = catalogue ? catalogue->star_count() : 0;
  const size_t catalogue_tasks = (catalogue_stars + CATALOGUE_CHUNK - 1) / CATALOGUE_CHUNK;
  const size_t near_tasks = near.columns();
  const size_t task_count = catalogue_tasks + near_tasks + luminous.columns();

  struct Segment {
    unsigned worker = 0;
    size_t begin = 0, count = 0;
  };
  std::vector<StarBuffer> buffers(pool ? pool->threads() : 1);
  std::vector<Segment> segments(task_count);
  platform::run_tasks_on(pool, task_count, [&](unsigned worker, size_t t) {
    platform::frames_give_way().wait_turn();
    StarBuffer& out = buffers[worker];
    const size_t begin = out.size();
    if (t < catalogue_tasks) {
      const size_t first = t * CATALOGUE_CHUNK;
      scan_catalogue(*catalogue, hosts, sun_relative, r2, first, std::min(first + CATALOGUE_CHUNK, catalogue_stars),
                     out);
    } else if (t < catalogue_tasks + near_tasks) {
      generate_column(near, ctx, t - catalogue_tasks, out);
    } else {
      generate_column(luminous, ctx, t - catalogue_tasks - near_tasks, out);
    }
    segments[t] = {worker, begin, out.size() - begin};
  });

  size_t total = builtins.size();
  for (const Segment& s : segments) total += s.count;
  batch.stars.reserve(std::max(total, BATCH_CAPACITY));
  platform::advise_huge_pages(batch.stars.data(), batch.stars.capacity() * sizeof(StarRecord));
  batch.stars.insert(batch.stars.end(), builtins.begin(), builtins.end());
  for (const Segment& s : segments) {
    const auto first = buffers[s.worker].begin() + static_cast<ptrdiff_t>(s.begin);
    batch.stars.insert(batch.stars.end(), first, first + static_cast<ptrdiff_t>(s.count));
  }
  // Given back before the batch's packed lists are made, not with the
  // batch: near the galaxy's centre, beside the set the simulation still
  // holds, they took a hundred megabytes more at the height of the trip.
  buffers = {};
  platform::frames_give_way().wait_turn();
  prepare_star_batch(batch, pool);
  return batch;
}

// ---- The thread -------------------------------------------------------------

void stream_stars(const LuminousClassStats& stats, Receiver<StreamRequest>& requests,
                  const Sender<StarBatch>& batches, platform::WorkerPool* pool) {
  for (;;) {
    // Requests that queued up meanwhile fold into the newest one.
    std::optional<StreamRequest> request = requests.recv_newest();
    if (!request) return;
    // The request's own seed and one catalogue decision serve the whole
    // cycle, so a seed change on the main thread mid-cycle cannot mix two
    // universes in one batch. The seed is still published for the namers.
    set_universe_seed(request->seed);
    std::shared_ptr<const StarCatalogue> catalogue = request->seed == 0 ? star_catalogue() : nullptr;
    std::shared_ptr<const ExoplanetCatalogue> hosts = catalogue ? exoplanet_catalogue() : nullptr;
    StarBatch batch = build_star_batch(*request, stats, catalogue.get(), pool, hosts.get());
    catalogue.reset();
    hosts.reset();
    if (!batches.send(std::move(batch))) return;
  }
}

unsigned star_worker_count() {
  // The streamer thread works too, and one CPU is left to the main
  // thread's frames.
  const unsigned cpus = platform::usable_cpus();
  return cpus > 2 ? cpus - 2 : 0;
}

void galaxy_worker(std::shared_ptr<const LuminousClassStats> stats, Receiver<StreamRequest> requests,
                   Sender<StarBatch> batches) {
  ORV_CHECK(stats != nullptr, "the star streamer was started without its luminous-star shares");
  platform::WorkerPool pool(STAR_WORKER_NAME, star_worker_count());
  stream_stars(*stats, requests, batches, &pool);
}

StarStreamerEnds start_star_streamer(std::shared_ptr<const LuminousClassStats> stats) {
  auto channels = std::make_shared<StreamerChannels>();
  StarStreamerEnds ends;
  std::tie(ends.requests, channels->requests) = make_channel<StreamRequest>();
  std::tie(channels->batches, ends.batches) = make_channel<StarBatch>();
  // The thread body must be copyable; the receiver is not, so the thread's
  // ends travel in a shared holder that only the thread uses.
  platform::spawn_named_thread(
      "star-streamer",
      [stats = std::move(stats), channels] {
        // Below the frames; its pool's threads, started from here, inherit that.
        platform::enter_background_priority();
        galaxy_worker(stats, std::move(channels->requests), std::move(channels->batches));
      },
      "spawn star streaming thread");
  return ends;
}

}  // namespace orvessa
