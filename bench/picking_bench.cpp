// CPU time of one click over 400,000 resolved stars (goal: under 5 ms), with
// no planetary system and no deep-sky catalogue, so the star pass decides.
// Two skies: stars spread all around the camera, as the streamer gives them,
// and the worst case of every star inside the ten-pixel cone of the pointer,
// where each one takes the full brightness score.
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/splitmix.h"
#include "sim/picking.h"

namespace orvessa {
namespace {

constexpr size_t STAR_COUNT = 400000;

// Stars around the camera: directions uniform on the sphere (or inside a cone
// of `cone` radians around the view axis), 1 to 150 ly away.
Sim sky(double cone) {
  Sim sim;
  sim.viewport = {1920.0, 1080.0};
  sim.fov = 60.0 * 0.017453292519943295;
  sim.camera = cell_pos_from_light_years(SUN_POSITION_LY);
  const Vec3d camera = cell_pos_to_light_years(sim.camera);
  uint64_t state = 42;
  StarList stars(STAR_COUNT);
  for (size_t i = 0; i < STAR_COUNT; ++i) {
    const double cos_theta = 1.0 - splitmix_unit(state) * (1.0 - std::cos(cone));
    const double sin_theta = std::sqrt(1.0 - cos_theta * cos_theta);
    const double phi = splitmix_unit(state) * 2.0 * 3.141592653589793;
    const double ly = 1.0 + 149.0 * splitmix_unit(state);
    const Vec3d direction = {sin_theta * std::cos(phi), sin_theta * std::sin(phi), -cos_theta};
    StarRecord& s = stars[i];
    s.id = ObjectId::procedural(ObjectKind::Procedural, static_cast<uint16_t>(i), {static_cast<int32_t>(i >> 16), 0, 0});
    s.position = vadd(camera, vscale(direction, ly));
    s.visual_luminosity = 0.01 + 10.0 * splitmix_unit(state);
  }
  sim.resolved_stars = std::make_shared<const StarList>(std::move(stars));
  return sim;
}

void run(benchmark::State& state, const Sim& sim) {
  const std::array<double, 2> centre = {sim.viewport[0] / 2.0, sim.viewport[1] / 2.0};
  size_t picked = 0;
  for (auto _ : state) {
    const std::optional<Target> pick = pick_target(sim, centre);
    benchmark::DoNotOptimize(pick);
    picked += pick.has_value();
  }
  state.counters["stars"] = static_cast<double>(sim.resolved_stars->size());
  state.counters["picked"] = picked > 0 ? 1.0 : 0.0;
}

void BM_PickStarAllAround(benchmark::State& state) { run(state, sky(3.141592653589793)); }
BENCHMARK(BM_PickStarAllAround)->Unit(benchmark::kMillisecond);

void BM_PickStarAllInTheCone(benchmark::State& state) {
  // Ten pixels at the centre of a 1080-pixel, 60-degree view.
  run(state, sky(10.0 * 2.0 * std::tan(30.0 * 0.017453292519943295) / 1080.0));
}
BENCHMARK(BM_PickStarAllInTheCone)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvessa
