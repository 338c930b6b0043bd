// Building the Solar System (goal: under 1 ms) and placing all its bodies for
// one instant (goal: under 50 microseconds).
#include <benchmark/benchmark.h>

#include <vector>

#include "astro/orbit.h"
#include "astro/solar_system.h"

namespace {

orvessa::StarRecord the_sun() {
  orvessa::StarRecord sun;
  sun.id = orvessa::ObjectId::builtin(0);
  sun.mass = 1.0;
  sun.radius = 1.0;
  sun.luminosity = 1.0;
  sun.temperature = 5772.0;
  sun.color = {1.0f, 0.95f, 0.9f};
  return sun;
}

void BM_BuildSolarSystem(benchmark::State& state) {
  const orvessa::StarRecord sun = the_sun();
  for (auto _ : state) benchmark::DoNotOptimize(orvessa::build_solar_system(sun));
}
BENCHMARK(BM_BuildSolarSystem)->Unit(benchmark::kMicrosecond);

// The same with a data pack listing maps for the planets and major moons.
void BM_BuildSolarSystemWithPack(benchmark::State& state) {
  const orvessa::StarRecord sun = the_sun();
  std::vector<orvessa::PackTextureInfo> pack;
  for (const char* name : {"mercury", "venus", "earth", "moon", "mars", "jupiter", "io", "europa", "ganymede",
                           "callisto", "saturn", "titan", "uranus", "neptune", "triton", "pluto", "charon", "ceres"})
    pack.push_back({name, true, false, {0.4f, 0.4f, 0.4f}});
  for (auto _ : state) benchmark::DoNotOptimize(orvessa::build_solar_system(sun, pack));
}
BENCHMARK(BM_BuildSolarSystemWithPack)->Unit(benchmark::kMicrosecond);

void BM_SystemBodyPositions(benchmark::State& state) {
  const orvessa::BuiltSystem system = orvessa::build_solar_system(the_sun());
  double t = 8.2e8;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvessa::system_body_positions(system.bodies, t));
    t += 1.0 / 60.0;
  }
}
BENCHMARK(BM_SystemBodyPositions)->Unit(benchmark::kMicrosecond);

}  // namespace
