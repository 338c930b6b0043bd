// CPU time of the body records, the orbit lines and the terrain clearance for
// the Solar System at the start-up view, one frame on one core (goal: under
// 1 ms together), each part on its own and together; and the same from 5 AU
// above the Sun, where every planet's orbit is drawn.
#include <benchmark/benchmark.h>

#include "sim/body_draws.h"
#include "sim/frame_update.h"
#include "sim/orbit_lines.h"
#include "sim/terrain_clearance.h"
#include "start_up_sim.h"
#include "ui/ui_pass.h"

namespace orvessa {
namespace {

Sim start_up_view() { return bench::start_up_sim(1600, 900); }

// 5 AU above the ecliptic's north side of the Sun, looking at it.
Sim above_the_sun() {
  Sim sim = start_up_view();
  sim.selection.reset();
  sim.follow_target.reset();
  sim.autopilot = {};
  const Vec3d pole = {-0.8622858748933319, 0.4971471917257463, 0.09647662802428497};
  sim.camera = sim.system->origin;
  add_metres(sim.camera, vscale(pole, 5.0 * 1.495978707e11));
  sim.orientation = rotation_between(vscale(pole, -1.0), {0.0, 1.0, 0.0});
  update_frame(sim, 1.0 / 60.0, {}, 1600, 900, 1.0f, ui_layer());
  return sim;
}

void BM_BodyRecords(benchmark::State& state) {
  Sim sim = start_up_view();
  for (auto _ : state) build_body_draws(sim);
  state.counters["records"] = static_cast<double>(sim.body_draws.size());
}
BENCHMARK(BM_BodyRecords)->Unit(benchmark::kMicrosecond);

void BM_OrbitLines(benchmark::State& state) {
  Sim sim = start_up_view();
  for (auto _ : state) {
    sim.line_vertices.clear();
    build_orbit_lines(sim);
  }
  state.counters["vertices"] = static_cast<double>(sim.line_vertices.size());
}
BENCHMARK(BM_OrbitLines)->Unit(benchmark::kMicrosecond);

void BM_TerrainClearance(benchmark::State& state) {
  Sim sim = start_up_view();
  for (auto _ : state) apply_terrain_clearance(sim);
}
BENCHMARK(BM_TerrainClearance)->Unit(benchmark::kMicrosecond);

// Clearance at work: the camera on the Moon's surface, where its terrain is sampled.
void BM_TerrainClearanceOnTheMoon(benchmark::State& state) {
  Sim sim = start_up_view();
  const StarSystem& s = *sim.system;
  size_t moon = 0;
  for (size_t i = 0; i < s.bodies.size(); ++i) {
    if (s.bodies[i].name == "Moon") moon = i;
  }
  const CellPos start = [&] {
    CellPos p = s.origin;
    add_metres(p, vadd(s.positions[moon], {0.0, s.bodies[moon].radius_m - 100.0, 0.0}));
    return p;
  }();
  for (auto _ : state) {
    sim.camera = start;
    apply_terrain_clearance(sim);
  }
}
BENCHMARK(BM_TerrainClearanceOnTheMoon)->Unit(benchmark::kMicrosecond);

// One frame's share: clearance, records and orbit lines.
void all_three(benchmark::State& state, Sim sim) {
  for (auto _ : state) {
    apply_terrain_clearance(sim);
    build_body_draws(sim);
    sim.line_vertices.clear();
    build_orbit_lines(sim);
  }
  state.counters["records"] = static_cast<double>(sim.body_draws.size());
  state.counters["vertices"] = static_cast<double>(sim.line_vertices.size());
}

void BM_RecordsOrbitsAndClearance(benchmark::State& state) { all_three(state, start_up_view()); }
BENCHMARK(BM_RecordsOrbitsAndClearance)->Unit(benchmark::kMicrosecond);

void BM_RecordsOrbitsAndClearanceFromAfar(benchmark::State& state) { all_three(state, above_the_sun()); }
BENCHMARK(BM_RecordsOrbitsAndClearanceFromAfar)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvessa
