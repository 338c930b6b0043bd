// The spectroscopy workspace in a real window under Xvfb, driven through the
// event handler with a clock stepped by hand: Earth is selected at start, F4
// opens the workspace, a click picks the Spectrum tab, the wheel zooms the
// synthetic spectrum, a path typed into the Data & sources tab and Enter
// import a CSV file from a temporary folder, Escape closes the window and F12
// saves a screenshot; F4 brings the window back as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "app/app_fixture.h"
#include "app/run.h"
#include "app/sdl_shell.h"
#include "render/gpu_test_support.h"
#include "support/test_support.h"
#include "ui/ui_pass.h"

namespace orvessa::app {
namespace {

constexpr const char* LOADED =
    "Imported 4 samples for Earth. Check origin and source in the spectrum view; no molecule detection is inferred.";

TEST(WorkspaceRun, ZoomImportAndScreenshot) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  const test::TempDir dir;
  const test::ScopedEnv appdata("APPDATA", dir.path().string());
  const test::ScopedEnv localappdata("LOCALAPPDATA", dir.path().string());
  const test::ScopedEnv profile("USERPROFILE", dir.path().string());
  const std::filesystem::path csv = dir / "observed spectrum.csv";
  test::write_text(csv, "# source: Test bench\nwavelength_nm,transit_depth_ppm,uncertainty\n"
                        "1000,12000,30\n1500,12150,25\n2000,11900,40\n2500,12050,35\n");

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
  const auto frame = [&] {
    clock.advance(1.0 / 60.0);
    send(RedrawRequested{});
  };
  const auto click = [&](double x, double y) {
    send(PointerMoved{x, y});
    send(MouseButtonEvent{MouseButton::Left, true});
    frame();
    send(MouseButtonEvent{MouseButton::Left, false});
    frame();
  };

  send(Resumed{});
  ORV_NEED(app.renderer ? Status() : Status(fail(app.error.value_or("no renderer"))), "A renderer for the window");
  for (int i = 0; i < 30 && !app.window_shown; ++i) {
    clock.advance(1.0 / 60.0);
    send(IdleTick{});
  }
  ASSERT_TRUE(app.window_shown);
  frame();
  Sim& sim = app.sim;
  SpectroscopyWorkspace& ws = sim.spectroscopy;

  key(Key::F4);
  ASSERT_TRUE(sim.workspace_open) << "Earth is selected at start";
  frame();
  // The window's layout in this viewport, as the window works it out.
  const auto W = static_cast<float>(sim.viewport[0]), H = static_cast<float>(sim.viewport[1]);
  const float s = std::max(std::min({widget_scale(sim.ui_draw.scale, W, H), W / 820, H / 540}), 0.1f);
  const float pw = std::min(1040 * s, W - 24 * s), ph = std::min(760 * s, H - 24 * s);
  const float x = (W - pw) / 2, y = (H - ph) / 2;
  const float plot_x = x + 92 * s + (pw - 132 * s) / 2;
  const float plot_y = y + 214 * s + std::max(ph - 360 * s, 64 * s) / 2;

  click(x + 251 * s, y + 84 * s);  // "Spectrum"
  ASSERT_EQ(ws.tab, WORKSPACE_TAB_SPECTRUM);
  send(PointerMoved{plot_x, plot_y});
  send(Wheel{Wheel::Unit::Lines, 1.0});
  frame();
  ASSERT_TRUE(ws.view);
  EXPECT_NEAR(((*ws.view)[1] - (*ws.view)[0]) / 15.5, std::exp(-0.18), 1e-9);

  click(x + 409 * s, y + 84 * s);  // "Data & sources"
  click(x + 120 * s, y + 171 * s);  // the import path field
  ASSERT_EQ(ws.active_field, WORKSPACE_FIELD_IMPORT_PATH);
  send(TextTyped{"\"" + csv.string() + "\""});
  key(Key::Enter);
  ASSERT_TRUE(ws.data_job) << ws.status;
  for (int i = 0; i < 2000 && ws.data_job; ++i) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ws.status, LOADED);
  ASSERT_TRUE(ws.imported);
  EXPECT_EQ(ws.imported->samples.front().wavelength_um, 1.0) << "nanometres read as micrometres";
  EXPECT_EQ(ws.tab, WORKSPACE_TAB_SPECTRUM);
  EXPECT_FALSE(ws.view) << "a new spectrum is shown whole";
  send(PointerMoved{plot_x, plot_y});
  send(Wheel{Wheel::Unit::Lines, 2.0});
  frame();
  ASSERT_TRUE(ws.view);

  key(Key::Escape);
  EXPECT_FALSE(sim.workspace_open);
  key(Key::F12);
  const std::string prefix = "Screenshot saved: ";
  for (int i = 0; i < 500 && !(sim.status.text && sim.status.text->starts_with(prefix)); ++i) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the writer thread's time
  }
  ASSERT_TRUE(sim.status.text && sim.status.text->starts_with(prefix)) << sim.status.text.value_or("(none)");
  EXPECT_TRUE(std::filesystem::exists(sim.status.text->substr(prefix.size())));

  const std::array<double, 2> zoom = *ws.view;
  key(Key::F4);
  frame();
  EXPECT_TRUE(sim.workspace_open);
  EXPECT_EQ(ws.tab, WORKSPACE_TAB_SPECTRUM);
  EXPECT_EQ(ws.view, zoom);
  EXPECT_TRUE(ws.imported);
  app.renderer.reset();  // before SDL ends with the shell
}

}  // namespace
}  // namespace orvessa::app
