#pragma once
// The simulation state the start-up builds (the Sun's system active, the
// camera near Earth), without a star streamer, after one frame at the given
// view size: the bodies placed and the scene assembled.
#include <chrono>
#include <cstdint>

#include "sim/frame_update.h"
#include "sim/initial_state.h"
#include "ui/ui_pass.h"

namespace orvessa::bench {

inline Sim start_up_sim(uint32_t width, uint32_t height) {
  auto [request_tx, request_rx] = make_channel<StreamRequest>();
  auto [batch_tx, batch_rx] = make_channel<StarBatch>();
  SimStart start;
  start.settings.check_updates = false;
  start.star_requests = std::move(request_tx);
  start.star_batches = std::move(batch_rx);
  start.time = 1772668800.0 - J2000_UNIX_S;  // 2026-03-05
  start.now = std::chrono::steady_clock::now();
  Sim sim = build_initial_sim(std::move(start));
  update_frame(sim, 1.0 / 60.0, {}, width, height, 1.0f, ui_layer());
  return sim;
}

}  // namespace orvessa::bench
