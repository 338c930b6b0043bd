// CPU time of one frame update with the Solar System active and 90,000
// resolved stars around the Sun (goal: under 2 ms), and of the frame on which
// a new star set arrives (its star instances are built; the identity index
// comes with the batch), around the Sun and near the galactic centre.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

#include "astro/star_streamer.h"
#include "base/units.h"
#include "platform/worker_pool.h"
#include "sim/frame_update.h"
#include "sim/initial_state.h"
#include "synthetic_catalogue.h"
#include "ui/ui_pass.h"

namespace orvessa {
namespace {

constexpr Vec3d GALACTIC_CENTRE = {0.0, 0.0, 0.0};

struct Scene {
  Sim sim;
  Receiver<StreamRequest> requests;
  Sender<StarBatch> batches;
  StreamRequest request;  // the first request, moved to where the star sets are made
  std::shared_ptr<const StarCatalogue> catalogue;
};

// The Solar System active; star sets come from `where` (the camera's own
// place when absent) with or without the synthetic catalogue.
Scene scene_at_the_sun(std::optional<Vec3d> where = std::nullopt, bool with_catalogue = false) {
  auto [request_tx, request_rx] = make_channel<StreamRequest>();
  auto [batch_tx, batch_rx] = make_channel<StarBatch>();
  SimStart start;
  start.settings.check_updates = false;
  start.settings.star_count = 90000.0;
  start.star_requests = std::move(request_tx);
  start.star_batches = std::move(batch_rx);
  start.time = 1772668800.0 - J2000_UNIX_S;  // 2026-03-05
  start.now = std::chrono::steady_clock::now();
  Scene s{build_initial_sim(std::move(start)), std::move(request_rx), std::move(batch_tx), {}, nullptr};
  update_frame(s.sim, 1.0 / 60.0, {}, 1920, 1080, 1.0f, ui_layer());
  s.request = *s.requests.try_recv().value;
  if (where) s.request.camera = *where;
  if (with_catalogue) s.catalogue = synthetic_catalogue();
  return s;
}

// A star set as the streamer makes it, on a pool like the streamer's.
StarBatch make_batch(const Scene& s) {
  static platform::WorkerPool* pool = new platform::WorkerPool("bench-cells", star_worker_count());
  static const LuminousClassStats stats = build_luminous_class_stats();
  StarBatch batch = build_star_batch(s.request, stats, s.catalogue.get(), pool);
  batch.generation = s.sim.star_generation;
  return batch;
}

void BM_FrameUpdate(benchmark::State& state) {
  Scene s = scene_at_the_sun();
  s.batches.send(make_batch(s));
  update_frame(s.sim, 1.0 / 60.0, {}, 1920, 1080, 1.0f, ui_layer());
  const UiLayer ui = ui_layer();
  for (auto _ : state) {
    s.sim.stars_changed = false;  // the redraw driver takes it
    update_frame(s.sim, 1.0 / 60.0, {}, 1920, 1080, 1.0f, ui);
  }
  state.counters["stars"] = static_cast<double>(s.sim.resolved_stars->size());
  state.counters["bodies"] = static_cast<double>(s.sim.system ? s.sim.system->bodies.size() : 0);
}
BENCHMARK(BM_FrameUpdate)->Unit(benchmark::kMicrosecond);

// The frame on which a new star set arrives: the set is taken with what the
// streamer made along with it, and the nearest star is found. Each set is
// made fresh, as the streamer hands it over.
void run_new_star_set(benchmark::State& state, std::optional<Vec3d> where, bool with_catalogue) {
  Scene s = scene_at_the_sun(where, with_catalogue);
  const UiLayer ui = ui_layer();
  for (auto _ : state) {
    state.PauseTiming();
    s.batches.send(make_batch(s));
    s.sim.stars_changed = false;
    state.ResumeTiming();
    update_frame(s.sim, 1.0 / 60.0, {}, 1920, 1080, 1.0f, ui);
  }
  state.counters["stars"] = static_cast<double>(s.sim.resolved_stars->size());
}

void BM_FrameUpdateWithNewStarSet(benchmark::State& state) { run_new_star_set(state, std::nullopt, false); }
// About 762,000 stars with the catalogue: the largest sets, near the galactic
// centre (goal: under 4 ms).
void BM_FrameUpdateWithNewStarSetNearTheCentre(benchmark::State& state) {
  run_new_star_set(state, GALACTIC_CENTRE, true);
}
BENCHMARK(BM_FrameUpdateWithNewStarSet)->Unit(benchmark::kMicrosecond)->Iterations(60);
BENCHMARK(BM_FrameUpdateWithNewStarSetNearTheCentre)->Unit(benchmark::kMicrosecond)->Iterations(30);

}  // namespace
}  // namespace orvessa
