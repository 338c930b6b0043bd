// Speed of one star-streamer batch (with its identity index) on the
// streamer's worker pool, and of the index alone, with a synthetic catalogue.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "astro/star_index.h"
#include "astro/star_streamer.h"
#include "base/splitmix.h"
#include "platform/usable_cpus.h"
#include "platform/worker_pool.h"
#include "synthetic_catalogue.h"

namespace orvessa {
namespace {

// The table is built on the first call and then shared by every benchmark here; later calls only
// return the reference.
const LuminousClassStats& stats() {
  static const LuminousClassStats s = build_luminous_class_stats();
  return s;
}

constexpr Vec3d SUN = {0, 65, 26000};
constexpr Vec3d CENTRE = {0, 0, 0};
constexpr Vec3d OUTSIDE = {0, 0, 70000};  // beyond the disc's edge at 55,000 ly

void count_layers(benchmark::State& state, const StarBatch& batch) {
  size_t kinds[4] = {};
  // The mask keeps the index inside the four slots whatever the kind's value: a kind of 5 would be
  // counted in slot 1.
  for (const StarRecord& s : batch.stars) ++kinds[static_cast<size_t>(s.id.kind) & 3];
  state.counters["builtin"] = static_cast<double>(kinds[0]);
  state.counters["catalogue"] = static_cast<double>(kinds[1]);
  state.counters["near"] = static_cast<double>(kinds[2]);
  state.counters["luminous"] = static_cast<double>(kinds[3]);
  state.counters["radius_ly"] = batch.radius;
  state.counters["cores"] = platform::usable_cpus();
}

// The streamer's pool: started once, as the streamer does.
platform::WorkerPool& pool() {
  // Never deleted, so no destructor runs at process exit and the workers last through every
  // benchmark that uses them.
  static platform::WorkerPool* p = new platform::WorkerPool("bench-cells", star_worker_count());
  return *p;
}

// The benchmark's argument becomes the second field of the request. The catalogue and the pool are
// obtained before the loop, so their set-up is not timed, and only the last round's batch is
// tallied.
void run_batch(benchmark::State& state, Vec3d camera, uint64_t seed, bool with_catalogue, bool pooled = true) {
  const auto catalogue = with_catalogue ? synthetic_catalogue() : nullptr;
  const StreamRequest request{camera, static_cast<double>(state.range(0)), seed, 1};
  // A null pool makes the batch build on the calling thread alone, and the threads counter then
  // reads 1.
  platform::WorkerPool* workers = pooled ? &pool() : nullptr;
  StarBatch batch;
  for (auto _ : state) {
    // From the second round on, this assignment also frees the previous batch, so that cost is
    // part of the measured time.
    batch = build_star_batch(request, stats(), catalogue.get(), workers);
    benchmark::DoNotOptimize(batch.stars.data());
  }
  count_layers(state, batch);
  state.counters["threads"] = workers ? workers->threads() : 1;
}

void BM_BatchAtSun(benchmark::State& state) { run_batch(state, SUN, 0, true); }
void BM_BatchAtCentre(benchmark::State& state) { run_batch(state, CENTRE, 0, true); }
void BM_BatchOutsideDisc(benchmark::State& state) { run_batch(state, OUTSIDE, 0, true); }
void BM_BatchAtSunOtherUniverse(benchmark::State& state) { run_batch(state, SUN, 42, false); }
// For comparison: the same batch on the streamer thread alone.
void BM_BatchAtSunOneThread(benchmark::State& state) { run_batch(state, SUN, 0, true, false); }

// Real time, because the pool's threads do work that the calling thread's CPU time would not show.
BENCHMARK(BM_BatchAtSun)->Arg(90000)->Arg(400000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchAtCentre)->Arg(90000)->Arg(400000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchOutsideDisc)->Arg(90000)->Arg(400000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchAtSunOtherUniverse)->Arg(90000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchAtSunOneThread)->Arg(90000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The identity index alone, which the streamer builds for every batch.
void run_index(benchmark::State& state, Vec3d camera) {
  // Built once before the loop, so that only the index is timed.
  const StarBatch batch = build_star_batch({camera, static_cast<double>(state.range(0)), 0, 1}, stats(),
                                          synthetic_catalogue().get(), &pool());
  for (auto _ : state) {
    StarIndex index = build_star_index(batch.stars);
    // Passing the address makes the index count as used, so its building cannot be optimised away.
    // Its destruction at the end of each round is timed too.
    benchmark::DoNotOptimize(&index);
  }
  state.counters["stars"] = static_cast<double>(batch.stars.size());
}

void BM_IndexAtSun(benchmark::State& state) { run_index(state, SUN); }
void BM_IndexAtCentre(benchmark::State& state) { run_index(state, CENTRE); }

// The index is built without a pool, so the default CPU time of the calling thread serves here.
BENCHMARK(BM_IndexAtSun)->Arg(90000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexAtCentre)->Arg(90000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvessa
