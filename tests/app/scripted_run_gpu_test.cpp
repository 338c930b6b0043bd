// A scripted session in a real window under Xvfb, driven through the event
// handler with a clock stepped by hand: the program starts near Earth on cheap
// graphics, N selects Mars (the body after Earth) and G flies there, and F12
// on arrival saves a screenshot of the window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/window_session.h"
#include "sim/autopilot.h"
#include "sim/targets.h"

namespace orvessa::app {
namespace {

const Target MARS = BodyTarget{ObjectId::builtin(0), 4};

TEST(ScriptedRun, SelectMarsFlyThereAndTakeAScreenshotOnArrival) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  test::WindowSession session;
  ORV_NEED(session.start(), "A renderer for the window");
  App& app = *session.app;
  const test::TempDir& dir = session.dir;
  const auto key = [&](Key k) { session.key(k); };
  const auto frame = [&](double seconds) { session.frame(seconds); };

  key(Key::KeyN);
  EXPECT_EQ(app.sim.selection, MARS);
  key(Key::KeyG);
  ASSERT_EQ(app.sim.autopilot.target, MARS);
  EXPECT_EQ(*app.sim.status.text, "Autopilot: flying to Mars");
  const double duration = app.sim.autopilot.duration;
  EXPECT_GE(duration, 2.0);
  EXPECT_LE(duration, 14.0);

  // The longest frame the driver takes is 0.1 s.
  double flown = 0.0;
  while (app.sim.autopilot.target && flown < 20.0) {
    frame(0.1);
    flown += 0.1;
  }
  EXPECT_NEAR(flown, duration, 0.1 + 1e-9);
  EXPECT_EQ(app.sim.follow_target, MARS);
  const TargetPosition mars = *target_position(app.sim, MARS);
  EXPECT_NEAR(vlength(position_delta(mars.position, app.sim.camera)) / (ARRIVAL_RADII_BODY * mars.radius_m), 1.0,
              1e-6);

  key(Key::F12);
  EXPECT_TRUE(app.sim.screenshot_requested);
  const std::string prefix = "Screenshot saved: ";
  for (int i = 0; i < 500 && !(app.sim.status.text && app.sim.status.text->starts_with(prefix)); ++i) {
    frame(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the writer thread's time
  }
  ASSERT_TRUE(app.sim.status.text);
  ASSERT_TRUE(app.sim.status.text->starts_with(prefix)) << *app.sim.status.text;
  const std::filesystem::path shot = app.sim.status.text->substr(prefix.size());
  EXPECT_EQ(shot.parent_path(), dir / "Pictures" / "Orvessa");
  EXPECT_TRUE(shot.filename().string().starts_with("orvessa-"));
  EXPECT_EQ(shot.extension(), ".png");
  EXPECT_GT(std::filesystem::file_size(shot), 1600u * 900u * 3u) << "the whole window, 1600 x 900";
}

}  // namespace
}  // namespace orvessa::app
