#pragma once
// The spectroscopy workspace as F4 leaves it for Earth, and the wait for a
// data job that a test's "frames" poll.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/clipboard_bridge.h"
#include "science/atmosphere_model.h"
#include "science/spectrum_jobs.h"

namespace orvessa::test {

// The workspace of Earth as F4 leaves it: the synthetic spectrum, nothing imported.
inline SpectroscopyWorkspace earth_workspace() {
  SpectroscopyWorkspace ws;
  ws.body_name = "Earth";
  ws.in_solar_system = true;
  ws.reference = atmosphere_reference("Earth", true);
  ws.synthetic = build_synthetic_spectrum(ws.reference, "Earth");
  return ws;
}

// Runs `frame` (which polls the job) once a millisecond, serving the
// clipboard first, until the job has been taken.
template <class Frame>
void finish_job_with(const SpectroscopyWorkspace& ws, Frame frame, ClipboardBridge* bridge = nullptr,
                     Clipboard* clipboard = nullptr) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ws.data_job) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the job never answered";
    if (bridge) bridge->serve(*clipboard);
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

inline void finish_job(SpectroscopyWorkspace& ws, ClipboardBridge* bridge = nullptr, Clipboard* clipboard = nullptr) {
  finish_job_with(ws, [&] { poll_spectrum_job(ws); }, bridge, clipboard);
}

}  // namespace orvessa::test
