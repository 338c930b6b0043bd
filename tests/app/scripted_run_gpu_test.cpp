// Scripted sessions in a real window under Xvfb, driven through the event
// handler with a clock stepped by hand. One starts near Earth on cheap
// graphics, N selects Mars (the body after Earth) and G flies there, and F12
// on arrival saves a screenshot of the window. The other starts the grand
// tour through the interface's action, takes F12 screenshots at its first
// two captions, records 3 s of flight, plays it back and saves it as video
// frames.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <fmt/format.h>

#include "app/app_fixture.h"
#include "app/run.h"
#include "app/sdl_shell.h"
#include "platform/process.h"
#include "render/gpu_test_support.h"
#include "sim/autopilot.h"
#include "sim/targets.h"
#include "sim/tour_table.h"
#include "ui/ui_pass.h"

namespace orvessa::app {
namespace {

// The program in a real window on the render test's cheap graphics, its
// per-user folders in one of the test's own and its clock stepped by hand.
struct WindowSession {
  test::TempDir dir;
  test::ScopedEnv appdata{"APPDATA", dir.path().string()};
  test::ScopedEnv localappdata{"LOCALAPPDATA", dir.path().string()};
  test::ScopedEnv profile{"USERPROFILE", dir.path().string()};
  test::SteppedClock clock;
  std::optional<test::SimFixture> start;  // keeps the streamer's ends of the channels
  std::unique_ptr<SdlShell> shell;
  std::optional<App> app;

  ~WindowSession() {
    if (app) app->renderer.reset();  // before SDL ends with the shell
  }

  // The shell and the App; a renderer for the window, or why there is none.
  Status open(UiLayer ui) {
    Settings settings = test::SimFixture::quiet_settings();
    settings.start_fullscreen = false;  // without a window manager Xvfb would not place a fullscreen window
    adjust_start_settings(settings, true);
    start.emplace(settings);
    Result<std::unique_ptr<SdlShell>> created = SdlShell::create();
    if (!created.ok()) return fail("the window shell: " + created.error());
    shell = std::move(*created);
    AppServices services;
    services.now = clock.reader();
    services.ui = ui;
    app.emplace(std::move(start->sim), std::nullopt, std::move(services));
    send(Resumed{});
    if (!app->renderer) return fail(app->error.value_or("no renderer"));
    return {};
  }
  // While the window is hidden the idle ticks draw the frames; it shows once one is presented.
  bool show() {
    for (int i = 0; i < 30 && !app->window_shown; ++i) {
      clock.advance(1.0 / 60.0);
      send(IdleTick{});
    }
    return app->window_shown;
  }

  void send(const AppEvent& e) { dispatch_app_event(*app, *shell, e); }
  void press(Key k, bool down) { send(KeyEvent{k, down, false}); }
  void key(Key k) {
    press(k, true);
    press(k, false);
  }
  void frame(double seconds) {
    clock.advance(seconds);
    send(RedrawRequested{});
  }
  std::string status() const { return app->sim.status.text.value_or(""); }
};

const Target MARS = BodyTarget{ObjectId::builtin(0), 4};

TEST(ScriptedRun, SelectMarsFlyThereAndTakeAScreenshotOnArrival) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  WindowSession w;
  ORV_NEED(w.open(ui_layer()), "A window with a renderer");
  ASSERT_TRUE(w.show());
  App& app = *w.app;
  const auto key = [&](Key k) { w.key(k); };
  const auto frame = [&](double seconds) { w.frame(seconds); };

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
  EXPECT_EQ(shot.parent_path(), w.dir / "Pictures" / "Orvessa");
  EXPECT_TRUE(shot.filename().string().starts_with("orvessa-"));
  EXPECT_EQ(shot.extension(), ".png");
  EXPECT_GT(std::filesystem::file_size(shot), 1600u * 900u * 3u) << "the whole window, 1600 x 900";
}

// The interface as built, with the grand tour's start added to the actions
// of the frame after the test asks for it: the menu's button in its place.
std::vector<UiAction> (*interface_draw)(Sim&) = nullptr;
bool grand_tour_asked = false;
std::vector<UiAction> draw_with_tour_button(Sim& sim) {
  std::vector<UiAction> actions = interface_draw(sim);
  if (std::exchange(grand_tour_asked, false)) actions.push_back({UiAction::StartTour, 0});
  return actions;
}

TEST(ScriptedRun, GrandTourCaptionsThenRecordPlayAndSaveTheFlight) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  WindowSession w;
  UiLayer ui = ui_layer();
  interface_draw = ui.draw_ui;
  ui.draw_ui = draw_with_tour_button;
  ORV_NEED(w.open(ui), "A window with a renderer");
  ASSERT_TRUE(w.show());
  App& app = *w.app;
  const auto press = [&](Key k, bool down) { w.press(k, down); };
  const auto key = [&](Key k) { w.key(k); };
  const auto frame = [&](double seconds) { w.frame(seconds); };
  const auto send = [&](const AppEvent& e) { w.send(e); };
  const auto status = [&] { return w.status(); };
  // Frames of `step` until `done`, at most `limit` frames; the writers get time.
  const auto frames_until = [&](const std::function<bool()>& done, double step, int limit) {
    for (int i = 0; i < limit && !done(); ++i) {
      frame(step);
      if (app.sim.playback.end_pending) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };

  // The tour's action, as the menu's button gives it.
  grand_tour_asked = true;
  frame(0.1);
  EXPECT_EQ(status(), "Guided tour: Grand tour of the Solar System - Esc stops it");
  ASSERT_EQ(app.sim.tour.phase, TourPhase::Flying);

  // F12 at each of the first two captions; the screenshots are named by the
  // second, so the second waits for a new one.
  std::vector<std::filesystem::path> shots;
  for (size_t stop = 0; stop < 2; ++stop) {
    const std::string caption(TOURS[0].steps[stop].caption);
    ASSERT_TRUE(frames_until([&] { return status() == caption; }, 0.1, 400)) << "stop " << stop << ": " << status();
    if (!shots.empty()) {
      const std::string name = shots.back().stem().string();  // "orvessa-{unix seconds}"
      const double taken = std::stod(name.substr(name.find('-') + 1));
      while (platform::unix_time_now() < taken + 1.0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    key(Key::F12);
    const std::string saved = "Screenshot saved: ";
    ASSERT_TRUE(frames_until(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          return status().starts_with(saved);
        },
        0.1, 400));
    shots.push_back(status().substr(saved.size()));
    EXPECT_GT(std::filesystem::file_size(shots.back()), 1600u * 900u * 3u);
  }
  EXPECT_NE(shots[0], shots[1]);

  // 3 s of flight past Mercury, rolling as it goes: 91 samples earn Director.
  key(Key::F7);
  ASSERT_TRUE(app.sim.recording);
  press(Key::KeyD, true);
  press(Key::KeyE, true);
  for (int i = 0; i < 30; ++i) frame(0.1);
  press(Key::KeyE, false);
  press(Key::KeyD, false);
  key(Key::F7);
  EXPECT_EQ(app.sim.flight_path.size(), 91u);
  EXPECT_EQ(status(), "Achievement unlocked: Director");

  key(Key::F8);
  EXPECT_EQ(app.sim.playback.mode, PlaybackMode::Playing);
  EXPECT_EQ(app.sim.tour.phase, TourPhase::None) << "the playback takes the camera from the tour";
  ASSERT_TRUE(frames_until([&] { return status() == "Flight path finished"; }, 0.1, 100)) << status();

  send(KeyEvent{Key::ControlLeft, true, false});
  key(Key::F8);
  send(KeyEvent{Key::ControlLeft, false, false});
  ASSERT_EQ(app.sim.playback.mode, PlaybackMode::SavingVideo);
  const std::filesystem::path folder = app.sim.playback.video_folder;
  ASSERT_TRUE(frames_until([&] { return status().starts_with("Saved "); }, 1.0 / 60.0, 2000)) << status();
  EXPECT_EQ(status(), fmt::format("Saved 91 frames (30 fps) to {} - combine them with any video editor or ffmpeg",
                                  folder.string()));
  EXPECT_TRUE(std::filesystem::exists(folder / "frame_00091.png"));
  EXPECT_FALSE(std::filesystem::exists(folder / "frame_00092.png"));
}

}  // namespace
}  // namespace orvessa::app
