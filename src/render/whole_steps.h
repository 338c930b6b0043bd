#pragma once
// A still view's whole-size picture drawn over several frames.
//
// On a device that renders on the CPU the scene drawn whole at the window's
// size, with its bloom and tone mapping, takes several of the frames a
// moving view takes: drawn in one frame it holds the window still for a
// third of a second on two cores, each time the still scene changes by a
// shade (Earth turning under a still camera does so every second or two).
// So the kept picture stays on screen, under each frame's HUD, while the
// new one is drawn a band of rows per frame, then its bloom (the down passes
// in one frame, the up passes in the next: at the window's size the whole
// chain took 170-300 ms in one frame on two busy cores), then its tone
// mapping into the kept picture. When nothing of the still view is kept yet
// (it has just stopped moving) the first frame draws it at the moving size
// into the kept picture, which then stands in until the whole one is done.
#include <cstdint>

#include "render/still_picture.h"

namespace orvessa::render {

// Pixels of the scene drawn in one frame: at 1600 x 900 six bands of 164 rows.
inline constexpr uint32_t WHOLE_STEP_PIXELS = 256 * 1024;

// Rows of a band of `pixels` at `width` pixels a row: at least one.
uint32_t whole_step_rows(uint32_t width, uint32_t pixels = WHOLE_STEP_PIXELS);

struct WholeStep {
  enum class Kind {
    None,    // nothing of a whole picture: as SceneDraw says
    Bridge,  // the scene at the moving size into the kept picture, then that under the HUD
    Rows,    // the scene's rows [first_row, first_row + rows) at the whole size; the kept picture under the HUD
    BloomDown,  // the whole scene's bloom, its down passes; the kept picture under the HUD
    BloomUp,    // and its up passes
    Output,  // the whole scene tone-mapped into the kept picture, then that under the HUD
  };
  Kind kind = Kind::None;
  uint32_t first_row = 0;
  uint32_t rows = 0;
};

class WholeSteps {
 public:
  // The step of a frame that StillScene answered `draw` for. `picture_shown`:
  // the kept picture holds this still view (drawn at the moving size, or
  // before a change that showed), so it may stand in. A change while a
  // picture is drawn lets that one finish and be shown, then draws another,
  // so that a scene that changes every few frames still gets whole pictures.
  WholeStep next(SceneDraw draw, bool picture_shown, uint32_t height, uint32_t rows_per_step);
  // Whether a whole picture is being drawn.
  bool busy() const { return stage_ != Stage::Idle; }
  // Nothing in progress any more (the frame drew the picture in one go).
  void reset() { *this = WholeSteps{}; }

 private:
  enum class Stage { Idle, Rows, BloomDown, BloomUp, Output };
  Stage stage_ = Stage::Idle;
  uint32_t next_row_ = 0;
  bool again_ = false;  // the scene changed after this picture's rows began
};

// Whether memory freed when the frame that made `asked_at` frames ended may
// be given back after the frame that made `frames_presented`: a trim slows
// the frames beside it, so it waits out a whole picture that the change
// behind the freeing starts. From the frame after the next one (that one
// chose whether to start a picture), once `steps` draws none, and
// `most_frames` after `asked_at` whatever is drawn.
bool frees_beside_kept_picture(uint64_t asked_at, uint64_t frames_presented, const WholeSteps& steps,
                               uint64_t most_frames);

}  // namespace orvessa::render
