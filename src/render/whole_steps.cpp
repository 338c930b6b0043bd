/*
 * Spreads the drawing of one still picture over several frames with a small state machine that the
 * caller asks once per frame. next() returns the frame's step and moves to the following stage as
 * it does so: bands of rows, the two bloom steps, then the output. A moving view drops all
 * progress, and while no kept picture can stand in, the stages wait behind a Bridge step.
 */
#include "render/whole_steps.h"

#include <algorithm>

namespace orvessa::render {

uint32_t whole_step_rows(uint32_t width, uint32_t pixels) {
  if (width == 0) return std::max(1u, pixels);
  return std::max(1u, (pixels + width - 1) / width);
}

WholeStep WholeSteps::next(SceneDraw draw, bool picture_shown, uint32_t height, uint32_t rows_per_step) {
  using Kind = WholeStep::Kind;
  if (draw == SceneDraw::Moving) {
    reset();
    return {};
  }
  if (draw == SceneDraw::Whole) {
    if (stage_ == Stage::Idle || !picture_shown) {
      stage_ = Stage::Rows;
      next_row_ = 0;
      again_ = false;
    } else {
      // The picture under way still finishes; its Output step then goes back to Rows.
      again_ = true;
    }
  }
  if (stage_ == Stage::Idle) return {};
  if (!picture_shown) return {Kind::Bridge};
  switch (stage_) {
    case Stage::Rows: {
      const uint32_t first = next_row_;
      // The last band is cut short: at height 900 with 164 rows, the sixth starts at 820 and takes
      // 80. The inner min gives 0 rows, not a wrapped number, if the height shrank below first.
      const uint32_t rows = std::min(std::max(1u, rows_per_step), height - std::min(height, first));
      next_row_ = first + rows;
      if (next_row_ >= height) stage_ = Stage::BloomDown;
      return {Kind::Rows, first, rows};
    }
    case Stage::BloomDown:
      stage_ = Stage::BloomUp;
      return {Kind::BloomDown};
    case Stage::BloomUp:
      stage_ = Stage::Output;
      return {Kind::BloomUp};
    case Stage::Output:
      stage_ = again_ ? Stage::Rows : Stage::Idle;
      next_row_ = 0;
      again_ = false;
      return {Kind::Output};
    case Stage::Idle: break;
  }
  return {};
}

bool frees_beside_kept_picture(uint64_t asked_at, uint64_t frames_presented, const WholeSteps& steps,
                               uint64_t most_frames) {
  if (frames_presented < asked_at + 2) return false;
  return !steps.busy() || frames_presented >= asked_at + most_frames;
}

}  // namespace orvessa::render
