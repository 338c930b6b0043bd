#include "render/draw_pace.h"

#include <algorithm>
#include <cmath>

namespace orvessa::render {

namespace {

// Each step halves the pixels: the scale shrinks by the square root of two.
constexpr float STEP = 0.70710678f;
constexpr uint32_t SLOW_MOVING_FRAMES = 2;
constexpr uint32_t QUICK_MOVING_FRAMES = 4;
constexpr uint32_t JUDGED_AFTER = 2;

// The steps down from `usual` that keep the scale at SMALLEST_MOVING_SCALE
// or above (none when `usual` is below it already).
uint32_t most_moving_steps(float usual) {
  uint32_t steps = 0;
  while (usual * std::pow(STEP, static_cast<float>(steps + 1)) >= SMALLEST_MOVING_SCALE * 0.999f) ++steps;
  return steps;
}

uint32_t most_band_steps(uint32_t usual) {
  uint32_t steps = 0;
  while ((usual >> (steps + 1)) >= FEWEST_BAND_PIXELS) ++steps;
  return steps;
}

}  // namespace

void DrawPace::moving_frame(double ms, float usual) {
  // The frame right after a step may also make the smaller targets: the one
  // after it shows what the step gained.
  if (stepped_from_ms_ > 0.0 && ++since_step_ == JUDGED_AFTER) {
    if (ms > STEP_GAIN * stepped_from_ms_ && moving_steps_ > 0) {
      useless_step_ = moving_steps_;
      --moving_steps_;
    }
    stepped_from_ms_ = 0.0;
  }
  slow_moving_ = ms > SLOW_FRAME_MS ? slow_moving_ + 1 : 0;
  quick_moving_ = ms < QUICK_FRAME_MS ? quick_moving_ + 1 : 0;
  const uint32_t most = most_moving_steps(usual);
  const bool useless = useless_step_ != 0 && moving_steps_ + 1 >= useless_step_;
  if (slow_moving_ >= SLOW_MOVING_FRAMES && moving_steps_ < most && !useless) {
    ++moving_steps_;
    slow_moving_ = 0;
    stepped_from_ms_ = ms;
    since_step_ = 0;
  } else if (quick_moving_ >= QUICK_MOVING_FRAMES) {
    if (moving_steps_ > 0) --moving_steps_;
    quick_moving_ = 0;
    useless_step_ = 0;
    sharing_step_ = false;
  }
  moving_steps_ = std::min(moving_steps_, most);
}

void DrawPace::share_cpu(bool shared) {
  if (shared == sharing_) return;
  sharing_ = shared;
  if (shared) {
    // Kept within the usual size's steps by moving_frame and moving_scale.
    ++moving_steps_;
    sharing_step_ = true;
  } else if (sharing_step_) {
    if (moving_steps_ > 0) --moving_steps_;
    sharing_step_ = false;
  }
}

void DrawPace::band_frame(double ms, uint32_t usual) {
  if (ms > SLOW_FRAME_MS && band_steps_ < most_band_steps(usual)) ++band_steps_;
  else if (ms < QUICK_FRAME_MS && band_steps_ > 0) --band_steps_;
}

float DrawPace::moving_scale(float usual) const {
  const uint32_t steps = std::min(moving_steps_, most_moving_steps(usual));
  return usual * std::pow(STEP, static_cast<float>(steps));
}

uint32_t DrawPace::band_pixels(uint32_t usual) const {
  return usual >> std::min(band_steps_, most_band_steps(usual));
}

}  // namespace orvessa::render
