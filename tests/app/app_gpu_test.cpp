// The application's frames on the software GPU, with an offscreen renderer in
// place of the window and a clock stepped by hand: flying with synthetic
// key and mouse events, showing the window after the first frame, the
// autosave, the frame-rate pause, fullscreen, and screenshots that are
// announced only once their file is written.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>

#include "app/ready_app.h"
#include "app/redraw.h"
#include "app/render_test.h"
#include "app/run.h"
#include "render/gpu_test_support.h"
#include "settings/settings_store.h"
#include "sim/targets.h"
#include "support/system_faults.h"
#include "ui/ui_pass.h"

namespace orvessa::app {
namespace {

using test::cheap_settings;
using test::frames_until_status;
using test::offscreen_services;
using test::png_file_size;
using test::ReadyApp;

double angle_between(const Vec3d& a, const Vec3d& b) {
  return std::acos(std::clamp(vdot(a, b) / (vlength(a) * vlength(b)), -1.0, 1.0));
}

TEST(AppFrames, AClickOnABottomBarButtonRunsItAndPicksNothing) {
  AppServices services = offscreen_services();
  services.ui = ui_layer();
  ReadyApp f(std::nullopt, cheap_settings(), std::move(services));
  ORV_NEED(f.start(), "An offscreen renderer");
  f.frame();
  const std::optional<Target> earth = f.app.sim.selection;
  ASSERT_TRUE(earth);
  // The pointer arrives on ">" (x 634..666, y 858..886 at 1600 x 900) and
  // clicks before a frame has seen it there.
  f.move_to(650, 872);
  f.button(MouseButton::Left, true);
  f.button(MouseButton::Left, false);
  f.frame();
  EXPECT_TRUE(f.app.sim.pointer_over_ui);
  const Target mars = BodyTarget{ObjectId::builtin(0), 4};
  EXPECT_EQ(f.app.sim.autopilot.target, mars) << "the body after Earth";
  EXPECT_EQ(f.app.sim.selection, mars) << "kept: no pick under the button";
  // Away from the interface a click is a pick again: Earth still fills the
  // middle of the view.
  f.move_to(800, 450);
  f.frame();
  f.button(MouseButton::Left, true);
  f.button(MouseButton::Left, false);
  f.frame();
  EXPECT_FALSE(f.app.sim.pointer_over_ui);
  EXPECT_EQ(f.app.sim.selection, earth);
}

TEST(AppFrames, SyntheticInputFliesTheCamera) {
  ReadyApp f;
  ORV_NEED(f.start(), "An offscreen renderer");
  f.frame();

  // Held W: the camera flies forward and stops riding with Earth.
  CellPos before = f.app.sim.camera;
  f.press(Key::KeyW);
  for (int i = 0; i < 20; ++i) f.frame();
  f.release(Key::KeyW);
  Vec3d moved = position_delta(f.app.sim.camera, before);
  EXPECT_GT(vlength(moved), 1e6) << "metres in a third of a second near Earth";
  EXPECT_LT(angle_between(moved, f.forward()), 0.01);
  EXPECT_FALSE(f.app.sim.follow_target);

  // A left drag of 100 px to the right turns the view by 0.0022 rad a pixel
  // (60 degrees of field, sensitivity 1), about the camera's own up axis.
  for (int i = 0; i < 60; ++i) f.frame();  // let the glide die down
  const Vec3d up = quat_rotate(f.app.sim.orientation, {0.0, 1.0, 0.0});
  const Vec3d looked_before = f.forward();
  f.move_to(400, 300);
  f.button(MouseButton::Left, true);
  f.move_to(450, 300);
  f.move_to(500, 300);
  f.button(MouseButton::Left, false);
  f.frame();
  EXPECT_NEAR(angle_between(looked_before, f.forward()), 0.22, 1e-6);
  EXPECT_NEAR(vdot(f.forward(), up), 0.0, 1e-9) << "a sideways drag keeps the horizon";
  EXPECT_FALSE(f.app.pending_pick);

  // A right drag orbits the selection: the distance to Earth stays, the place changes.
  const double distance = f.distance_to_earth();
  before = f.app.sim.camera;
  f.button(MouseButton::Right, true);
  f.move_to(500, 340);
  f.button(MouseButton::Right, false);
  f.frame();
  EXPECT_NEAR(f.distance_to_earth() / distance, 1.0, 1e-3);
  EXPECT_GT(vlength(position_delta(f.app.sim.camera, before)), 0.01 * distance);

  // A middle drag pans: the place changes, the view direction does not.
  const Vec3d facing = f.forward();
  before = f.app.sim.camera;
  f.button(MouseButton::Middle, true);
  f.move_to(530, 340);
  f.button(MouseButton::Middle, false);
  f.frame();
  EXPECT_GT(vlength(position_delta(f.app.sim.camera, before)), 1.0);
  EXPECT_LT(angle_between(facing, f.forward()), 1e-9);

  // The wheel with Control sets the cruise factor; without, it zooms toward Earth.
  f.press(Key::ControlLeft);
  f.send(Wheel{Wheel::Unit::Lines, 2.0});
  f.frame();
  f.release(Key::ControlLeft);
  EXPECT_NEAR(f.app.sim.cruise_factor, 1.69, 1e-12);
  const double far = f.distance_to_earth();
  f.send(Wheel{Wheel::Unit::Pixels, 180.0});  // three lines
  for (int i = 0; i < 30; ++i) f.frame();
  EXPECT_LT(f.distance_to_earth(), 0.8 * far);
}

TEST(AppFrames, TheHiddenWindowIsShownOnceAFrameIsPresented) {
  test::LogCapture log;
  ReadyApp f;
  ORV_NEED(f.start(), "An offscreen renderer");
  EXPECT_TRUE(f.app.sim.gpu_name.ends_with("(Vulkan)")) << f.app.sim.gpu_name;
  EXPECT_EQ(f.shell.redraws, 1);
  EXPECT_EQ(f.shell.shown, 0);
  f.clock.advance(0.01);
  f.send(IdleTick{});  // the first frame, into the hidden window, which the window system drops
  EXPECT_EQ(f.app.renderer->frames_presented, 1u);
  EXPECT_EQ(f.shell.shown, 0);
  // The next tick shows the window and draws its first picture into it at
  // once, before any other event.
  f.send(IdleTick{});
  EXPECT_EQ(f.app.renderer->frames_presented, 2u);
  EXPECT_EQ(f.shell.shown, 1);
  EXPECT_EQ(f.shell.raised, 1);
  EXPECT_TRUE(f.app.window_shown);
  // Shown, an idle tick only asks for the next redraw, which asks for another.
  f.send(IdleTick{});
  EXPECT_EQ(f.app.renderer->frames_presented, 2u);
  const int redraws = f.shell.redraws;
  f.send(RedrawRequested{});
  EXPECT_EQ(f.app.renderer->frames_presented, 3u);
  EXPECT_EQ(f.shell.redraws, redraws + 1);
  // A second resume changes nothing.
  f.send(Resumed{});
  EXPECT_EQ(f.shell.windows.size(), 1u);

  std::vector<std::string> marks;
  for (const std::string& line : log.starting_with("orvessa::platform startup +")) {
    marks.push_back(line.substr(line.find(": ") + 2));
  }
  const std::vector<std::string> expected = {"window", "GPU instance", "GPU adapter", "GPU device",
                                             "renderer ready", "first frame", "window shown"};
  EXPECT_EQ(marks, expected);
}

// A window created hidden at 1600 x 900 that the window system shows
// fullscreen has the screen's size before any resize event says so: the
// frame drawn as it is shown, the first one seen, is drawn at that size.
TEST(AppFrames, TheFirstFrameShownIsDrawnAtTheSizeTheWindowIsShownAt) {
  Settings settings = cheap_settings();
  settings.fullscreen = true;
  ReadyApp f(std::nullopt, settings);
  f.shell.shown_size = std::array<uint32_t, 2>{1728, 1152};
  ORV_NEED(f.start(), "An offscreen renderer");
  f.clock.advance(0.01);
  f.send(IdleTick{});  // drawn hidden, at the size the window was created at
  EXPECT_EQ(f.app.sim.viewport, (std::array<double, 2>{1600, 900}));
  f.send(IdleTick{});
  ASSERT_EQ(f.shell.shown, 1);
  EXPECT_EQ(f.app.renderer->frames_presented, 2u);
  EXPECT_EQ(f.app.renderer->surface_config.width, 1728u);
  EXPECT_EQ(f.app.renderer->surface_config.height, 1152u);
  EXPECT_EQ(f.app.sim.viewport, (std::array<double, 2>{1728, 1152}));
}

TEST(AppFrames, AWindowWithoutAPresentedFrameIsShownFiveSecondsAfterTheRenderer) {
  ReadyApp f;
  ORV_NEED(f.start(), "An offscreen renderer");
  auto idle_without_image = [&](double seconds) {
    f.clock.advance(seconds);
    f.app.renderer->output.fail_next_acquire(render::gpu::WGPUSurfaceGetCurrentTextureStatus::Timeout);
    f.send(IdleTick{});
  };
  test::LogCapture quiet;  // the skipped frames warn
  idle_without_image(0.01);
  idle_without_image(4.9);
  EXPECT_EQ(f.shell.shown, 0);
  idle_without_image(0.2);
  EXPECT_EQ(f.app.renderer->frames_presented, 0u);
  EXPECT_EQ(f.shell.shown, 1);
}

TEST(AppFrames, AChangedSettingIsSavedAfterSixTenthsOfASecondOfFrames) {
  test::TempDir dir;
  test::ScopedEnv appdata("APPDATA", dir.path().string());
  ReadyApp f;
  ORV_NEED(f.start(), "An offscreen renderer");
  f.frame();
  // As the menu's "setting changed" does it.
  f.app.sim.settings.fov = 42.0;
  f.app.sim.autosave_countdown = AUTOSAVE_DELAY_S;
  for (int i = 0; i < 7; ++i) f.frame(0.08);  // 0.56 s
  EXPECT_FALSE(std::filesystem::exists(settings_path()));
  f.frame(0.08);  // 0.64 s: handed to the settings writer
  f.app.sim.settings_saves.wait();
  EXPECT_NE(test::read_text(settings_path()).find("fov = 42\n"), std::string::npos);
  // Frame times are clamped: one long stall counts as 0.1 s.
  f.app.sim.settings.fov = 43.0;
  f.app.sim.autosave_countdown = AUTOSAVE_DELAY_S;
  for (int i = 0; i < 5; ++i) f.frame(3.0);
  f.app.sim.settings_saves.wait();
  EXPECT_EQ(test::read_text(settings_path()).find("fov = 43\n"), std::string::npos);
  f.frame(3.0);
  f.frame(3.0);
  f.app.sim.settings_saves.wait();
  EXPECT_NE(test::read_text(settings_path()).find("fov = 43\n"), std::string::npos);
}

TEST(AppFrames, FrameRateLimitFullscreenAndResize) {
  std::vector<Clock::duration> pauses;
  AppServices services = offscreen_services();
  services.sleep = [&pauses](Clock::duration d) { pauses.push_back(d); };
  ReadyApp f(std::nullopt, cheap_settings(), services);
  ORV_NEED(f.start(), "An offscreen renderer");
  f.frame();
  EXPECT_TRUE(pauses.empty()) << "no limit, no pause";
  f.app.sim.settings.fps_limit = 30;
  f.frame();  // the stepped clock stands still during the frame: the whole budget is left
  ASSERT_EQ(pauses.size(), 1u);
  EXPECT_NEAR(std::chrono::duration<double>(pauses[0]).count(), 1.0 / 30.0, 1e-9);

  // The window follows the setting once per change.
  f.app.sim.settings.fullscreen = true;
  f.frame();
  f.frame();
  f.app.sim.settings.fullscreen = false;
  f.frame();
  EXPECT_EQ(f.shell.fullscreen_calls, (std::vector<bool>{true, false}));

  // A resize reconfigures the surface and rebuilds the targets at the render
  // scale; a minimised window (zero size) keeps them.
  f.send(Resized{400, 300});
  f.send(Resized{0, 0});
  f.frame();
  const render::Renderer& r = *f.app.renderer;
  EXPECT_EQ(r.surface_config.width, 400u);
  EXPECT_EQ(r.surface_config.height, 300u);
  EXPECT_EQ(r.post.hdr_width, 100u);
  EXPECT_EQ(f.app.sim.viewport, (std::array<double, 2>{400, 300}));
  EXPECT_EQ(f.app.sim.render_size, (std::array<double, 2>{100, 75}));
}

// The size of the PNG file of a w x h image as the writer lays it out.
TEST(AppFrames, AScreenshotIsAnnouncedOnlyOnceItsFileIsWritten) {
  test::TempDir dir;
  test::ScopedEnv profile("USERPROFILE", (dir / "home").string());
  ReadyApp f;
  ORV_NEED(f.start(), "An offscreen renderer");
  f.frame();
  f.app.sim.screenshot_requested = true;
  f.frame();
  EXPECT_FALSE(f.app.sim.screenshot_requested);
  EXPECT_FALSE(f.app.sim.status.text && f.app.sim.status.text->starts_with("Screenshot saved"))
      << "announced before the writer reported";
  const std::optional<std::string> status = frames_until_status(f, "Screenshot saved: ");
  ASSERT_TRUE(status);
  const std::string path = status->substr(std::string("Screenshot saved: ").size());
  EXPECT_EQ(std::filesystem::path(path).parent_path(), dir / "home" / "Pictures" / "Orvessa");
  EXPECT_TRUE(std::filesystem::path(path).filename().string().starts_with("orvessa-"));
  const render::Renderer& r = *f.app.renderer;
  EXPECT_EQ(std::filesystem::file_size(path), png_file_size(r.surface_config.width, r.surface_config.height))
      << "the whole file is there when the message shows";
  EXPECT_EQ(f.app.sim.status.seconds_left, 5.0);

  // A video frame goes to its own path and is not announced.
  const platform::Path video = dir / "flight-1" / "frame_00001.png";
  f.app.sim.status.text.reset();
  f.app.sim.video_frame_path = video;
  f.app.sim.screenshot_requested = true;  // the same frame's F12 is lost to the video frame
  f.frame();
  for (int i = 0; i < 500 && !std::filesystem::exists(video); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (int i = 0; i < 20; ++i) f.frame();
  EXPECT_TRUE(std::filesystem::exists(video));
  EXPECT_FALSE(f.app.sim.status.text && f.app.sim.status.text->starts_with("Screenshot saved"));
  EXPECT_FALSE(f.app.sim.video_frame_path);
}

// F12 twice within one second gives two pictures, the first untouched; on a
// disk that fills up while a picture is written, or a device that fails at a
// chosen byte, the screenshot says why and leaves no file behind.
TEST(AppFrames, ScreenshotsNeverReplaceAPictureNorLeaveABrokenOne) {
  test::TempDir dir;
  test::ScopedEnv profile("USERPROFILE", (dir / "home").string());
  const std::filesystem::path pictures = dir / "home" / "Pictures" / "Orvessa";
  ReadyApp f;
  ORV_NEED(f.start(), "An offscreen renderer");
  f.frame();
  const auto screenshot = [&](std::string_view expect) {
    f.app.sim.status.text.reset();
    f.app.sim.screenshot_requested = true;
    f.frame();
    return frames_until_status(f, expect);
  };
  const auto names = [&] {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(pictures)) out.insert(e.path().filename());
    return out;
  };
  std::string first_bytes;
  {
    const test::WallClockAt same_second({1700000000, 250000000});
    const std::optional<std::string> first = screenshot("Screenshot saved: ");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, "Screenshot saved: " + (pictures / "orvessa-1700000000.png").string());
    first_bytes = test::read_text(pictures / "orvessa-1700000000.png");
    const std::optional<std::string> second = screenshot("Screenshot saved: ");
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, "Screenshot saved: " + (pictures / "orvessa-1700000000-2.png").string());
  }
  EXPECT_EQ(names(), (std::set<std::string>{"orvessa-1700000000.png", "orvessa-1700000000-2.png"}));
  EXPECT_TRUE(test::read_text(pictures / "orvessa-1700000000.png") == first_bytes) << "the first was replaced";

  struct Case {
    uint64_t room;
    int error;
    const char* message;
  };
  for (const Case c : {Case{0, ENOSPC, "Screenshot failed: No space left on device"},
                       Case{100003, ENOSPC, "Screenshot failed: No space left on device"},
                       Case{70001, EIO, "Screenshot failed: Input/output error"}}) {
    SCOPED_TRACE(c.message);
    test::FileWriteFaults::Plan plan;
    plan.room = c.room;
    plan.error = c.error;
    const test::FileWriteFaults faults(pictures, plan);
    const std::optional<std::string> failed = screenshot("Screenshot ");
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, c.message);
    EXPECT_EQ(names().size(), 2u) << "a broken picture was left";
  }
}

TEST(AppFrames, AFailedScreenshotSaysSo) {
  test::TempDir dir;
  test::write_text(dir / "Pictures", "a file where the folder should be");
  test::ScopedEnv profile("USERPROFILE", dir.path().string());
  ReadyApp f;
  ORV_NEED(f.start(), "An offscreen renderer");
  f.app.sim.screenshot_requested = true;
  f.frame();
  const std::optional<std::string> status = frames_until_status(f, "Screenshot failed: ");
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, "Screenshot failed: Not a directory");
}

// F12 and a close a moment later: the picture asked for is taken from one
// more frame and written whole before the close returns, though its writer
// is a detached thread that the end of the process would stop half-way.
// So too when the end is asked for by a termination signal that the next
// frame finds.
TEST(AppFrames, AScreenshotAskedForJustBeforeTheCloseIsWritten) {
  for (const bool signalled : {false, true}) {
    SCOPED_TRACE(signalled ? "termination signal" : "window closed");
    test::TempDir dir;
    const test::ScopedEnv profile("USERPROFILE", (dir / "home").string());
    const test::ScopedEnv appdata("APPDATA", (dir / "roaming").string());
    const std::filesystem::path pictures = dir / "home" / "Pictures" / "Orvessa";
    ReadyApp f;
    ORV_NEED(f.start(), "An offscreen renderer");
    f.frame();
    const render::Renderer& r = *f.app.renderer;
    const size_t whole = png_file_size(r.surface_config.width, r.surface_config.height);
    const test::WallClockAt clock({1700000000, 0});
    f.press(Key::F12);
    f.release(Key::F12);
    ASSERT_TRUE(f.app.sim.screenshot_requested) << "no frame has taken it yet";
    if (signalled) {
      f.shell.quit = CloseRequested{true};
      f.frame();
    } else {
      f.send(CloseRequested{});
    }
    EXPECT_TRUE(f.shell.exited);
    EXPECT_EQ(f.app.screenshot_writers, 0u);
    ASSERT_TRUE(std::filesystem::exists(pictures / "orvessa-1700000000.png"));
    EXPECT_EQ(std::filesystem::file_size(pictures / "orvessa-1700000000.png"), whole);
  }
}

// A picture that is slow to reach the disk is waited for only so long: the
// program's end is never held by a device that has stopped answering.
TEST(AppFrames, TheEndWaitsForAPictureBeingWrittenWithinABound) {
  test::TempDir dir;
  const test::ScopedEnv profile("USERPROFILE", (dir / "home").string());
  const std::filesystem::path pictures = dir / "home" / "Pictures" / "Orvessa";
  std::filesystem::create_directories(pictures);
  ReadyApp f;
  ORV_NEED(f.start(), "An offscreen renderer");
  test::FileWriteFaults::Plan plan;
  plan.hold = true;
  test::FileWriteFaults slow(pictures, plan);
  f.app.sim.screenshot_requested = true;
  f.frame();
  ASSERT_EQ(f.app.screenshot_writers, 1u);
  ASSERT_TRUE(slow.write_held(10.0));
  const auto began = std::chrono::steady_clock::now();
  EXPECT_FALSE(finish_screenshot_writes(f.app, std::chrono::milliseconds(300)));
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
  slow.release();
  EXPECT_TRUE(finish_screenshot_writes(f.app, std::chrono::seconds(20)));
  EXPECT_EQ(f.app.screenshot_writers, 0u);
  ASSERT_TRUE(f.app.sim.status.text);
  EXPECT_TRUE(f.app.sim.status.text->starts_with("Screenshot saved: ")) << *f.app.sim.status.text;
}

TEST(AppFrames, QuitEndsTheLoopAndRestartSavesFirst) {
  test::TempDir dir;
  test::ScopedEnv appdata("APPDATA", dir.path().string());
  int relaunched = 0;
  AppServices services = offscreen_services();
  services.relaunch = [&relaunched] {
    ++relaunched;
    EXPECT_TRUE(std::filesystem::exists(settings_path())) << "saved before the new program starts";
  };
  ReadyApp f(std::nullopt, cheap_settings(), services);
  ORV_NEED(f.start(), "An offscreen renderer");
  f.app.sim.quit_requested = true;
  f.app.sim.restart_requested = true;
  f.frame();
  EXPECT_TRUE(f.shell.exited);
  EXPECT_EQ(relaunched, 1);
}

// The shell of the frame whose interface pass asks the program to end.
test::FakeShell* QUIT_DURING_FRAME = nullptr;
std::vector<UiAction> ask_quit(Sim&) {
  QUIT_DURING_FRAME->quit = CloseRequested{true};
  return {};
}

// Asked to end before a frame begins, or while it is being prepared, the
// program draws no frame: on the software driver the drawing is the second
// or more that the end would wait for, the first frame's longest. It closes
// as a close of the window does: the settings saved, or the render test
// stopped. A quit seen inside the frame is closed on the loop's next look.
TEST(AppFrames, AQuitAskedBeforeAFrameIsDrawnDrawsNoFrame) {
  struct Case {
    const char* what;
    bool render_test;
    bool during_frame;  // asked from the frame's interface pass, not before the frame
    AppEvent frame;
  };
  const Case cases[] = {
      {"hidden window, idle tick", false, false, IdleTick{}},
      {"redraw", false, false, RedrawRequested{}},
      {"render test, idle tick", true, false, IdleTick{}},
      {"asked while the frame is prepared", false, true, IdleTick{}},
      {"asked while a redraw is prepared", false, true, RedrawRequested{}},
      {"render test, asked while the frame is prepared", true, true, IdleTick{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const test::ScopedEnv appdata("APPDATA", (dir / "roaming").string());
    AppServices services = offscreen_services();
    if (c.during_frame) services.ui.draw_ui = ask_quit;
    std::optional<platform::Path> report;
    if (c.render_test) report = dir / "r.json";
    ReadyApp f(report, cheap_settings(), services);
    QUIT_DURING_FRAME = &f.shell;
    ORV_NEED(f.start(), "An offscreen renderer");
    f.app.sim.settings.fov = 75.0;
    if (!c.during_frame) f.shell.quit = CloseRequested{true};
    f.send(c.frame);
    EXPECT_EQ(f.app.renderer->frames_presented, 0u);
    EXPECT_EQ(f.shell.exited, !c.during_frame);
    if (!f.shell.exited) f.send(c.frame);
    EXPECT_EQ(f.app.renderer->frames_presented, 0u);
    EXPECT_TRUE(f.shell.exited);
    EXPECT_EQ(f.shell.shown, 0);
    if (c.render_test) {
      EXPECT_EQ(f.app.error, "The render test was stopped by a termination signal before the report was written");
      EXPECT_FALSE(std::filesystem::exists(*report));
    } else {
      EXPECT_FALSE(f.app.error);
      EXPECT_NE(test::read_text(settings_path()).find("fov = 75\n"), std::string::npos);
    }
  }
}

// Runs the render test to its end: a bright star straight ahead, as the
// streamer would answer the first request, then idle ticks (the render test
// draws from those, its window never shown) until the loop is ended.
void run_render_test(ReadyApp& f) {
  f.send(IdleTick{});
  const Vec3d ahead = vadd(cell_pos_to_light_years(f.app.sim.camera), vscale(f.forward(), 5.0));
  StarRecord star = test::star_at(ahead, 1, 50.0);
  star.luminosity = star.visual_luminosity = 1e4;
  f.sim_fixture.answer({star});
  for (int ticks = 0; ticks < 5000 && !f.shell.exited; ++ticks) {
    f.clock.advance(1.0 / 60.0);
    f.send(IdleTick{});
  }
}

TEST(AppFrames, TheRenderTestReportsOnceTheSkyIsBuiltAndEnoughFramesAreOnScreen) {
  test::TempDir dir;
  const platform::Path report = dir / "r.json";
  ReadyApp f(report);
  ORV_NEED(f.start(), "An offscreen renderer");
  run_render_test(f);
  ASSERT_TRUE(f.shell.exited);
  EXPECT_FALSE(f.app.error) << *f.app.error;
  EXPECT_EQ(f.shell.shown, 0);
  const render::Renderer& r = *f.app.renderer;
  EXPECT_GE(r.frames_presented, 13u);
  EXPECT_EQ(r.faces_done, render::CUBE_FACES);
  EXPECT_EQ(test::read_text(report), render_test_report_json(r.adapter_description, r.frames_presented));

  // A report that cannot be written fails the test with the system's reason.
  ReadyApp g(dir / "missing" / "r.json");
  ORV_NEED(g.start(), "An offscreen renderer");
  run_render_test(g);
  ASSERT_TRUE(g.shell.exited);
  EXPECT_EQ(g.app.error, "Render test report: No such file or directory");
}

}  // namespace
}  // namespace orvessa::app
