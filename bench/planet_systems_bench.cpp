// Generating one planetary system (goal: under 1 ms): a generated system for
// a stream of different stars, the largest generated system among 10,000
// stars, a catalogued host's known planets, and making a system active.
#include <benchmark/benchmark.h>

#include <memory>

#include "astro/active_system.h"
#include "astro/exoplanet_system.h"
#include "astro/procedural_system.h"
#include "data/catalogue_state.h"

namespace {

using namespace orvessa;

// Mass, radius, temperature and position are the same for every id, so two of these stars differ
// only in their id.
StarRecord sunlike(ObjectId id) {
  StarRecord s;
  s.id = id;
  s.mass = 1.0;
  s.radius = 1.0;
  s.luminosity = 1.0;
  s.temperature = 5772.0;
  s.position = {12.0, 70.0, 25980.0};
  s.color = {1.0f, 0.95f, 0.9f};
  return s;
}

// Splits n so that ids stay distinct past 65,535: the low 16 bits are the index and the rest goes
// into the first coordinate. For example, n = 65,537 gives index 1 and {1, 1, -3}.
ObjectId near_star(uint32_t n) {
  return ObjectId::procedural(ObjectKind::Procedural, static_cast<uint16_t>(n), {static_cast<int32_t>(n >> 16), 1, -3});
}

void BM_ProceduralSystem(benchmark::State& state) {
  uint32_t n = 0;
  size_t bodies = 0;
  for (auto _ : state) {
    // A new id each round, so the time is an average over many different systems rather than one
    // system repeated.
    const BuiltSystem system = build_procedural_system(sunlike(near_star(n++)));
    bodies += system.bodies.size();
    benchmark::DoNotOptimize(system);
  }
  state.counters["bodies_per_system"] = static_cast<double>(bodies) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProceduralSystem)->Unit(benchmark::kMicrosecond);

// The search through the 10,000 stars runs before the timed loop, which then rebuilds only the
// winner.
void BM_LargestProceduralSystem(benchmark::State& state) {
  StarRecord largest = sunlike(near_star(0));
  size_t most = 0;
  for (uint32_t n = 0; n < 10000; ++n) {
    const StarRecord star = sunlike(near_star(n));
    const size_t size = build_procedural_system(star).bodies.size();
    // On a tie the earlier star stays, so the choice is repeatable.
    if (size > most) most = size, largest = star;
  }
  for (auto _ : state) benchmark::DoNotOptimize(build_procedural_system(largest));
  state.counters["bodies"] = static_cast<double>(most);
}
BENCHMARK(BM_LargestProceduralSystem)->Unit(benchmark::kMicrosecond);

// Periods grow from 3 to 192 (k = 0 to 7). The optional values are left uneven: k = 0 and 6 have
// mass and radius, k = 1, 5 and 7 have neither.
ExoSystem eight_known_planets() {
  ExoSystem system;
  system.mass = 0.9;
  for (int k = 0; k < 8; ++k) {
    ExoPlanet p;
    p.p = 3.0 * (k + 1) * (k + 1);
    if (k % 2 == 0) p.m = 0.05 * (k + 1);
    if (k % 3 == 0) p.r = 0.2 + 0.1 * k;
    p.method = "Radial Velocity";
    p.y = 2000 + k;
    if (k == 1) p.tt = 2455000.5;
    system.planets.push_back(p);
  }
  return system;
}

void BM_KnownSystem(benchmark::State& state) {
  StarRecord host = sunlike(ObjectId::catalogue(1234));
  const ExoSystem system = eight_known_planets();
  for (auto _ : state) benchmark::DoNotOptimize(build_known_system(host, system));
}
BENCHMARK(BM_KnownSystem)->Unit(benchmark::kMicrosecond);

// Entering a catalogued host's system through the catalogue slot.
void BM_InstantiateKnownSystem(benchmark::State& state) {
  auto catalogue = std::make_shared<ExoplanetCatalogue>();
  // The key must equal the number in the host's catalogue id below.
  catalogue->systems[1234] = eight_known_planets();
  EXOPLANET_CATALOGUE.store(catalogue);
  const StarRecord host = sunlike(ObjectId::catalogue(1234));
  for (auto _ : state) benchmark::DoNotOptimize(instantiate_system(host));
  // The slot is shared by the whole process, so it is emptied for whatever runs next.
  EXOPLANET_CATALOGUE.clear();
}
BENCHMARK(BM_InstantiateKnownSystem)->Unit(benchmark::kMicrosecond);

}  // namespace
