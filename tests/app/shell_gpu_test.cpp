// The SDL shell's own loop around a real hidden X11 window: the first resume
// opens the window and the renderer, frames run while the window is hidden,
// the window is shown, a screenshot taken from the window's surface is
// written and announced, and the menu's quit ends the loop. Every pass of the
// loop draws one frame, hidden, shown and in the render test.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/run.h"
#include "app/sdl_shell.h"
#include "render/gpu_test_support.h"
#include "sim/sim_fixture.h"

namespace orvessa::app {
namespace {

// The interface pass of this test: asks for one screenshot once the window
// shows frames, and quits once the status line announces it (or gives up).
std::vector<UiAction> screenshot_then_quit(Sim& sim) {
  if (sim.frame_counter == 3) sim.screenshot_requested = true;
  if ((sim.status.text && sim.status.text->starts_with("Screenshot")) || sim.frame_counter > 3000)
    sim.quit_requested = true;
  return {};
}

TEST(SdlShellLoop, DrawsTheWindowSavesAScreenshotAndQuits) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  test::TempDir dir;
  test::ScopedEnv profile("USERPROFILE", dir.path().string());

  Settings settings = test::SimFixture::quiet_settings();
  settings.render_scale = 0.25;
  settings.cube_res = 512;
  settings.galaxy_quality = 0;
  settings.fullscreen = false;
  test::SimFixture sim(settings);
  Result<std::unique_ptr<SdlShell>> shell = SdlShell::create();
  ASSERT_TRUE(shell.ok()) << shell.error();
  AppServices services;
  services.ui.draw_ui = screenshot_then_quit;
  App app(std::move(sim.sim), std::nullopt, std::move(services));
  (*shell)->run(app);

  ORV_NEED(app.error ? Status(fail(*app.error)) : Status(), "A renderer for the window");
  EXPECT_TRUE(app.window_shown);
  ASSERT_TRUE(app.sim.status.text);
  const std::string prefix = "Screenshot saved: ";
  ASSERT_TRUE(app.sim.status.text->starts_with(prefix)) << *app.sim.status.text;
  const std::filesystem::path shot = app.sim.status.text->substr(prefix.size());
  EXPECT_EQ(shot.parent_path(), dir / "Pictures" / "Orvessa");
  EXPECT_GT(std::filesystem::file_size(shot), 1600u * 900u * 3u) << "the whole window, 1600 x 900";
  app.renderer.reset();  // before SDL ends with the shell
}

// Passes of the loop one at a time: each draws exactly one frame. In the
// render test the window stays hidden throughout; otherwise it is shown after
// its first frame and frames then come from redraw requests.
void expect_one_frame_per_pass(bool render_test) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  test::TempDir dir;
  test::ScopedEnv profile("USERPROFILE", dir.path().string());
  Settings settings = test::SimFixture::quiet_settings();
  adjust_start_settings(settings, true);  // cheap graphics in both modes
  test::SimFixture sim(settings);
  Result<std::unique_ptr<SdlShell>> shell = SdlShell::create();
  ASSERT_TRUE(shell.ok()) << shell.error();
  std::optional<platform::Path> report;
  if (render_test) report = dir / "report.json";
  App app(std::move(sim.sim), report, AppServices{});
  dispatch_app_event(app, **shell, Resumed{});
  ORV_NEED(app.renderer ? Status() : Status(fail(app.error.value_or("no renderer"))), "A renderer for the window");
  for (int pass = 0; pass < 40 && !(*shell)->exit_requested(); ++pass) {
    const uint64_t before = app.sim.frame_counter;
    const bool shown = app.window_shown;
    (*shell)->pass(app);
    if ((*shell)->exit_requested()) break;  // the render test may end within a pass
    EXPECT_EQ(app.sim.frame_counter - before, 1u) << "pass " << pass << (shown ? ", shown" : ", hidden");
  }
  EXPECT_EQ(app.window_shown, !render_test);
  app.renderer.reset();  // before SDL ends with the shell
}

TEST(SdlShellLoop, EveryPassDrawsOneFrame) { expect_one_frame_per_pass(false); }
TEST(SdlShellLoop, EveryPassOfTheRenderTestDrawsOneFrame) { expect_one_frame_per_pass(true); }

}  // namespace
}  // namespace orvessa::app
