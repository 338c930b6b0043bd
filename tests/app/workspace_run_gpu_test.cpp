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

#include "app/window_session.h"
#include "ui/draw_list.h"

namespace orvessa::app {
namespace {

constexpr const char* LOADED =
    "Imported 4 samples for Earth. Check origin and source in the spectrum view; no molecule detection is inferred.";

TEST(WorkspaceRun, ZoomImportAndScreenshot) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  test::WindowSession session;
  const std::filesystem::path csv = session.dir / "observed spectrum.csv";
  test::write_text(csv, "# source: Test bench\nwavelength_nm,transit_depth_ppm,uncertainty\n"
                        "1000,12000,30\n1500,12150,25\n2000,11900,40\n2500,12050,35\n");

  ORV_NEED(session.start(), "A renderer for the window");
  const auto send = [&](const AppEvent& e) { session.send(e); };
  const auto key = [&](Key k) { session.key(k); };
  const auto frame = [&] { session.frame(); };
  const auto click = [&](double x, double y) {
    send(PointerMoved{x, y});
    send(MouseButtonEvent{MouseButton::Left, true});
    frame();
    send(MouseButtonEvent{MouseButton::Left, false});
    frame();
  };

  frame();
  Sim& sim = session.app->sim;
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
}

}  // namespace
}  // namespace orvessa::app
