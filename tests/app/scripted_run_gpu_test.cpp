// A scripted session in a real window under Xvfb, driven through the event
// handler with a clock stepped by hand: the program starts near Earth on cheap
// graphics, N selects Mars (the body after Earth) and G flies there, and F12
// on arrival saves a screenshot of the window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app_fixture.h"
#include "app/run.h"
#include "app/sdl_shell.h"
#include "render/gpu_test_support.h"
#include "sim/autopilot.h"
#include "sim/targets.h"
#include "ui/ui_pass.h"

namespace orvessa::app {
namespace {

const Target MARS = BodyTarget{ObjectId::builtin(0), 4};

TEST(ScriptedRun, SelectMarsFlyThereAndTakeAScreenshotOnArrival) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  const test::TempDir dir;
  const test::ScopedEnv appdata("APPDATA", dir.path().string());
  const test::ScopedEnv localappdata("LOCALAPPDATA", dir.path().string());
  const test::ScopedEnv profile("USERPROFILE", dir.path().string());

  Settings settings = test::SimFixture::quiet_settings();
  adjust_start_settings(settings, true);  // the render test's cheap graphics
  settings.fullscreen = false;
  test::SimFixture start(settings);
  Result<std::unique_ptr<SdlShell>> shell = SdlShell::create();
  ASSERT_TRUE(shell.ok()) << shell.error();
  test::SteppedClock clock;
  AppServices services;
  services.now = clock.reader();
  services.ui = ui_layer();
  App app(std::move(start.sim), std::nullopt, std::move(services));
  const auto send = [&](const AppEvent& e) { dispatch_app_event(app, **shell, e); };
  const auto key = [&](Key k) {
    send(KeyEvent{k, true, false});
    send(KeyEvent{k, false, false});
  };
  const auto frame = [&](double seconds) {
    clock.advance(seconds);
    send(RedrawRequested{});
  };

  send(Resumed{});
  ORV_NEED(app.renderer ? Status() : Status(fail(app.error.value_or("no renderer"))), "A renderer for the window");
  // While the window is hidden the idle ticks draw the frames; it shows once one is presented.
  for (int i = 0; i < 30 && !app.window_shown; ++i) {
    clock.advance(1.0 / 60.0);
    send(IdleTick{});
  }
  ASSERT_TRUE(app.window_shown);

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
  app.renderer.reset();  // before SDL ends with the shell
}

}  // namespace
}  // namespace orvessa::app
