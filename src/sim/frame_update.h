#pragma once
// One frame of the simulation: settings-derived values, a new universe seed or
// star count, the autosave, update reports, newly loaded catalogues, the
// one-time data-pack offer, time, the star set and star systems, flight, the
// journeys, the scene for the renderer and the interface pass, in this order.
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/frame_input.h"
#include "sim/sim.h"

namespace orvessa {

// Main thread only. `dt` is the frame time in seconds (the caller clamps it
// to 0.0001..0.1, or passes exactly 1/30 while video frames are saved); the
// caller's unclamped measurement in `sim.frame_seconds`, when it leaves one,
// gives the frame rate, the step of a trip and, at the real-time rate, the
// step of the date (except while video frames are saved);
// `width` and `height` the drawing surface in pixels (0 while minimised);
// `ui_scale` the window's scale factor. Null entries of `ui` are skipped;
// `ui` is kept in the state for the commands that arrive before the next frame.
void update_frame(Sim& sim, double dt, const FrameInput& input, uint32_t width, uint32_t height, float ui_scale,
                  const UiLayer& ui);

// A rate of simulated seconds per real second that counts as real time.
bool is_real_time(double time_rate);

// The clock is off the wall clock by more than this: a rate of 1 no longer
// shows the real time.
inline constexpr double WALL_CLOCK_TOLERANCE_S = 1.0;

// The date shown is the real time: the clock runs at the real-time rate and
// stands within WALL_CLOCK_TOLERANCE_S of the system clock read this frame.
// A date set from a bookmark or a flight path, or moved by another rate,
// runs on at rate 1 but is not the real time until "now" puts it back.
bool clock_is_real_time(const Sim& sim);

// The frame rate shown after a frame of `frame_seconds` (at least 0.0001):
// that frame's rate when nothing was measured before, else an exponential
// average over time with the time constant FPS_TIME_CONSTANT.
double smoothed_fps(std::optional<double> previous, double frame_seconds);

// The steps of the frame that other entry points share.
// A new universe seed or star count (more than 5 %) restarts the star set.
void apply_universe_settings(Sim& sim);
// Takes every waiting update report; the last one of the frame may start the
// download, request the restart or offer the release.
void apply_update_messages(Sim& sim);
// A new catalogue generation restarts the star set, rebuilds the deep-sky
// sprites and the active system, and reruns an open search.
void apply_catalogue_change(Sim& sim, const UiLayer& ui);

}  // namespace orvessa
