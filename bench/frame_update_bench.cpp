// CPU time of one frame update with the Solar System active and 90,000
// resolved stars around the Sun (goal: under 2 ms), and of the frame on which
// such a star set arrives (its identity index and star instances are built).
#include <benchmark/benchmark.h>

#include <chrono>

#include "astro/star_streamer.h"
#include "base/units.h"
#include "sim/frame_update.h"
#include "sim/initial_state.h"
#include "ui/ui_pass.h"

namespace orvessa {
namespace {

struct Scene {
  Sim sim;
  Receiver<StreamRequest> requests;
  Sender<StarBatch> batches;
  StarBatch batch;  // the streamer's answer for the first request
};

Scene scene_at_the_sun() {
  auto [request_tx, request_rx] = make_channel<StreamRequest>();
  auto [batch_tx, batch_rx] = make_channel<StarBatch>();
  SimStart start;
  start.settings.check_updates = false;
  start.settings.star_count = 90000.0;
  start.star_requests = std::move(request_tx);
  start.star_batches = std::move(batch_rx);
  start.time = 1772668800.0 - J2000_UNIX_S;  // 2026-03-05
  start.now = std::chrono::steady_clock::now();
  Scene s{build_initial_sim(std::move(start)), std::move(request_rx), std::move(batch_tx), {}};
  update_frame(s.sim, 1.0 / 60.0, {}, 1920, 1080, 1.0f, ui_layer());
  const StreamRequest request = *s.requests.try_recv().value;
  s.batch = build_star_batch(request, build_luminous_class_stats(), nullptr);
  return s;
}

void BM_FrameUpdate(benchmark::State& state) {
  Scene s = scene_at_the_sun();
  s.batches.send(s.batch);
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

void BM_FrameUpdateWithNewStarSet(benchmark::State& state) {
  Scene s = scene_at_the_sun();
  const UiLayer ui = ui_layer();
  for (auto _ : state) {
    state.PauseTiming();
    StarBatch copy = s.batch;
    copy.generation = s.sim.star_generation;
    s.batches.send(std::move(copy));
    s.sim.stars_changed = false;
    state.ResumeTiming();
    update_frame(s.sim, 1.0 / 60.0, {}, 1920, 1080, 1.0f, ui);
  }
  state.counters["stars"] = static_cast<double>(s.sim.resolved_stars->size());
}
BENCHMARK(BM_FrameUpdateWithNewStarSet)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvessa
