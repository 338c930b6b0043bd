// Frames of the application on the software GPU, with the clock stepped by
// hand: the frame rate shown and the date at the real-time rate follow the
// clock, not the clamped frame time of the motion.
#include <gtest/gtest.h>

#include "app/ready_app.h"
#include "render/gpu_test_support.h"
#include "settings/settings_store.h"

namespace orvessa::app {
namespace {

using test::ReadyApp;

// The renderer takes 12 s to set up (as the software driver's first start
// does), then frames drawn while the window is still hidden come as fast as
// the idle loop turns: the date counts all of that time, so at the real-time
// rate it stays the wall clock, while the frame rate shown starts with the
// window. Then 100 frames of 0.5 s: the date moves 50 s and the frame rate
// shows 2 a second from the first of them; at twice real time the date moves
// by the clamped 0.1 s a frame, 0.2 s.
TEST(RedrawFrames, TheFrameRateAndTheRealTimeDateFollowTheClock) {
  ReadyApp f;
  const double t0 = f.app.sim.time;  // read from the wall clock as the App is built
  const auto make = f.app.services.make_renderer;
  f.app.services.make_renderer = [make, clock = f.clock](render::WindowHandle window) mutable {
    clock.advance(12.0);
    return make(std::move(window));
  };
  ORV_NEED(f.start(), "An offscreen renderer");
  for (int i = 0; i < 5; ++i) f.frame(0.001);
  EXPECT_EQ(f.app.sim.fps, INITIAL_FPS);
  f.send(IdleTick{});  // the first frame is on screen: the window is shown
  ASSERT_TRUE(f.app.window_shown);
  EXPECT_EQ(f.app.sim.fps, INITIAL_FPS);
  EXPECT_NEAR(f.app.sim.time - t0, 12.005, 1e-6) << "the renderer's set-up and the hidden frames count";

  for (int i = 0; i < 100; ++i) {
    f.frame(0.5);
    if (i == 0) EXPECT_NEAR(f.app.sim.fps, 2.0, 1e-9) << "the first frame on screen sets the frame rate";
  }
  EXPECT_NEAR(f.app.sim.time - t0, 62.005, 1e-6);
  EXPECT_NEAR(f.app.sim.fps, 2.0, 1e-9);

  f.app.sim.time_rate = 2.0;
  const double t1 = f.app.sim.time;
  f.frame(0.5);
  EXPECT_NEAR(f.app.sim.time - t1, 0.2, 1e-6);
}

// A quit signal that comes while a frame is drawn (seconds on the software
// driver) ends the program with the settings and bookmarks that frame was
// drawn with, not those the program started with.
TEST(RedrawFrames, AFramePublishesWhatAQuitWouldSaveBeforeItDraws) {
  ReadyApp f;
  ORV_NEED(f.start(), "An offscreen renderer");
  const std::shared_ptr<const SettingsSnapshot> before = CLOSING_SAVE.get();
  publish_closing_save(f.app.sim);  // as the start-up publishes
  f.app.sim.settings.fov = 47.5;
  f.app.sim.bookmarks.push_back(Bookmark{"Frame mark", {}, {0.1, 0.7, -0.2, 0.6782329983125268}, 2.5e8});
  f.frame();
  const std::shared_ptr<const SettingsSnapshot> published = CLOSING_SAVE.get();
  CLOSING_SAVE.store(before);
  ASSERT_TRUE(published);
  EXPECT_EQ(published->settings.fov, 47.5);
  EXPECT_EQ(published->bookmarks, f.app.sim.bookmarks);
  EXPECT_EQ(published->path, settings_path());
}

}  // namespace
}  // namespace orvessa::app
