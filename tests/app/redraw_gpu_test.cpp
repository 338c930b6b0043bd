// Frames of the application on the software GPU, with the clock stepped by
// hand: the frame rate shown and the date at the real-time rate follow the
// clock, not the clamped frame time of the motion.
#include <gtest/gtest.h>

#include "app/ready_app.h"
#include "render/gpu_test_support.h"

namespace orvessa::app {
namespace {

using test::ReadyApp;

// Frames drawn while the window is still hidden come as fast as the idle loop
// turns and do not count. Then 100 frames of 0.5 s: the date moves 50 s and
// the frame rate settles from 60 toward 2 a second, 60 x 0.95^100 +
// 2 x (1 - 0.95^100) = 0.355232 + 1.988159 = 2.343391; at twice real time
// the date moves by the clamped 0.1 s a frame, 0.2 s.
TEST(RedrawFrames, TheFrameRateAndTheRealTimeDateFollowTheClock) {
  ReadyApp f;
  ORV_NEED(f.start(), "An offscreen renderer");
  for (int i = 0; i < 5; ++i) f.frame(0.001);
  EXPECT_EQ(f.app.sim.fps, INITIAL_FPS);
  f.send(IdleTick{});  // the first frame is on screen: the window is shown
  ASSERT_TRUE(f.app.window_shown);
  EXPECT_EQ(f.app.sim.fps, INITIAL_FPS);

  const double t0 = f.app.sim.time;
  for (int i = 0; i < 100; ++i) f.frame(0.5);
  EXPECT_NEAR(f.app.sim.time - t0, 50.0, 1e-6);
  EXPECT_NEAR(f.app.sim.fps, 2.343391, 1e-6);

  f.app.sim.time_rate = 2.0;
  const double t1 = f.app.sim.time;
  f.frame(0.5);
  EXPECT_NEAR(f.app.sim.time - t1, 0.2, 1e-6);
}

}  // namespace
}  // namespace orvessa::app
