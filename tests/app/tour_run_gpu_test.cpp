// A scripted session in a real window under Xvfb, driven through the event
// handler with a clock stepped by hand: the grand tour started through the
// interface's action, F12 screenshots at its first two captions, 3 s of
// flight recorded, played back, and saved as video frames.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <fmt/format.h>

#include "app/window_session.h"
#include "platform/process.h"
#include "sim/tour_table.h"

namespace orvessa::app {
namespace {

// The interface as built, with the grand tour's start added to the actions
// of the frame after the test asks for it: the menu's button in its place.
std::vector<UiAction> (*interface_draw)(Sim&) = nullptr;
bool grand_tour_asked = false;
std::vector<UiAction> draw_with_tour_button(Sim& sim) {
  std::vector<UiAction> actions = interface_draw(sim);
  if (std::exchange(grand_tour_asked, false)) actions.push_back({UiAction::StartTour, 0});
  return actions;
}

TEST(TourRun, GrandTourCaptionsThenRecordPlayAndSaveTheFlight) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  test::WindowSession w;
  ORV_NEED(w.start(), "A window with a renderer");
  App& app = *w.app;
  interface_draw = app.services.ui.draw_ui;
  app.services.ui.draw_ui = draw_with_tour_button;
  const auto press = [&](Key k, bool down) { w.send(KeyEvent{k, down, false}); };
  const auto key = [&](Key k) { w.key(k); };
  const auto frame = [&](double seconds) { w.frame(seconds); };
  const auto send = [&](const AppEvent& e) { w.send(e); };
  const auto status = [&] { return app.sim.status.text.value_or(""); };
  // Frames of `step` until `done`, at most `limit` frames; the writers get time.
  const auto frames_until = [&](const std::function<bool()>& done, double step, int limit) {
    for (int i = 0; i < limit && !done(); ++i) {
      frame(step);
      if (app.sim.playback.ending != VideoEnd::None) std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
  // The recording's message shows, and the achievement beside it.
  EXPECT_EQ(status(), "Flight path recorded (3 s) - F8 plays it, Ctrl+F8 saves video frames");
  ASSERT_FALSE(app.sim.status.announcements.empty());
  EXPECT_EQ(app.sim.status.announcements.back().text, "Achievement unlocked: Director");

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
