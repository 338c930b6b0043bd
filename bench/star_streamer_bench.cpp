// Speed of one star-streamer batch and of the identity index the main thread
// builds from it. The catalogue is synthetic: 2,500,000 stars of a
// magnitude-limited sky (apparent magnitude up to 12) around the Sun.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "astro/star_index.h"
#include "astro/star_streamer.h"
#include "base/parallel.h"
#include "base/splitmix.h"

namespace orvessa {
namespace {

std::shared_ptr<const StarCatalogue> synthetic_catalogue() {
  static const auto catalogue = [] {
    constexpr size_t N = 2'500'000;
    auto c = std::make_shared<StarCatalogue>();
    c->positions.resize(N);
    c->luminosities.resize(N);
    c->temperatures.resize(N);
    c->abs_magnitudes.resize(N);
    c->classes.resize(N);
    c->flags.resize(N);
    c->tycho_ids.resize(N);
    uint64_t s = 20261001;
    for (size_t i = 0; i < N; ++i) {
      // Absolute magnitude roughly normal about 4 (sum of uniforms); apparent
      // magnitude with Euclidean counts, N(<m) ~ 10^(0.6 m), up to 12.
      double g = -6;
      for (int k = 0; k < 12; ++k) g += splitmix_unit(s);
      const double abs_mag = std::clamp(4.0 + 2.5 * g, -8.0, 15.0);
      const double app_mag = 12.0 + std::log10(1.0 - splitmix_unit(s)) / 0.6;
      const double ly = std::min(3.2616 * std::pow(10.0, (app_mag - abs_mag + 5.0) / 5.0), 30000.0);
      const double z = 2 * splitmix_unit(s) - 1, phi = 6.283185307179586 * splitmix_unit(s);
      const double rho = std::sqrt(1 - z * z);
      c->positions[i] = {static_cast<float>(ly * rho * std::cos(phi)), static_cast<float>(ly * z),
                         static_cast<float>(ly * rho * std::sin(phi))};
      c->luminosities[i] = static_cast<float>(0.796 * std::pow(10.0, -0.4 * (abs_mag - 4.83)));
      const double temperature = 5772.0 * std::pow(10.0, -0.1 * (abs_mag - 4.83));
      c->temperatures[i] = static_cast<uint16_t>(std::clamp(temperature, 2500.0, 40000.0));
      c->abs_magnitudes[i] = static_cast<int16_t>(std::lround(abs_mag * 1000));
      c->classes[i] = abs_mag < 0 ? 1 : 0;
      c->tycho_ids[i] = {static_cast<uint16_t>(1 + i % 9000), static_cast<uint16_t>(i % 3000), 1};
    }
    return std::shared_ptr<const StarCatalogue>(std::move(c));
  }();
  return catalogue;
}

const LuminousClassStats& stats() {
  static const LuminousClassStats s = build_luminous_class_stats();
  return s;
}

constexpr Vec3d SUN = {0, 65, 26000};
constexpr Vec3d CENTRE = {0, 0, 0};
constexpr Vec3d OUTSIDE = {0, 0, 70000};  // beyond the disc's edge at 55,000 ly

void count_layers(benchmark::State& state, const StarBatch& batch) {
  size_t kinds[4] = {};
  for (const StarRecord& s : batch.stars) ++kinds[static_cast<size_t>(s.id.kind) & 3];
  state.counters["builtin"] = static_cast<double>(kinds[0]);
  state.counters["catalogue"] = static_cast<double>(kinds[1]);
  state.counters["near"] = static_cast<double>(kinds[2]);
  state.counters["luminous"] = static_cast<double>(kinds[3]);
  state.counters["radius_ly"] = batch.radius;
  state.counters["cores"] = hardware_threads();
}

void run_batch(benchmark::State& state, Vec3d camera, uint64_t seed, bool with_catalogue, unsigned threads = 0) {
  const auto catalogue = with_catalogue ? synthetic_catalogue() : nullptr;
  const StreamRequest request{camera, static_cast<double>(state.range(0)), seed, 1};
  StarBatch batch;
  for (auto _ : state) {
    batch = build_star_batch(request, stats(), catalogue.get(), threads);
    benchmark::DoNotOptimize(batch.stars.data());
  }
  count_layers(state, batch);
}

void BM_BatchAtSun(benchmark::State& state) { run_batch(state, SUN, 0, true); }
void BM_BatchAtCentre(benchmark::State& state) { run_batch(state, CENTRE, 0, true); }
void BM_BatchOutsideDisc(benchmark::State& state) { run_batch(state, OUTSIDE, 0, true); }
void BM_BatchAtSunOtherUniverse(benchmark::State& state) { run_batch(state, SUN, 42, false); }
// For comparison: the same batch on the streamer thread alone.
void BM_BatchAtSunOneThread(benchmark::State& state) { run_batch(state, SUN, 0, true, 1); }

BENCHMARK(BM_BatchAtSun)->Arg(90000)->Arg(400000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchAtCentre)->Arg(90000)->Arg(400000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchOutsideDisc)->Arg(90000)->Arg(400000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchAtSunOtherUniverse)->Arg(90000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchAtSunOneThread)->Arg(90000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the main thread does with a batch: index it by identity.
void run_index(benchmark::State& state, Vec3d camera) {
  const StarBatch batch =
      build_star_batch({camera, static_cast<double>(state.range(0)), 0, 1}, stats(), synthetic_catalogue().get());
  for (auto _ : state) {
    StarIndex index = build_star_index(batch.stars);
    benchmark::DoNotOptimize(&index);
  }
  state.counters["stars"] = static_cast<double>(batch.stars.size());
}

void BM_IndexAtSun(benchmark::State& state) { run_index(state, SUN); }
void BM_IndexAtCentre(benchmark::State& state) { run_index(state, CENTRE); }

BENCHMARK(BM_IndexAtSun)->Arg(90000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexAtCentre)->Arg(90000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvessa
