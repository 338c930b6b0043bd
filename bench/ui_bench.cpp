// CPU time of the interface pass (goal: under 1 ms on one core) at the
// start-up view near Earth in a 1600 x 900 window, with labels on and the
// help panel open, over the star set the streamer resolves around the Sun
// from a 2,500,000-star synthetic catalogue at the default star count; and
// the same pass in the frame a new star set arrives, when it first finds the
// stars that may carry a label.
#include <benchmark/benchmark.h>

#include <chrono>

#include "astro/star_streamer.h"
#include "data/catalogue_state.h"
#include "sim/frame_update.h"
#include "sim/initial_state.h"
#include "synthetic_catalogue.h"
#include "ui/ui_pass.h"

namespace orvessa {
namespace {

void run(benchmark::State& state, bool new_star_set) {
  STAR_CATALOGUE.store(synthetic_catalogue());
  auto [request_tx, request_rx] = make_channel<StreamRequest>();
  auto [batch_tx, batch_rx] = make_channel<StarBatch>();
  SimStart start;
  start.settings.check_updates = false;
  start.star_requests = std::move(request_tx);
  start.star_batches = std::move(batch_rx);
  start.time = 1772668800.0 - J2000_UNIX_S;
  start.now = std::chrono::steady_clock::now();
  Sim sim = build_initial_sim(std::move(start));
  const UiLayer ui = ui_layer();
  update_frame(sim, 1.0 / 60.0, {}, 1600, 900, 1.0f, ui);
  const StreamRequest request = *request_rx.try_recv().value;
  batch_tx.send(build_star_batch(request, build_luminous_class_stats(), synthetic_catalogue().get()));
  update_frame(sim, 1.0 / 60.0, {}, 1600, 900, 1.0f, ui);
  sim.help_shown = true;
  sim.ui_input.x = 800;
  sim.ui_input.y = 450;
  for (auto _ : state) {
    if (new_star_set) sim.star_label_candidates = {};
    std::vector<UiAction> actions = draw_ui(sim);
    benchmark::DoNotOptimize(actions);
  }
  size_t glyphs = 0;
  for (const render::GIn& g : sim.ui_draw.instances) glyphs += g.glyph[0] >= 0.0f;
  state.counters["stars"] = static_cast<double>(sim.resolved_stars->size());
  state.counters["instances"] = static_cast<double>(sim.ui_draw.instances.size());
  state.counters["glyphs"] = static_cast<double>(glyphs);
  STAR_CATALOGUE.store(nullptr);
}
void BM_DrawUiAtStartWithHelp(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_DrawUiAtStartWithHelp)->Unit(benchmark::kMicrosecond);

void BM_DrawUiWithANewStarSet(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_DrawUiWithANewStarSet)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvessa
