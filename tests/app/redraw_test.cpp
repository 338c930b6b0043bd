// The pieces of a frame that need no GPU: the frame time, the flight input
// from held keys and drags, the frame record, the frame-rate pause, the
// screenshot's file name and announcements, the workers' clipboard requests,
// the render test's judgement and report, and the settings the program starts
// with.
#include <gtest/gtest.h>

#include <future>

#include "app/app_fixture.h"
#include "app/redraw.h"
#include "app/render_test.h"
#include "app/run.h"
#include "base/units.h"
#include "settings/warning_capture.h"
#include "support/test_support.h"
#include "update/updater.h"

namespace orvessa::app {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

TEST(Redraw, FrameTimeIsClampedAndFixedForVideo) {
  const Instant t = Instant{} + 100s;
  EXPECT_EQ(frame_dt(t, t + 5s, false), 0.1);  // after a stall
  EXPECT_EQ(frame_dt(t, t, false), 0.0001);    // two frames in one clock tick
  EXPECT_EQ(frame_dt(t, t - 1s, false), 0.0001);
  EXPECT_DOUBLE_EQ(frame_dt(t, t + 16ms, false), 0.016);
  EXPECT_EQ(frame_dt(t, t + 5s, true), 0.03333333333333333);
  EXPECT_EQ(frame_dt(t, t, true), 0.03333333333333333);
  // What the frame rate and a real-time date are measured by: not clamped.
  EXPECT_EQ(frame_elapsed(t, t + 5s), 5.0);
  EXPECT_EQ(frame_elapsed(t, t - 1s), 0.0);
  EXPECT_DOUBLE_EQ(frame_elapsed(t, t + 16ms), 0.016);
}

TEST(Redraw, FlightInputFromHeldKeysAndGatheredDrags) {
  struct Case {
    std::vector<Key> keys;
    double forward, right, up, roll;
    bool fast;
  };
  const Case cases[] = {
      {{}, 0, 0, 0, 0, false},
      {{Key::KeyW, Key::ArrowUp}, 2, 0, 0, 0, false},
      {{Key::KeyW, Key::KeyS}, 0, 0, 0, 0, false},
      {{Key::ArrowDown, Key::KeyA, Key::ArrowLeft}, -1, -2, 0, 0, false},
      {{Key::KeyD, Key::ArrowRight, Key::KeyF}, 0, 2, -1, 0, false},
      {{Key::KeyR, Key::KeyE}, 0, 0, 1, 1, false},
      {{Key::KeyQ, Key::ShiftRight}, 0, 0, 0, -1, true},
      {{Key::ShiftLeft, Key::ShiftRight, Key::Space}, 0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    AppFixture f;
    for (Key k : c.keys) f.app.pressed_keys.insert(k);
    const FrameInput in = take_frame_input(f.app);
    EXPECT_EQ(in.forward, c.forward);
    EXPECT_EQ(in.right, c.right);
    EXPECT_EQ(in.up, c.up);
    EXPECT_EQ(in.roll, c.roll);
    EXPECT_EQ(in.fast, c.fast);
  }

  AppFixture f;
  f.app.look_delta = {1, 2};
  f.app.orbit_delta = {3, 4};
  f.app.pan_delta = {5, 6};
  f.app.wheel = 2.5;
  f.app.ctrl = true;
  const FrameInput in = take_frame_input(f.app);
  EXPECT_EQ(in.look_delta, (std::array<double, 2>{1, 2}));
  EXPECT_EQ(in.orbit_delta, (std::array<double, 2>{3, 4}));
  EXPECT_EQ(in.pan_delta, (std::array<double, 2>{5, 6}));
  EXPECT_EQ(in.wheel, 2.5);
  EXPECT_TRUE(in.slow && in.wheel_speed);
  // The drags are used up; the wheel waits for the interface's turn.
  EXPECT_EQ(f.app.look_delta, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(f.app.orbit_delta, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(f.app.pan_delta, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(f.app.wheel, 2.5);
}

TEST(Redraw, FrameRecordTakesTheOneShotFlags) {
  test::SimFixture f;
  Sim& sim = f.sim;
  sim.settings.galaxy_quality = 0;
  sim.settings.render_scale = 0.5;
  sim.settings.cube_res = 512;
  sim.settings.bloom = 0.25;
  sim.star_instances = std::make_shared<const std::vector<render::StarIn>>(3);
  sim.stars_changed = true;
  sim.deep_sky_instances.resize(2);
  sim.deep_sky_changed = true;
  sim.dso_uniform.cam = {1.0f, 2.0f, 3.0f, 4.0f};
  sim.star_set_radius = 90.0;
  sim.time = -1.5;

  render::RenderFrame a = fill_render_frame(sim, true);
  ASSERT_TRUE(a.stars && a.deep_sky);
  EXPECT_EQ(a.stars->size(), 3u);
  EXPECT_EQ(a.stars_owner, sim.star_instances) << "the renderer keeps the list without a copy";
  EXPECT_EQ(a.deep_sky->size(), 2u);
  EXPECT_TRUE(a.sky_restart);  // the first frame draws the sky at once
  EXPECT_TRUE(a.screenshot);
  EXPECT_TRUE(a.deep_sky_shown);
  EXPECT_EQ(a.dso.cam[1], 2.0f);
  const std::array<double, 3> ly = cell_pos_to_light_years(sim.camera);
  EXPECT_EQ(a.sky_camera[0], static_cast<float>(ly[0]));
  EXPECT_EQ(a.sky_camera[2], static_cast<float>(ly[2]));
  EXPECT_EQ(a.sky_camera[3], 90.0f);
  EXPECT_FLOAT_EQ(a.time, 998.5f);  // the time wrapped into [0, 1000)
  EXPECT_EQ(a.galaxy_steps, 48.0f);
  EXPECT_EQ(a.render_scale, 0.5f);
  EXPECT_EQ(a.cube_res, 512u);
  EXPECT_EQ(a.bloom, 0.25f);

  // The flags were used up: the next frame keeps the renderer's lists and
  // passes the stored sky camera again, even after the camera moved.
  add_metres(sim.camera, {LIGHT_YEAR_M * 10.0, 0.0, 0.0});
  sim.settings.galaxy_quality = 3;
  render::RenderFrame b = fill_render_frame(sim, false);
  EXPECT_FALSE(b.stars || b.deep_sky || b.sky_restart || b.sky_moved || b.screenshot);
  EXPECT_EQ(b.sky_camera, a.sky_camera);
  EXPECT_EQ(b.galaxy_steps, 200.0f);

  // A queued move adopts the new camera; another universe hides the deep sky.
  sim.sky_moved = true;
  sim.settings.universe_seed = 7;
  render::RenderFrame c = fill_render_frame(sim, false);
  EXPECT_TRUE(c.sky_moved);
  EXPECT_NEAR(c.sky_camera[0], a.sky_camera[0] + 10.0f, 0.01f);
  EXPECT_EQ(c.dso.cam[3], 0.0f);
  EXPECT_FALSE(c.deep_sky_shown);
  EXPECT_FALSE(sim.sky_moved);
}

TEST(Redraw, FrameRatePause) {
  const Instant start = Instant{} + 100s;
  // 30 frames a second with 10 ms of work: about 23.3 ms left to sleep.
  EXPECT_NEAR(std::chrono::duration<double>(frame_sleep(30, start, start + 10ms)).count(), 1.0 / 30.0 - 0.010, 1e-9);
  EXPECT_EQ(frame_sleep(0, start, start + 10ms), Clock::duration::zero());
  EXPECT_EQ(frame_sleep(30, start, start + 40ms), Clock::duration::zero());
  EXPECT_NEAR(std::chrono::duration<double>(frame_sleep(50, start, start - 5ms)).count(), 0.02, 1e-9);

  // Resting for the shader warm-up: at most RESTING_FPS, a lower setting kept.
  const struct {
    uint32_t setting;
    bool resting;
    uint32_t limit;
  } limits[] = {{0, false, 0}, {144, false, 144}, {0, true, RESTING_FPS}, {144, true, RESTING_FPS},
                {20, true, 20}};
  for (const auto& c : limits)
    EXPECT_EQ(frame_limit(c.setting, c.resting), c.limit) << c.setting << (c.resting ? " resting" : "");
}

// Frames until the worker's future is ready.
template <class T>
T frames_until(AppFixture& f, std::future<T>& worker) {
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (worker.wait_for(1ms) != std::future_status::ready) {
    EXPECT_LT(std::chrono::steady_clock::now(), give_up);
    handle_redraw(f.app, f.shell);
  }
  return worker.get();
}

TEST(Redraw, EachFrameAnswersTheWorkersClipboardRequests) {
  AppFixture f;  // no renderer yet: the frame still serves the clipboard
  const ClipboardClient client = f.app.sim.clipboard.client();
  f.shell.clipboard = "from the shell";
  auto read = std::async(std::launch::async, [client] { return client.get_text(); });
  const Result<std::string> text = frames_until(f, read);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "from the shell");

  auto write = std::async(std::launch::async, [client] { return client.set_text("copied"); });
  EXPECT_TRUE(frames_until(f, write));
  EXPECT_EQ(f.shell.clipboard, "copied");
}

TEST(Redraw, ScreenshotFileName) {
  test::TempDir dir;
  test::ScopedEnv profile("USERPROFILE", dir.path().string());
  EXPECT_EQ(screenshot_file(1700000000.75), dir / "Pictures" / "Orvessa" / "orvessa-1700000000.png");
  EXPECT_EQ(screenshot_file(-3.0).filename(), "orvessa-0.png");
}

TEST(Redraw, OnlyF12ScreenshotsAreAnnounced) {
  AppFixture f;
  App& app = f.app;
  app.sim.status.text.reset();
  test::WarningCapture warnings;
  app.screenshot_sender.send({"/v/frame_00001.png", true, "Not a directory"});
  app.screenshot_sender.send({"/v/frame_00002.png", true, std::nullopt});
  take_screenshot_replies(app);
  EXPECT_FALSE(app.sim.status.text) << "a video frame posts nothing, written or not";
  app.screenshot_sender.send({"/s/orvessa-1.png", false, "No space left on device"});
  take_screenshot_replies(app);
  EXPECT_EQ(app.sim.status.text, "Screenshot failed: No space left on device");
  app.screenshot_sender.send({"/s/orvessa-2.png", false, std::nullopt});
  app.screenshot_sender.send({"/v/frame_00003.png", true, "Not a directory"});
  take_screenshot_replies(app);
  EXPECT_EQ(app.sim.status.text, "Screenshot saved: /s/orvessa-2.png");
  EXPECT_EQ(app.sim.status.seconds_left, 5.0);
  // The failed screenshot is logged once; video frames of no running save, never.
  EXPECT_EQ(warnings.lines(), std::vector<std::string>{"orvessa::app: screenshot failed: No space left on device"});
}

TEST(RenderTest, BlankImages) {
  const auto span = [](const std::vector<uint8_t>& v) { return std::span<const uint8_t>(v); };
  std::vector<uint8_t> grey(300, 128);
  EXPECT_TRUE(is_blank_image(span(grey)));
  std::vector<uint8_t> narrow(300, 100);
  narrow[7] = 107;
  EXPECT_TRUE(is_blank_image(span(narrow)));
  narrow[8] = 108;
  EXPECT_FALSE(is_blank_image(span(narrow)));
  std::vector<uint8_t> one_white(300, 0);
  one_white[150] = one_white[151] = one_white[152] = 255;
  EXPECT_FALSE(is_blank_image(span(one_white)));
  EXPECT_TRUE(is_blank_image(span(std::vector<uint8_t>{0})));
  EXPECT_TRUE(is_blank_image({}));
}

TEST(RenderTest, CompactReport) {
  EXPECT_EQ(render_test_report_json("llvmpipe \"x\" (Vulkan)", 13),
            "{\"adapter\":\"llvmpipe \\\"x\\\" (Vulkan)\",\"frames\":13,\"passed\":true,\"pixels\":\"passed\","
            "\"sky_complete\":true,\"version\":\"0.8.0\"}");
}

TEST(RenderTest, NotReadyWithoutRendererOrOutsideTheTest) {
  test::TempDir dir;
  AppFixture normal;
  AppFixture test_mode(dir / "r.json");
  EXPECT_FALSE(render_test_ready(normal.app));
  EXPECT_FALSE(render_test_ready(test_mode.app));
}

TEST(RenderTest, ABlankReadBackFailsWithoutAReport) {
  test::TempDir dir;
  AppFixture f(dir / "r.json");
  render::Screenshot grey{std::vector<uint8_t>(320 * 180 * 3, 128), 320, 180};
  finish_render_test(f.app, f.shell, grey);
  EXPECT_EQ(f.app.error, "Render test produced a blank scene");
  EXPECT_TRUE(f.shell.exited);
  EXPECT_FALSE(std::filesystem::exists(dir / "r.json"));
  // Ended by its judgement, a close that follows is no failure of its own.
  f.app.error.reset();
  f.send(CloseRequested{});
  EXPECT_FALSE(f.app.error);
}

TEST(Startup, SettingsAdjustedInMemory) {
  Settings s;
  s.fullscreen = true;
  s.start_fullscreen = false;
  s.render_scale = 1.5;
  s.tonemapper = 2;
  s.vsync = 2;
  adjust_start_settings(s, false);
  EXPECT_FALSE(s.fullscreen) << "the window starts as start_fullscreen asks";
  EXPECT_EQ(s.render_scale, 1.5);

  s.start_fullscreen = true;
  s.fps_limit = 30;
  adjust_start_settings(s, true);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_EQ(s.render_scale, 0.25);
  EXPECT_EQ(s.cube_res, 64u);
  EXPECT_EQ(s.galaxy_quality, 0u);
  EXPECT_EQ(s.terrain_quality + s.atmo_quality + s.lensing_quality + s.texture_quality + s.fps_limit, 0u);
  EXPECT_FALSE(s.check_updates || s.auto_install_updates);
  // Left as loaded.
  EXPECT_EQ(s.tonemapper, 2u);
  EXPECT_EQ(s.vsync, 2u);
  EXPECT_TRUE(s.start_fullscreen);
}

TEST(Startup, TheReplacedExecutableSitsBesideTheProgram) {
  EXPECT_EQ(replaced_executable_path("/opt/orvessa/orvessa"), "/opt/orvessa/orvessa.old");
}

}  // namespace
}  // namespace orvessa::app
