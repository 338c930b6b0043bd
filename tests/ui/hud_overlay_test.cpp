// The HUD overlay's texts to the character and its parts where they belong:
// the status block, the rate and speed texts, the autopilot banner, the
// fading status message, the download line and the help panel.
#include "ui/hud_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/download_status.h"
#include "sim/commands.h"
#include "sim/sim_fixture.h"
#include "sim/ui_actions.h"
#include "support/system_faults.h"
#include "ui/text_draw.h"
#include "ui/ui_readback.h"

namespace orvessa {
namespace {

constexpr float W = 1600, H = 900;

test::Shown overlay(const Sim& sim, float scale = 1.0f, float opacity = 1.0f) {
  UiDrawList list;
  list.scale = scale;
  list.opacity = opacity;
  draw_hud_overlay(sim, list, W, H, scale);
  return test::read_back(list);
}

// A state at a known place and time: no system, three stars, 50 fps.
Sim known_state() {
  Sim sim;
  sim.camera = cell_pos_from_light_years({-1234.4, 65.6, 26000.49});
  sim.time = 0.0;  // J2000: 2000-01-01 12:00 UTC
  sim.time_rate = 1000.0;
  sim.speed = 999.96;
  sim.cruise_factor = 2.5;
  sim.settings.exposure_bias = 1.5;
  sim.settings.show_fps = false;
  sim.fps = 50.0;
  sim.gpu_name = "llvmpipe (Vulkan)";
  sim.resolved_stars = std::make_shared<const StarList>(3);
  return sim;
}

TEST(HudOverlay, RateTexts) {
  struct Case {
    bool paused;
    double rate;
    bool wall_clock;  // the date shown is the wall clock's
    const char* want;
  };
  for (const Case c :
       {Case{true, 1000, true, "PAUSED"}, Case{true, 1, true, "PAUSED"}, Case{true, 1, false, "PAUSED"},
        Case{false, 1, true, "real time"}, Case{false, 1 + 1e-10, true, "real time"}, Case{false, 1, false, "x1"},
        Case{false, 1000, true, "x1000"}, Case{false, 0.5, true, "x0.5"}, Case{false, -60, true, "x-60"},
        Case{false, 1e7, true, "x10000000"}, Case{false, 0.1, true, "x0.1"}, Case{false, -1e6, true, "x-1000000"},
        Case{false, 1.0001, true, "x1.0001"}}) {
    EXPECT_EQ(rate_text(c.paused, c.rate, c.wall_clock), c.want) << c.rate << (c.wall_clock ? "" : " off the clock");
  }
}

// A bookmark's Go sets the date to the bookmark's, six minutes behind the
// wall clock: the HUD no longer calls that the real time, though the clock
// runs on at rate 1. "Now" brings the real time back.
TEST(HudOverlay, ADateOffTheWallClockIsNotCalledRealTime) {
  const test::WallClockAt clock({static_cast<time_t>(test::START_UNIX_TIME), 0});
  test::SimFixture f;
  const auto time_line = [&] {
    f.frame();
    return status_lines(f.sim)[1].text;
  };
  EXPECT_EQ(time_line(), "2026-03-05 00:00:00 UTC   [real time]");
  Bookmark b;
  b.name = "Six minutes ago";
  b.position = f.sim.camera;
  b.time = test::START_TIME - 360.0;
  f.sim.bookmarks = {b};
  const UiAction go{UiAction::GoToBookmark, 0};
  apply_ui_actions(f.sim, std::span(&go, 1));
  EXPECT_EQ(f.sim.time_rate, 1.0) << "the Go keeps the rate";
  EXPECT_EQ(time_line(), "2026-03-04 23:54:00 UTC   [x1]");
  handle_command_key(f.sim, Command::Now, false, {});
  EXPECT_EQ(time_line(), "2026-03-05 00:00:00 UTC   [real time]");
  // Within a second of the wall clock it is still the real time; past it not.
  f.sim.time = test::START_TIME - 0.9;
  EXPECT_EQ(time_line(), "2026-03-04 23:59:59 UTC   [real time]");
  f.sim.time = test::START_TIME + 1.2;
  EXPECT_EQ(time_line(), "2026-03-05 00:00:01 UTC   [x1]");
}

// Beyond 1000 c the speed is in light-years a second with three significant
// digits (v / 9.4607304725808e15: 3.16881e-5, 0.105700, 0.316881, 2.64250,
// 52.8500, 999.99999), in thousands of them from 1000 ly/s (2748.20).
TEST(HudOverlay, SpeedTexts) {
  struct Case {
    double v;
    bool imperial;
    const char* want;
  };
  for (const Case c : {Case{999.96, false, "1000.0 m/s"}, Case{1000, false, "1.0 km/s"}, Case{1000, true, "2236.9 mph"},
                       Case{3e6, true, "0.010 c"}, Case{3e6, false, "0.010 c"}, Case{2997924.5, false, "2997.9 km/s"},
                       Case{2.99792458e11, false, "0.0000317 ly/s"}, Case{1e15, false, "0.106 ly/s"},
                       Case{-1e15, false, "-0.106 ly/s"}, Case{2.99792458e15, false, "0.317 ly/s"},
                       Case{2.5e16, false, "2.64 ly/s"}, Case{5e17, true, "52.9 ly/s"},
                       Case{9.4607304725808e18 * 0.99999999, false, "1000 ly/s"},
                       Case{9.4607304725808e18, false, "1.00 kly/s"}, Case{2.6e19, false, "2.75 kly/s"},
                       Case{-500, false, "-500.0 m/s"},
                       Case{-5000, false, "-5.0 km/s"}, Case{0, true, "0.0 mph"}}) {
    EXPECT_EQ(speed_text(c.v, c.imperial), c.want) << c.v << (c.imperial ? " imperial" : "");
  }
}

TEST(HudOverlay, TheStatusBlockHasSixLinesOrSevenWithTheFrameRate) {
  Sim sim = known_state();
  sim.follow_target = StarTarget{ObjectId::builtin(0)};
  const std::vector<std::string> six = {
      "ORVESSA",
      "2000-01-01 12:00:00 UTC   [x1000]",
      "Speed 1000.0 m/s   (cruise x2.50)",
      "Interstellar space",
      "Galactic position  -1234, 66, 26000 ly",
      "Stars loaded 3   exposure +1.5 EV   following Sun",
  };
  std::vector<std::string> got;
  for (const TextLine& line : status_lines(sim)) got.push_back(line.text);
  EXPECT_EQ(got, six);
  sim.settings.show_fps = true;
  const std::vector<TextLine> seven = status_lines(sim);
  ASSERT_EQ(seven.size(), 7u);
  EXPECT_EQ(seven[6].text, "50 fps (20.0 ms)   llvmpipe (Vulkan)");
  EXPECT_EQ(seven[0].colour, (Rgba{0.45f, 0.78f, 1.0f, 1.0f}));
  EXPECT_EQ(seven[1].colour, (Rgba{0.92f, 0.95f, 1.0f, 1.0f}));
  EXPECT_EQ(seven[2].colour, (Rgba{0.92f, 0.95f, 1.0f, 1.0f}));
  for (size_t i = 3; i < 7; ++i) EXPECT_EQ(seven[i].colour, (Rgba{0.62f, 0.68f, 0.78f, 1.0f})) << i;

  sim.paused = true;
  sim.follow_target.reset();
  sim.settings.exposure_bias = -0.25;
  sim.fps = 0.0;
  sim.gpu_name.clear();
  const std::vector<TextLine> paused = status_lines(sim);
  EXPECT_EQ(paused[1].text, "2000-01-01 12:00:00 UTC   [PAUSED]");
  EXPECT_EQ(paused[5].text, "Stars loaded 3   exposure -0.2 EV");
  EXPECT_EQ(paused[6].text, "0 fps (1000000.0 ms)   ") << "no adapter: the line ends in three spaces";

  // Drawn as a block in the top-left corner, 12 s from both edges.
  const test::Shown s = overlay(sim, 2.0f);
  ASSERT_FALSE(s.rects.empty());
  EXPECT_EQ(s.rects[0].r.x, 24.0f);
  EXPECT_EQ(s.rects[0].r.y, 24.0f);
  EXPECT_EQ(s.texts[0].text, "ORVESSA");
  EXPECT_EQ(s.texts[0].height, 30.0f);
}

// Near a galactic axis's zero, or with the exposure a hair below it, the
// numbers read 0 and +0.0, not -0 and -0.0.
TEST(HudOverlay, NumbersThatRoundToZeroShowNoMinus) {
  struct Case {
    Vec3d ly;
    double exposure;
    const char* position;
    const char* stars;
  };
  for (const Case c : {Case{{-0.4, -0.3, 0.2}, -0.04, "Galactic position  0, 0, 0 ly",
                            "Stars loaded 3   exposure +0.0 EV"},
                       Case{{-0.6, 0.4, -2.7}, -0.06, "Galactic position  -1, 0, -3 ly",
                            "Stars loaded 3   exposure -0.1 EV"},
                       Case{{-12.2, -0.49, 26000.2}, -1e-17, "Galactic position  -12, 0, 26000 ly",
                            "Stars loaded 3   exposure +0.0 EV"}}) {
    Sim sim = known_state();
    sim.camera = cell_pos_from_light_years(c.ly);
    sim.settings.exposure_bias = c.exposure;
    const std::vector<TextLine> lines = status_lines(sim);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4].text, c.position) << c.ly[0] << ", " << c.ly[1] << ", " << c.ly[2];
    EXPECT_EQ(lines[5].text, c.stars) << c.exposure;
  }
}

TEST(HudOverlay, BannersAndMessagesSitCentredAtTheirHeights) {
  Sim sim = known_state();
  sim.autopilot.target = StarTarget{ObjectId::builtin(0)};
  sim.autopilot.duration = 20.0;
  sim.autopilot.elapsed = 7.46;
  sim.status.show("Labels shown", 2.0);
  const test::Shown s = overlay(sim);
  const auto banner = s.find("AUTOPILOT -> Sun  (12.5 s)");
  ASSERT_TRUE(banner);
  const float adv16 = 0.92f * 16 * 18 / 34.0f;
  EXPECT_NEAR(banner->x, W / 2 - 26 * adv16 / 2, 1e-3);
  EXPECT_EQ(banner->y, H - 118);
  EXPECT_EQ(banner->colour, (Rgba{1.0f, 0.78f, 0.35f, 1.0f}));
  const auto message = s.find("Labels shown");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->y, H - 92);
  EXPECT_EQ(message->colour, (Rgba{0.9f, 0.95f, 1.0f, 1.0f}));
  const auto hint = s.starting("Drag: look | Right drag: orbit");
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->text, "Drag: look | Right drag: orbit | Middle drag: pan | Wheel: zoom | F1: help | F6: science");
  EXPECT_EQ(hint->x, 12.0f);
  EXPECT_EQ(hint->y, H - 64);
  EXPECT_FALSE(s.find("Generating the galaxy...")) << "stars are loaded";

  sim.autopilot.elapsed = 25.0;
  EXPECT_TRUE(overlay(sim).find("AUTOPILOT -> Sun  (0.0 s)")) << "never a negative time";

  // The message fades over its last second; the HUD opacity scales every alpha.
  for (const auto& [left, alpha] : {std::pair{2.0, 1.0f}, std::pair{1.0, 1.0f}, std::pair{0.25, 0.25f}, std::pair{0.0, 0.0f}}) {
    sim.status.seconds_left = left;
    const auto faded = overlay(sim, 1.0f, 0.5f).find("Labels shown");
    ASSERT_TRUE(faded) << left;
    EXPECT_FLOAT_EQ(faded->colour[3], 0.5f * alpha) << left << " s left";
  }

  sim.resolved_stars = std::make_shared<const StarList>();
  const auto waiting = overlay(sim).find("Generating the galaxy...");
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->y, H / 2 + 40);
}

// The status message and each announcement lie on an opaque dark panel 4 px
// wider than their glyphs and shadows all round, painted just before the text
// and fading with it, so nothing beneath shows through the letters; the announcements stack upwards from one line above the
// autopilot banner, the earliest lowest.
TEST(HudOverlay, MessagesLieOnPanelsAndAnnouncementsStackAboveTheBanner) {
  Sim sim = known_state();
  sim.status.show("Labels shown", 2.0);
  sim.status.announce("Achievement unlocked: Event Horizon", 5.0);
  sim.status.announce("Achievement unlocked: Heart of the Galaxy", 0.5);
  const test::Shown s = overlay(sim, 1.0f, 0.8f);
  const float cell = 16 * 18 / 34.0f, adv16 = 0.92f * cell;
  struct Line {
    std::string text;
    float y, alpha;
  };
  for (const Line& line : {Line{"Labels shown", H - 92, 1.0f}, Line{"Achievement unlocked: Event Horizon", H - 144, 1.0f},
                           Line{"Achievement unlocked: Heart of the Galaxy", H - 170, 0.5f}}) {
    const auto t = s.find(line.text);
    ASSERT_TRUE(t) << line.text;
    const float width = static_cast<float>(line.text.size()) * adv16;
    EXPECT_NEAR(t->x, W / 2 - width / 2, 1e-3) << line.text;
    EXPECT_EQ(t->y, line.y) << line.text;
    EXPECT_FLOAT_EQ(t->colour[3], 0.8f * line.alpha) << line.text;
    const auto panel = std::find_if(s.rects.begin(), s.rects.end(),
                                    [&](const test::ShownRect& r) { return r.index + 1 == t->first; });
    ASSERT_NE(panel, s.rects.end()) << line.text << " has no panel under it";
    EXPECT_NEAR(panel->r.x, t->x - 4, 1e-3) << line.text;
    EXPECT_NEAR(panel->r.y, t->y - 4, 1e-3) << line.text;
    EXPECT_NEAR(panel->r.w, width - adv16 + cell + 1 + 8, 1e-3) << line.text;
    EXPECT_NEAR(panel->r.h, 16 + 1 + 8, 1e-3) << line.text;
    EXPECT_EQ(panel->colour, (Rgba{0.02f, 0.03f, 0.06f, line.alpha * 0.8f})) << line.text;
  }
}

TEST(HudOverlay, ARunningDownloadShowsItsProgress) {
  Sim sim = known_state();
  struct Case {
    uint64_t done, total;
    const char* want;
  };
  for (const Case c : {Case{100000000, 250000000, "Downloading real-universe data: 40% of 250 MB"},
                       Case{5, 0, "Downloading real-universe data..."}}) {
    set_download_status({DownloadStatus::Downloading{"stars.bin", c.done, c.total}});
    const test::Shown s = overlay(sim);
    const auto line = s.find(c.want);
    ASSERT_TRUE(line) << c.want;
    EXPECT_EQ(line->y, 44.0f);
    EXPECT_EQ(line->height, 13.0f);
  }
  set_download_status({DownloadStatus::Failed{"no network"}});
  EXPECT_FALSE(overlay(sim).starting("Downloading"));
  set_download_status({DownloadStatus::Idle{}});
  EXPECT_FALSE(overlay(sim).starting("Downloading"));
}

TEST(HudOverlay, TheHelpPanelIsCentredAndCostsFifteenHundredInstances) {
  Sim sim = known_state();
  UiDrawList without, with;
  draw_hud_overlay(sim, without, W, H, 1.0f);
  sim.help_shown = true;
  draw_hud_overlay(sim, with, W, H, 1.0f);
  // 758 visible characters, shadow and glyph each, and the background.
  EXPECT_EQ(with.instances.size() - without.instances.size(), 1517u);

  const test::Shown s = test::read_back(with);
  const auto heading = s.find("CONTROLS");
  ASSERT_TRUE(heading);
  const test::ShownRect& panel = s.rects.back();
  // The longest row has 62 characters: 62 advances at size 15 plus 16 of margins.
  const float bw = 62 * 0.92f * 15 * 18 / 34.0f + 16;
  const float bh = 23 * 1.25f * 15 + 16;
  EXPECT_NEAR(panel.r.w, bw, 1e-3);
  EXPECT_NEAR(panel.r.h, bh, 1e-3);
  EXPECT_NEAR(panel.r.x, (W - bw) / 2, 1e-3);
  EXPECT_NEAR(panel.r.y, (H - bh) / 2, 1e-3);
  EXPECT_NEAR(heading->x, panel.r.x + 8, 1e-3);
  EXPECT_EQ(s.texts.back().text, "F1             close this help");
  EXPECT_TRUE(s.find("F7 record flight path   F8 play it   Ctrl+F8 save video frames"));
  EXPECT_EQ(heading->colour, (Rgba{0.45f, 0.78f, 1.0f, 1.0f}));
}

TEST(HudOverlay, ASelectionWithoutInformationDrawsNoBlock) {
  Sim sim = known_state();
  // A generated star that is not in the resolved star set has no lines.
  sim.selection = StarTarget{ObjectId::procedural(ObjectKind::Luminous, 1, {1, 1, 1})};
  const test::Shown s = overlay(sim);
  EXPECT_FALSE(s.find("G: go to   C: center   L: follow"));
  EXPECT_EQ(s.rects.size(), 1u) << "the status block only";
}

}  // namespace
}  // namespace orvessa
