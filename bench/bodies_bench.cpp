// CPU time of the body records, the orbit lines and the terrain clearance for
// the Solar System at the start-up view, one frame on one core (goal: under
// 1 ms together), each part on its own and together; and the same from 5 AU
// above the Sun, where every planet's orbit is drawn.
#include <benchmark/benchmark.h>

#include <chrono>

#include "sim/body_draws.h"
#include "sim/frame_update.h"
#include "sim/initial_state.h"
#include "sim/orbit_lines.h"
#include "sim/terrain_clearance.h"
#include "ui/ui_pass.h"

namespace orvessa {
namespace {

// The state the start-up builds, after one frame (bodies placed, the view set).
Sim start_up_view() {
  auto [request_tx, request_rx] = make_channel<StreamRequest>();
  auto [batch_tx, batch_rx] = make_channel<StarBatch>();
  SimStart start;
  start.settings.check_updates = false;
  start.star_requests = std::move(request_tx);
  start.star_batches = std::move(batch_rx);
  start.unix_time = 1772668800.0;
  start.now = std::chrono::steady_clock::now();
  Sim sim = build_initial_sim(std::move(start));
  update_frame(sim, 1.0 / 60.0, {}, 1600, 900, 1.0f, ui_layer());
  return sim;
}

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

void BM_RecordsOrbitsAndClearance(benchmark::State& state) {
  Sim sim = start_up_view();
  for (auto _ : state) {
    apply_terrain_clearance(sim);
    build_body_draws(sim);
    sim.line_vertices.clear();
    build_orbit_lines(sim);
  }
}
BENCHMARK(BM_RecordsOrbitsAndClearance)->Unit(benchmark::kMicrosecond);

void BM_RecordsOrbitsAndClearanceFromAfar(benchmark::State& state) {
  Sim sim = above_the_sun();
  for (auto _ : state) {
    apply_terrain_clearance(sim);
    build_body_draws(sim);
    sim.line_vertices.clear();
    build_orbit_lines(sim);
  }
  state.counters["records"] = static_cast<double>(sim.body_draws.size());
  state.counters["vertices"] = static_cast<double>(sim.line_vertices.size());
}
BENCHMARK(BM_RecordsOrbitsAndClearanceFromAfar)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvessa
