// The program's frames on a renderer that draws a moving view at half size,
// as its window does on a device that renders on the CPU: the start-up view,
// riding with Earth, is drawn whole once it has been still a moment, and at
// half size again from the first frame that moves; the simulation plans its
// pixels at the whole size throughout.
#include <gtest/gtest.h>

#include <array>

#include "app/ready_app.h"
#include "app/redraw.h"
#include "render/gpu_test_support.h"

namespace orvessa::app {
namespace {

using test::ReadyApp;

TEST(StillView, TheStillStartUpViewIsDrawnWholeAndAMovingOneAtHalfSize) {
  ReadyApp f;  // the render test's cheap graphics: render scale 0.25 of the 1600 x 900 window
  ORV_NEED(f.start(), "An offscreen renderer");
  render::Renderer& r = *f.app.renderer;
  r.scene_scale = 0.5f;
  const std::array<double, 2> planned = {400.0, 225.0};
  constexpr double FRAME_S = 0.05;

  // Frames of a still view (Earth moves on, the camera with it) until one is
  // drawn whole: never before the view has been still for STILL_AFTER_S.
  double still_for = 0.0;
  bool whole = false;
  for (int i = 0; i < 200 && !whole; ++i) {
    f.frame(FRAME_S);
    EXPECT_EQ(f.app.sim.render_size, planned) << "frame " << i;
    whole = r.post.hdr_width == 400u;
    if (!whole) EXPECT_EQ(r.post.hdr_width, 200u);
    if (whole) EXPECT_GE(still_for + 1e-9, STILL_AFTER_S) << "drawn whole only once still";
    still_for += FRAME_S;
  }
  ASSERT_TRUE(whole) << "the still view was never drawn whole";

  // A look drag: that very frame is drawn at half size.
  f.app.look_delta = {24.0, -6.0};
  f.frame(FRAME_S);
  EXPECT_EQ(r.post.hdr_width, 200u);
  EXPECT_EQ(f.app.sim.render_size, planned);
  // Still again: whole again.
  whole = false;
  for (int i = 0; i < 200 && !whole; ++i) {
    f.frame(FRAME_S);
    whole = r.post.hdr_width == 400u;
  }
  EXPECT_TRUE(whole);
}

}  // namespace
}  // namespace orvessa::app
