// The per-frame pass: its layers in order, nothing while video frames are
// saved, the two scales, the bottom bar's buttons where they belong and what
// they do, and the pointer over the interface.
#include "ui/ui_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/sim_fixture.h"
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
