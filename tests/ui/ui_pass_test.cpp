// The per-frame pass: its layers in order, nothing while video frames are
// saved, the two scales, the bottom bar's buttons where they belong and what
// they do, and the pointer over the interface.
#include "ui/ui_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/cell_pos.h"
#include "sim/autopilot.h"
#include "ui/search.h"
#include "sim/sim_fixture.h"
#include "ui/test_projection.h"
#include "ui/ui_readback.h"

namespace orvessa {
namespace {

// The start-up state (the Solar System, Earth selected) in a window of W x H
// at UI scale `scale`, the pointer at (x, y).
struct Pass : test::SimFixture {
  explicit Pass(double W = 1600, double H = 900, float scale = 1.0f) {
    sim.viewport = {W, H};
    sim.ui_draw.scale = scale;
    sim.ui_input.x = -100;
    sim.ui_input.y = -100;
  }
  std::vector<UiAction> run() { return draw_ui(sim); }
  std::vector<UiAction> click(float x, float y) {
    sim.ui_input = UiInput{x, y, 0.0f, true, true};
    return draw_ui(sim);
  }
  test::Shown shown() const { return test::read_back(sim.ui_draw); }
  bool has_button(std::string_view caption) const { return shown().find(caption).has_value(); }
};

TEST(UiPass, LayersComeInOrderLabelsHudThenBar) {
  Pass p;
  ASSERT_TRUE(p.sim.selection) << "the start-up selects Earth";
  p.sim.help_shown = true;
  p.run();
  const test::Shown s = p.shown();
  ASSERT_EQ(s.rings.size(), 1u);
  const size_t ring = s.rings[0].index;
  const auto status = s.find("ORVESSA");
  const auto help = s.find("CONTROLS");
  const auto menu = s.find("Menu  (Esc)");
  const auto search = s.find("Search bodies  Ctrl+F");
  ASSERT_TRUE(status && help && menu && search);
  EXPECT_LT(ring, status->first);
  EXPECT_LT(status->first, help->first);
  EXPECT_LT(help->first, menu->first);
  EXPECT_LT(menu->first, search->first) << "the right group first";
  EXPECT_EQ(p.sim.ui_draw.scale, 1.0f) << "the list holds the UI scale again";
  EXPECT_EQ(p.sim.ui_draw.opacity, 1.0f);
}

// A pass with a projection of its own (direction (x, y, -1) at 60 degrees)
// and tiny bodies of the Sun's system put where the test wants them on screen.
struct Projected : Pass {
  static constexpr double W = 1600, H = 900;
  const double F = 1.0 / std::tan(3.141592653589793 / 6);
  Projected() {
    sim.fov = 3.141592653589793 / 3;
    sim.ui_view_proj = test::looking_along_minus_z(sim.fov, W, H);
  }
  // A body of radius 1 m, 1000 km away, whose centre lands on (x, y): its
  // name is written at (x + 7, y - 13), 13 high.
  void put_body(const std::string& name, double x, double y) {
    const double nx = (x / W - 0.5) * 2, ny = (0.5 - y / H) * 2;
    const Vec3d dir = vnormalise_or_zero({nx * (W / H) / F, ny / F, -1.0});
    StarSystem& system = *sim.system;
    BodyRecord body;
    body.name = name;
    body.parent = 0;
    body.radius_m = 1.0;
    system.bodies.push_back(body);
    system.positions.push_back(vadd(position_delta(sim.camera, system.origin), vscale(dir, 1e6)));
  }
};

// The scene's names keep off the HUD's text blocks, whose dark panels let
// them show through, and are still painted before the HUD.
TEST(UiPass, SceneNamesKeepOffTheHudPanels) {
  Projected p;  // 1600 x 900, scale 1: the status block's panel starts at (12, 12)
  ASSERT_TRUE(p.sim.system);
  p.put_body("Underneath", 60, 80);  // its name at (67, 67), inside the status block
  p.put_body("Clear", 60, 400);
  p.run();
  const test::Shown s = p.shown();
  EXPECT_FALSE(s.find("Underneath"));
  const auto clear = s.find("Clear");
  const auto status = s.find("ORVESSA");
  ASSERT_TRUE(clear && status);
  EXPECT_LT(clear->first, status->first) << "names under the HUD";
  EXPECT_EQ(clear->colour[3], 0.85f) << "at full opacity";
  // Without the HUD nothing holds the name back.
  p.sim.hud_shown = false;
  p.run();
  EXPECT_TRUE(p.shown().find("Underneath"));
}

// The lines the HUD writes on the scene without a panel keep names off too: a
// tour's caption on the status line (size 16, centred, top at 900 - 92 =
// 808), the autopilot banner (top at 900 - 118 = 782) and the hint bar
// (size 12 at (12, 836)). Each body's name would cross one of them by a few
// pixels, and none crosses the bottom bar below; with the lines gone every
// name is written.
TEST(UiPass, SceneNamesKeepOffTheCaptionTheBannerAndTheHintBar) {
  Projected p;
  ASSERT_TRUE(p.sim.system);
  p.sim.selection.reset();
  p.sim.follow_target.reset();
  p.put_body("Behind the caption", 760, 830);     // name 817 .. 831 against 808 .. 825
  p.put_body("Behind the banner", 760, 790);      // name 777 .. 791 against 782 .. 799
  p.put_body("Behind the hint bar", 300, 852);    // name 839 .. 853 against 836 .. 849
  p.put_body("In the clear", 760, 500);
  go_to_target(p.sim, BodyTarget{p.sim.system->host, p.sim.system->bodies.size() - 1});
  ASSERT_TRUE(p.sim.autopilot.target);
  p.sim.status.show("The Sun - a G2V star holding 99.86% of the Solar System's mass.", 8.0);
  p.run();
  test::Shown s = p.shown();
  ASSERT_TRUE(s.starting("The Sun - a G2V star") && s.starting("AUTOPILOT -> ") && s.starting("Drag: look"));
  EXPECT_FALSE(s.find("Behind the caption"));
  EXPECT_FALSE(s.find("Behind the banner"));
  EXPECT_FALSE(s.find("Behind the hint bar"));
  EXPECT_TRUE(s.find("In the clear"));

  p.sim.hud_shown = false;
  p.run();
  s = p.shown();
  EXPECT_TRUE(s.find("Behind the caption") && s.find("Behind the banner") && s.find("Behind the hint bar"));
}

// The selection's ring drawn across the status line (its text 808 .. 825
// high, centred): the ring is painted first, then the line's dark panel over
// it, then the text, so the ring never runs through the letters.
TEST(UiPass, TheSelectionRingPassesUnderTheStatusLinesPanel) {
  Projected p;
  ASSERT_TRUE(p.sim.system);
  p.put_body("Selected", 800, 816);
  p.sim.selection = BodyTarget{p.sim.system->host, p.sim.system->bodies.size() - 1};
  p.sim.status.show("Caption across the ring", 5.0);
  p.run();
  const test::Shown s = p.shown();
  ASSERT_EQ(s.rings.size(), 1u);
  const test::ShownRing& ring = s.rings[0];
  const auto text = s.find("Caption across the ring");
  ASSERT_TRUE(text);
  ASSERT_GT(text->first, 0u);
  const auto panel = std::find_if(s.rects.begin(), s.rects.end(),
                                  [&](const test::ShownRect& r) { return r.index + 1 == text->first; });
  ASSERT_NE(panel, s.rects.end()) << "no panel under the status line";
  EXPECT_LT(ring.index, panel->index);
  // The panel covers the ring where the ring crosses the text's band.
  EXPECT_LE(panel->r.x, ring.r.x);
  EXPECT_GE(panel->r.x + panel->r.w, ring.r.x + ring.r.w);
  EXPECT_LE(panel->r.y, text->y);
  EXPECT_GE(panel->r.y + panel->r.h, text->y + 17);
}

// The bottom bar and every open window keep names off as the HUD does: a
// name under a button or a window is not written, and one whose place a
// window leaves open is. The HUD is hidden, so its own lines hold none back.
TEST(UiPass, SceneNamesKeepOffTheBottomBarAndEveryOpenWindow) {
  Projected p;  // 1600 x 900, scale 1: the left group's row is y 858..886, from x 12; Menu from x 1492
  ASSERT_TRUE(p.sim.system);
  p.sim.selection.reset();
  p.sim.follow_target.reset();
  p.sim.hud_shown = false;
  p.put_body("Under Search bodies", 60, 880);  // its name at (67, 867)
  p.put_body("Under Menu", 1500, 880);
  p.put_body("Mid-window", 800, 200);
  p.run();
  test::Shown s = p.shown();
  EXPECT_FALSE(s.find("Under Search bodies"));
  EXPECT_FALSE(s.find("Under Menu"));
  EXPECT_TRUE(s.find("Mid-window"));

  // The search window (x 420..1180 from y 64) covers the middle; the left group goes.
  p.sim.search_text = std::string();
  run_search(p.sim);
  p.run();
  s = p.shown();
  EXPECT_FALSE(s.find("Mid-window"));
  EXPECT_TRUE(s.find("Under Search bodies"));
  EXPECT_FALSE(s.find("Under Menu"));
  const auto written = s.find("Under Search bodies");
  ASSERT_TRUE(written);
  EXPECT_LT(written->first, s.find("Menu  (Esc)")->first) << "names still under the interface";
  p.sim.search_text.reset();

  // The modal windows cover the middle, and no bar is left.
  p.sim.ui_layer = ui_layer();
  for (bool Sim::*open : {&Sim::menu_open, &Sim::workbench_open, &Sim::workspace_open}) {
    p.sim.*open = true;
    p.run();
    s = p.shown();
    EXPECT_FALSE(s.find("Mid-window"));
    EXPECT_TRUE(s.find("Under Search bodies"));
    EXPECT_TRUE(s.find("Under Menu"));
    p.sim.*open = false;
  }
}

// Opened over the HUD, the workbench stands below the status block where
// the viewport leaves it room enough (560 of its 820 units), and covers the
// block only in a low viewport.
TEST(UiPass, TheWorkbenchLeavesTheHudsStatusBlockInView) {
  constexpr Rgba BLOCK = {0.02f, 0.03f, 0.06f, 0.55f};
  constexpr Rgba WINDOW = {0.035f, 0.043f, 0.065f, 1.0f};
  struct Case {
    double W, H;
    float y, h;  // the window's
  };
  // Seven lines of 18.75 and margins of 8 from y 12: the block ends at 159.25.
  for (const Case c : {Case{1920, 1080, 165.25f, 820}, Case{1600, 900, 165.25f, 722.75f}, Case{1280, 720, 12, 696}}) {
    Pass p(c.W, c.H);
    p.sim.settings.show_fps = true;  // the widest line: the frame rate and the adapter
    p.sim.gpu_name = "llvmpipe (LLVM 15.0.6, 256 bits)";
    p.sim.workbench_open = true;
    p.run();
    const test::Shown s = p.shown();
    std::optional<test::ShownRect> block, window;
    for (const test::ShownRect& r : s.rects) {
      if (r.colour == BLOCK && !block) block = r;
      if (r.colour == WINDOW && !window) window = r;
    }
    ASSERT_TRUE(block && window) << c.W;
    EXPECT_NEAR(block->r.y + block->r.h, 159.25f, 1e-3);
    EXPECT_LT(window->r.x, block->r.x + block->r.w) << "centred, it would cover the block's end";
    EXPECT_NEAR(window->r.y, c.y, 1e-3) << c.W;
    EXPECT_NEAR(window->r.h, c.h, 1e-3) << c.W;
  }
}

TEST(UiPass, SavingVideoFramesDrawsAndDoesNothing) {
  Pass p;
  p.sim.playback.mode = PlaybackMode::SavingVideo;
  p.sim.menu_open = true;
  p.sim.ui_draw.instances.resize(10);
  const std::vector<UiAction> actions = p.click(1540, 874);
  EXPECT_TRUE(p.sim.ui_draw.instances.empty());
  EXPECT_TRUE(actions.empty());
}

TEST(UiPass, TheHudOpacityAndVisibilityApplyToTheOverlayOnly) {
  Pass p;
  p.sim.settings.hud_opacity = 0.5;
  p.sim.help_shown = true;
  p.run();
  const test::Shown half = p.shown();
  EXPECT_FLOAT_EQ(half.find("ORVESSA")->colour[3], 0.5f);
  EXPECT_FLOAT_EQ(half.find("Menu  (Esc)")->colour[3], 1.0f);
  EXPECT_FLOAT_EQ(half.find("Earth")->colour[3], 1.0f) << "the selection's name";

  p.sim.hud_shown = false;
  p.run();
  const test::Shown hidden = p.shown();
  EXPECT_FALSE(hidden.find("ORVESSA"));
  EXPECT_FALSE(hidden.find("CONTROLS")) << "no help without the HUD";
  EXPECT_TRUE(hidden.find("Menu  (Esc)")) << "the bar stays";
  EXPECT_EQ(hidden.rings.size(), 1u) << "the marker stays";
  EXPECT_TRUE(hidden.find("Earth"));
}

TEST(UiPass, ANarrowWindowDropsGoToThenNextThenPrevious) {
  struct Case {
    double W;
    bool update;
    std::vector<bool> shown;  // "<", ">", "Go to"
  };
  // At scale 1 the last fixed button, Tours, ends at 590 + 6: "<" needs
  // 628 < limit, ">" 666 and "Go to" 730; the limit is W - 120, or W - 280
  // while an update waits.
  for (const Case& c : {Case{860, false, {true, true, true}}, Case{840, false, {true, true, false}},
                        Case{1020, true, {true, true, true}}, Case{1000, true, {true, true, false}},
                        Case{940, true, {true, false, false}}, Case{900, true, {false, false, false}}}) {
    Pass p(c.W, 900);
    if (c.update) p.sim.updater.available = UpdateInfo{};
    p.run();
    EXPECT_EQ(p.has_button("<"), c.shown[0]) << "W " << c.W;
    EXPECT_EQ(p.has_button(">"), c.shown[1]) << "W " << c.W;
    EXPECT_EQ(p.has_button("Go to"), c.shown[2]) << "W " << c.W;
    EXPECT_EQ(p.has_button("Update available"), c.update);
  }
}

TEST(UiPass, WidgetsShrinkWithTheWindowWhileTheHudKeepsItsScale) {
  Pass p(400, 1000);
  p.run();
  const test::Shown s = p.shown();
  EXPECT_EQ(s.find("ORVESSA")->height, 15.0f) << "HUD at scale 1";
  EXPECT_EQ(s.find("Earth")->height, 14.0f) << "labels at scale 1";
  const auto menu = s.find("Menu  (Esc)");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->height, 7.0f) << "size 14 at widget scale 0.5";
  // The Menu button's panel: (W - 108 s, H - 40 s, 96 s, 28 s) at s = 0.5.
  bool found = false;
  for (const test::ShownRect& r : s.rects)
    found |= r.r.x == 346.0f && r.r.y == 980.0f && r.r.w == 48.0f && r.r.h == 14.0f;
  EXPECT_TRUE(found);

  EXPECT_FLOAT_EQ(widget_scale(1.0f, 400, 1000), 0.5f);
  EXPECT_FLOAT_EQ(widget_scale(2.0f, 1600, 400), 0.8f);
  EXPECT_FLOAT_EQ(widget_scale(0.7f, 1600, 900), 0.7f);
  EXPECT_FLOAT_EQ(widget_scale(1.0f, 40, 1000), 0.1f) << "never below 0.1";
  EXPECT_FLOAT_EQ(widget_scale(std::nanf(""), 800, 1000), 1.0f) << "a NaN operand is ignored";
}

TEST(UiPass, BottomBarButtonsRunTheirCommands) {
  const Target earth = BodyTarget{ObjectId::builtin(0), 3};
  // At 1600 x 900 and scale 1 the left group's row is y 858..886.
  {
    Pass p;
    p.click(612, 870);  // "<"
    EXPECT_EQ(p.sim.autopilot.target, (Target{BodyTarget{ObjectId::builtin(0), 2}})) << "command 5: previous body";
    EXPECT_TRUE(p.sim.pointer_over_ui);
  }
  {
    Pass p;
    p.click(650, 870);  // ">"
    EXPECT_EQ(p.sim.autopilot.target, (Target{BodyTarget{ObjectId::builtin(0), 4}})) << "command 4: next body";
  }
  {
    Pass p;
    ASSERT_EQ(p.sim.selection, earth);
    p.click(700, 870);  // "Go to"
    EXPECT_EQ(p.sim.autopilot.target, earth) << "command 0: go to the selection";
  }
  {
    Pass p;
    p.click(100, 870);  // "Search bodies  Ctrl+F"
    EXPECT_EQ(p.sim.search_text, std::string()) << "command 23: the search opens";
    p.run();
    EXPECT_FALSE(p.has_button("Go to")) << "the left group hides while the search is open";
    EXPECT_TRUE(p.has_button("Menu  (Esc)"));
  }
  {
    Pass p;
    p.sim.ui_layer = ui_layer();  // the frame update hands it over; the command calls through it
    p.click(300, 870);  // "Atmosphere  F4": 140 wide from 12 + 230 + 6
    EXPECT_TRUE(p.sim.workspace_open) << "command 24: the spectroscopy workspace opens";
    p.run();
    EXPECT_FALSE(p.has_button("Menu  (Esc)")) << "no bar under the workspace";
  }
  {
    Pass p;
    p.sim.help_shown = true;
    p.click(450, 870);  // "Science  F6"
    EXPECT_TRUE(p.sim.workbench_open);
    EXPECT_FALSE(p.sim.help_shown);
    p.run();
    EXPECT_FALSE(p.has_button("Menu  (Esc)")) << "no bar under the workbench";
  }
  {
    Pass p;
    p.sim.menu_tab = 2;
    p.click(1540, 874);  // "Menu  (Esc)"
    EXPECT_TRUE(p.sim.menu_open);
    EXPECT_EQ(p.sim.menu_tab, 2u) << "the tab stays";
    EXPECT_FALSE(p.has_button("Search bodies  Ctrl+F")) << "the left group is gone in the same pass";
    EXPECT_TRUE(p.sim.pointer_over_ui) << "the menu takes the pointer";
  }
  {
    Pass p;
    p.sim.updater.available = UpdateInfo{};
    p.click(1400, 874);  // "Update available"
    EXPECT_TRUE(p.sim.menu_open);
    EXPECT_EQ(p.sim.menu_tab, 5u);
  }
  {
    Pass p;
    p.click(560, 870);  // "Tours"
    EXPECT_TRUE(p.sim.menu_open);
    EXPECT_EQ(p.sim.menu_tab, 4u);
  }
}

// A bottom-bar button in the units of the layout: x, y, width and height at
// widget scale 1 from the left or right and bottom edges.
struct BarButton {
  std::string_view caption;
  float x, from_bottom, w;  // x < 0: from the right edge
};

// One press of a bottom-bar button opens at most what that button opens: a
// window it opens (the Esc menu, the workbench, the workspace, the search) is
// drawn in the same pass but does not take the press again, whatever lies
// under the pointer there.
TEST(UiPass, AClickThatOpensAWindowIsNotAlsoAClickInsideIt) {
  struct Case {
    double W, H;
    float scale;
    bool update;
  };
  // With s the widget scale, the Esc menu's window is (x0, y0, pw, ph) with
  // pw = min(W - 40 s, 860 s), ph = min(H - 40 s, 640 s), centred:
  //  - 1000 x 600, s 1: window (70, 20, 860, 560); "Reset to defaults" at
  //    (760, 536, 150, 32) covers "Menu  (Esc)" (892, 560, 96, 28) over
  //    x 892..910, y 560..568.
  //  - 1700 x 600, s 1: window (420, 20, 860, 560); "Quit" at (432, 528, 150,
  //    34) covers the top of "Tours" (510, 558, 80, 28) over y 558..562.
  //  - 1000 x 600 with an update: "Update available" (726.4, 560, 153.6, 28)
  //    lies under "Reset to defaults" over x 760..880, y 560..568.
  //  - 1600 x 900 at UI scale 1.5: s 1.5, nothing overlaps.
  const std::vector<Case> cases = {{1000, 600, 1.0f, false}, {1700, 600, 1.0f, false},
                                   {1000, 600, 1.0f, true}, {1600, 900, 1.5f, false}};
  // Left group: Search min(0.28 W, 230 s) wide from 12 s, then 6 s gaps.
  for (const Case& c : cases) {
    const float s = widget_scale(c.scale, static_cast<float>(c.W), static_cast<float>(c.H));
    const float search_w = std::min(0.28f * static_cast<float>(c.W), 230 * s) / s;
    std::vector<BarButton> bar = {{"Menu  (Esc)", -108, 40, 96},
                                  {"Search bodies  Ctrl+F", 12, 42, search_w},
                                  {"Atmosphere  F4", 18 + search_w, 42, 140},
                                  {"Science  F6", 164 + search_w, 42, 110},
                                  {"Tours", 280 + search_w, 42, 80},
                                  {"<", 366 + search_w, 42, 32},
                                  {">", 404 + search_w, 42, 32},
                                  {"Go to", 442 + search_w, 42, 58}};
    if (c.update) bar.push_back({"Update available", -273.6f, 40, 153.6f});
    for (const BarButton& b : bar) {
      const float x = b.x < 0 ? static_cast<float>(c.W) + b.x * s : b.x * s;
      const float y = static_cast<float>(c.H) - b.from_bottom * s, w = b.w * s, h = 28 * s;
      // Inside are the left and top edges; the right and bottom ones are not.
      for (const auto& [px, py] : std::vector<std::pair<float, float>>{
               {x, y}, {x + w - 0.5f, y}, {x, y + h - 0.5f}, {x + w - 0.5f, y + h - 0.5f}, {x + w / 2, y + h / 2}}) {
        Pass p(c.W, c.H, c.scale);
        p.sim.ui_layer = ui_layer();  // the search runs, the workspace opens
        if (c.update) p.sim.updater.available = UpdateInfo{};
        p.run();
        if (!p.has_button(b.caption)) break;  // a narrow window leaves it out
        p.sim.menu_tab = 2;
        const Settings before = p.sim.settings;
        const std::vector<UiAction> actions = p.click(px, py);
        const std::string where = fmt::format("{} at ({}, {}) in {} x {} scale {}", b.caption, px, py, c.W, c.H, c.scale);
        EXPECT_TRUE(actions.empty()) << where;
        EXPECT_TRUE(p.sim.settings == before) << where;
        EXPECT_FALSE(p.sim.quit_requested) << where;
        EXPECT_TRUE(p.sim.pointer_over_ui) << where;
        const std::string_view cap = b.caption;
        const bool opens_menu = cap == "Menu  (Esc)" || cap == "Tours" || cap == "Update available";
        EXPECT_EQ(p.sim.menu_open, opens_menu) << where;
        EXPECT_EQ(p.sim.menu_tab, cap == "Tours" ? 4u : cap == "Update available" ? 5u : 2u) << where;
        EXPECT_EQ(p.sim.search_text.has_value(), cap == "Search bodies  Ctrl+F") << where;
        EXPECT_EQ(p.sim.workbench_open, cap == "Science  F6") << where;
        EXPECT_EQ(p.sim.workspace_open, cap == "Atmosphere  F4") << where;
        const bool flies = cap == "<" || cap == ">" || cap == "Go to";
        EXPECT_EQ(p.sim.autopilot.target.has_value(), flies) << where;
      }
    }
  }
}

// The search window lies over "Menu  (Esc)" in a low window: a click on its
// footer belongs to the search window alone. And a window drawn over the
// search (the Esc menu) keeps its clicks from the search rows under it.
TEST(UiPass, AClickBelongsToTheTopmostLayerUnderThePointer) {
  // 800 x 510 at scale 1 (s 1): room for r = floor((510 - 180) / 30) = 11
  // rows; with 14 results the window is (20, 64, 760, 14 x 30 = 420), its
  // footer band y 454..484. "Menu  (Esc)" is (692, 470, 96, 28).
  auto searching = [] {
    auto p = std::make_unique<Pass>(800, 510);
    p->sim.search_text = "";
    for (int i = 0; i < 14; ++i)
      p->sim.search_results.push_back({fmt::format("Body {}", i), BodyTarget{ObjectId::builtin(0), 1}});
    return p;
  };
  {
    auto p = searching();
    const Settings before = p->sim.settings;
    EXPECT_TRUE(p->click(740, 477).empty());
    EXPECT_FALSE(p->sim.menu_open) << "the footer covers the button";
    EXPECT_TRUE(p->sim.search_text) << "the footer is no row";
    EXPECT_TRUE(p->sim.settings == before);
    EXPECT_TRUE(p->sim.pointer_over_ui);
  }
  {
    auto p = searching();
    const Settings before = p->sim.settings;
    EXPECT_TRUE(p->click(784, 490).empty()) << "the uncovered part of the button";
    EXPECT_TRUE(p->sim.menu_open);
    EXPECT_TRUE(p->sim.search_text);
    EXPECT_TRUE(p->sim.settings == before);
  }
  {
    // The Esc menu (20, 20, 760, 470) over the search: row 1 of the search
    // (y 154..184) lies under the menu's form (198, 78, 552, 356).
    auto p = searching();
    p->sim.menu_open = true;
    p->click(400, 170);
    EXPECT_TRUE(p->sim.search_text) << "no row was picked under the menu";
    EXPECT_FALSE(p->sim.autopilot.target);
  }
}

TEST(UiPass, ThePointerOverAButtonBelongsToTheInterface) {
  Pass p;
  p.sim.ui_input = UiInput{612, 870, 0.0f, false, false};
  p.run();
  EXPECT_TRUE(p.sim.pointer_over_ui) << "over \"<\"";
  EXPECT_FALSE(p.sim.autopilot.target) << "hovering does nothing";
  p.sim.ui_input = UiInput{800, 400, 0.0f, true, true};
  p.run();
  EXPECT_FALSE(p.sim.pointer_over_ui) << "over the scene";
  // The modal panels take the pointer wherever it is.
  p.sim.workspace_open = true;
  p.run();
  EXPECT_TRUE(p.sim.pointer_over_ui);
  EXPECT_FALSE(p.has_button("Menu  (Esc)"));
}

}  // namespace
}  // namespace orvessa
