#pragma once
// How much of the scene one frame draws in a window whose frames are drawn
// on the CPU, from how long such frames have taken.
//
// A moving view is drawn at half size there, and a still view's whole
// picture a band of rows per frame. Where that is still too much for one
// frame (a black hole's bent light filling the view, or a machine whose
// every core is busy with other programs) the window would stand still for
// a quarter of a second or more each frame. So a moving view is drawn
// smaller, down to a quarter of the planned size, and the bands narrower,
// each step halving the pixels, until the frames are quick again; then the
// steps are taken back one at a time. A step that leaves the frames about as
// slow as before is taken back at once, and not taken again until the frames
// have been quick: what holds them is not the scene's pixels (near the
// galaxy's centre it is a million stars), and a smaller picture would only be
// coarser.
//
// On a first start the frames share the CPU for some seconds with the
// compiles of the bodies' pipeline, which run at the frames' own priority
// since the start-up view's Earth waits for them. On two busy cores the first
// frames after the window shows then took 200-370 ms each, before two of
// them could call for a step. While that lasts a moving view starts a step
// down, given back when it ends; steps the frames call for meanwhile are
// their own.
#include <cstdint>

namespace orvessa::render {

// Frames slower than this draw less: two moving frames in a row, or one band.
inline constexpr double SLOW_FRAME_MS = 150.0;
// Frames quicker than this draw more again: four moving frames in a row, or
// one band. A step halves a frame's time or doubles it, so a frame just
// under SLOW_FRAME_MS does not step back up and down again.
inline constexpr double QUICK_FRAME_MS = 50.0;
// A step down that leaves the frames slower than this part of the frame
// time that called for it gains too little to keep.
inline constexpr double STEP_GAIN = 0.8;
// A moving view is drawn at no less than this part of the planned size.
// Below it the picture turns coarse enough to be a fault of its own.
inline constexpr float SMALLEST_MOVING_SCALE = 0.25f;
// A frame that draws this many stars more than the frame before is taken
// to be slow before it is drawn: at a trip's arrival near the galaxy's
// centre, 60,000 to 130,000 stars come at once, and that frame took
// 250-500 ms on two CPUs while the sky and star workers, not yet holding
// back, kept half of them. No frame draws more than this many stars beyond
// the last frame's (reveal_stars in render_frame.cpp).
inline constexpr uint32_t STAR_SURGE = 20000;
// A band has at least this many pixels.
inline constexpr uint32_t FEWEST_BAND_PIXELS = 16 * 1024;

class DrawPace {
 public:
  // A moving view's frame took `ms` at moving_scale(`usual`).
  void moving_frame(double ms, float usual);
  // A band of band_pixels(`usual`) pixels took `ms`.
  void band_frame(double ms, uint32_t usual);
  // Whether work at the frames' priority shares the CPU with them for a while.
  void share_cpu(bool shared);

  // The part of the planned size a moving view is drawn at, `usual` while
  // the frames are quick (half the pixels for each step down).
  float moving_scale(float usual) const;
  // The pixels of a band of a whole picture, `usual` while the bands are quick.
  uint32_t band_pixels(uint32_t usual) const;

 private:
  uint32_t moving_steps_ = 0;  // steps down from the usual size
  uint32_t slow_moving_ = 0;   // moving frames in a row over SLOW_FRAME_MS
  uint32_t quick_moving_ = 0;  // and under QUICK_FRAME_MS
  double stepped_from_ms_ = 0.0;  // the frame that called for the last step down, until it is judged
  uint32_t since_step_ = 0;       // moving frames since that step
  uint32_t useless_step_ = 0;     // a step count that gained too little (0: none)
  uint32_t band_steps_ = 0;
  bool sharing_ = false;          // share_cpu's last answer
  bool sharing_step_ = false;     // one of the steps down is the sharing's own
};

}  // namespace orvessa::render
