#pragma once
// The simulation state the start-up builds (the Sun's system active, the
// camera near Earth), without a star streamer, after one frame at the given
// view size: the bodies placed and the scene assembled. With stars, the
// streamer's first batch (built here, no catalogue) has arrived and three
// more frames have taken it in.
#include <chrono>
#include <cstdint>

#include "astro/star_streamer.h"
#include "sim/frame_update.h"
#include "sim/initial_state.h"
#include "ui/ui_pass.h"

namespace orvessa::bench {

// The state before its first frame, with the streamer's ends of both channels.
struct StreamedSim {
  Sim sim;
  Receiver<StreamRequest> requests;
  Sender<StarBatch> batches;
};

inline StreamedSim streamed_sim() {
  auto [request_tx, request_rx] = make_channel<StreamRequest>();
  auto [batch_tx, batch_rx] = make_channel<StarBatch>();
  SimStart start;
  start.settings.check_updates = false;
  start.star_requests = std::move(request_tx);
  start.star_batches = std::move(batch_rx);
  start.time = 1772668800.0 - J2000_UNIX_S;  // 2026-03-05
  start.now = std::chrono::steady_clock::now();
  return {build_initial_sim(std::move(start)), std::move(request_rx), std::move(batch_tx)};
}

inline Sim start_up_sim(uint32_t width, uint32_t height, bool with_stars = false) {
  auto [sim, request_rx, batch_tx] = streamed_sim();
  const UiLayer ui = ui_layer();
  sim.render_size = {static_cast<double>(width), static_cast<double>(height)};
  update_frame(sim, 1.0 / 60.0, {}, width, height, 1.0f, ui);
  if (with_stars) {
    const StreamRequest request = *request_rx.try_recv().value;
    batch_tx.send(build_star_batch(request, build_luminous_class_stats(), nullptr));
    for (int i = 0; i < 3; ++i) update_frame(sim, 1.0 / 60.0, {}, width, height, 1.0f, ui);
  }
  return std::move(sim);
}

}  // namespace orvessa::bench
