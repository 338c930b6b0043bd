// The HUD's parts laid out together: at every window size from 800 x 500 up,
// at the smallest, the default and the largest HUD scale, no text is drawn
// over another and every text lies inside the window; where two parts cannot
// both stand where they belong, one moves below the other or folds to its
// first line, and every message is wrapped or shortened to the window's
// width.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/text.h"
#include "data/download_status.h"
#include "sim/frame_update.h"
#include "sim/sim_fixture.h"
#include "ui/hud_layout.h"
#include "ui/text_draw.h"
#include "ui/ui_pass.h"
#include "ui/ui_readback.h"

namespace orvessa {
namespace {

constexpr Rgba INFO_TITLE = {0.45f, 0.78f, 1.0f, 1.0f};
constexpr Rgba SELECTION_NAME = {1.0f, 0.78f, 0.35f, 1.0f};
constexpr const char* SETTINGS_WARNING =
    "Settings could not be loaded safely. The original settings and bookmarks are unchanged; restore settings.cfg "
    "and restart before saving.";
constexpr const char* LONG_SCREENSHOT =
    "Screenshot saved: /home/someone/Pictures/Orvessa/orvessa_2026-03-05_00-00-00_a-rather-long-name-for-a-picture.png";

// A glyph cell's box: the text's characters at the pen's advance, the last
// cell whole (18 / 34 of its height wide, advancing 0.92 of that).
UiRect cells(const test::ShownText& t) {
  const float w = t.height * 18.0f / 34.0f;
  const auto n = static_cast<float>(utf8_char_count(t.text));
  return {t.x, t.y, (n - 1) * 0.92f * w + w, t.height};
}

// The object block's first line, the selected object's name (the scene
// writes it beside the selection's ring as well, in another colour), with
// " ..." after it when the block is folded to that line alone.
std::optional<test::ShownText> info_title(const test::Shown& s, std::string_view name) {
  for (const test::ShownText& t : s.texts)
    if ((t.text == name || t.text == std::string(name) + " ...") && t.colour == INFO_TITLE) return t;
  return std::nullopt;
}

bool overlap(const UiRect& a, const UiRect& b) {
  constexpr float e = 0.01f;  // edges that touch are apart
  return a.x + e < b.x + b.w && b.x + e < a.x + a.w && a.y + e < b.y + b.h && b.y + e < a.y + a.h;
}

struct Content {
  const char* name;
  const char* message;           // the status line, none when null
  std::vector<std::string> announced;  // achievements, the earliest first
  bool autopilot = false;        // the banner over the status line
  bool downloading = false;      // the download's progress at the top
};

// The start-up state (Earth selected, so its information panel shows) in a
// window of W x H at HUD scale `scale`, after one frame there, with the frame
// rate and a long adapter name in the status block, following the
// International Space Station, and the content's messages; scene names off,
// the selection's own name stays.
test::Shown lay_out(const Content& c, uint32_t W, uint32_t H, float scale) {
  test::SimFixture f;
  Sim& sim = f.sim;
  EXPECT_TRUE(sim.selection) << "the start-up selects Earth";
  sim.settings.labels = false;
  sim.settings.show_fps = true;
  sim.settings.hud_scale = scale;
  update_frame(sim, 1.0 / 60.0, {}, W, H, 1.0f, {});  // the scene seen through this window
  sim.ui_input.x = sim.ui_input.y = -100;
  sim.fps = 28.0;
  sim.gpu_name = "llvmpipe (LLVM 15.0.6, 256 bits) (Vulkan)";
  EXPECT_TRUE(sim.system);
  for (size_t i = 0; sim.system && i < sim.system->bodies.size(); ++i)
    if (sim.system->bodies[i].name == "International Space Station")
      sim.follow_target = BodyTarget{sim.system->host, i};
  EXPECT_TRUE(sim.follow_target);
  sim.status.text.reset();  // the welcome
  if (c.message) sim.status.show(c.message, 8.0);
  sim.status.announcements.clear();
  for (const std::string& a : c.announced) sim.status.announce(a, 5.0);
  if (c.autopilot) {
    sim.autopilot.target = sim.selection;
    sim.autopilot.duration = 20.0;
  }
  if (c.downloading) set_download_status({DownloadStatus::Downloading{"stars.bin", 100000000, 250000000}});
  draw_ui(sim);
  set_download_status({DownloadStatus::Idle{}});
  return test::read_back(sim.ui_draw);
}

// In a 100 x 100 window with a 2 px gap and a bar taken across rows 40 to
// 50, a part 20 x 10 wanted at row 45 (or 38) goes up to 40 - 2 - 10 = 28,
// down to 50 + 2 = 52, or to the nearer of the two; one that is free stays. Edges
// that only touch are apart; a released part takes no room.
TEST(HudLayout, APlacerMovesAPartToTheNearestFreeRowAGapAway) {
  HudPlacer placer(100, 100, 2);
  const size_t bar = placer.take({0, 40, 100, 10});
  const UiRect want{10, 45, 20, 10};
  struct Case {
    UiRect want;
    Slide slide;
    std::optional<float> y;
  };
  const Case cases[] = {
      {want, Slide::Up, 28.0f},
      {want, Slide::Down, 52.0f},
      {want, Slide::Either, 52.0f},
      {{10, 38, 20, 10}, Slide::Either, 28.0f},
      {{10, 20, 20, 10}, Slide::Down, 20.0f},  // free where it is
      {{10, 95, 20, 10}, Slide::Down, std::nullopt},  // past the window's foot, and nothing below
      {{10, 45, 20, 50}, Slide::Either, std::nullopt},  // too tall above, and past the foot below
  };
  for (const Case& c : cases) {
    const std::optional<UiRect> at = placer.find(c.want, c.slide);
    ASSERT_EQ(at.has_value(), c.y.has_value()) << c.want.y;
    if (!at) continue;
    EXPECT_EQ(at->x, c.want.x);
    EXPECT_EQ(at->w, c.want.w);
    EXPECT_EQ(at->h, c.want.h);
    EXPECT_EQ(at->y, *c.y) << c.want.y;
  }

  EXPECT_TRUE(placer.free({0, 30, 100, 10})) << "touches the bar's top";
  EXPECT_TRUE(placer.free({0, 50, 100, 10})) << "touches the bar's foot";
  EXPECT_FALSE(placer.free({0, 30.5f, 100, 10}));
  EXPECT_FALSE(placer.free({90, 0, 20, 10})) << "past the right edge";
  EXPECT_FALSE(placer.free({std::nanf(""), 0, 20, 10}));

  // A second bar at rows 60 to 70: going down passes over 52, which it
  // would cover, to 72. Going up is never down, nor down up, where the row
  // the wrong way is nearer: a part 5 high at 48 goes up to 33 (53 is
  // nearer), one at 58 down to 72 (52 is nearer).
  placer.take({0, 60, 100, 10});
  EXPECT_EQ(placer.find(want, Slide::Down)->y, 72.0f);
  EXPECT_EQ(placer.find({10, 48, 20, 5}, Slide::Up)->y, 33.0f);
  EXPECT_EQ(placer.find({10, 58, 20, 5}, Slide::Down)->y, 72.0f);

  // Released, the first bar leaves its rows free and offers no edges: the
  // part wanted at 45 stays.
  placer.release(bar);
  EXPECT_EQ(placer.find(want, Slide::Up)->y, 45.0f);
  // Grown over the second bar it stays as it was.
  EXPECT_TRUE(placer.grow(bar, {0, 40, 100, 20}));
  EXPECT_FALSE(placer.grow(bar, {0, 30, 100, 40}));
  EXPECT_FALSE(placer.free({0, 59, 100, 1}));
  EXPECT_TRUE(placer.free({0, 35, 100, 3}));
  EXPECT_TRUE(placer.free({50, 62, 0, 5})) << "a rectangle without area";
}

// The HUD cuts its texts to a width by counting characters: a line of that
// many characters fits the width and one more does not, at every width,
// text size and scale (a count off by one passes at most widths).
TEST(HudLayout, TheCharactersThatFitAWidthFitItAndOneMoreDoesNot) {
  for (const float scale : {0.5f, 1.0f, 1.7f, 2.5f}) {
    UiDrawList list;
    list.scale = scale;
    for (float width = 3.0f; width < 700.0f; width += 0.37f) {
      for (const float z : {12.0f, 13.0f, 16.0f}) {
        const size_t n = chars_within(list, z, width);
        const std::string where = fmt::format("size {} at scale {} in {} px: {}", z, scale, width, n);
        if (n > 0) {
          EXPECT_LE(text_box(list, 0, 0, z, std::string(n, 'M')).w, width + 1e-3f) << where;
        }
        EXPECT_GT(text_box(list, 0, 0, z, std::string(n + 1, 'M')).w, width - 1e-3f) << where;
      }
      const size_t n = block_chars_within(list, width);
      const std::string where = fmt::format("a block at scale {} in {} px: {}", scale, width, n);
      const auto block_width = [&list](size_t chars) {
        const TextLine line{std::string(chars, 'M'), {1, 1, 1, 1}};
        return text_block_size(list, std::span(&line, 1))[0];
      };
      if (n > 0) {
        EXPECT_LE(block_width(n), width + 1e-3f) << where;
      }
      EXPECT_GT(block_width(n + 1), width - 1e-3f) << where;
    }
  }
}

TEST(HudLayout, NoTextLiesOverAnotherAndEveryTextLiesInTheWindow) {
  const std::vector<Content> contents = {
      {"no message", nullptr, {}},
      {"a long warning and an achievement", SETTINGS_WARNING, {"Achievement unlocked: Liftoff"}},
      {"a long path, two achievements, the banner and a download", LONG_SCREENSHOT,
       {"Achievement unlocked: Liftoff", "Achievement unlocked: Nearest Neighbour"}, true, true},
  };
  struct Size {
    uint32_t W, H;
  };
  // The smallest window, the common ones, tall and narrow ones, a wide low one.
  const std::vector<Size> sizes = {{800, 500},  {1024, 600}, {1280, 720}, {1920, 1080},
                                   {800, 1400}, {900, 1600}, {2560, 500}};
  for (const Content& c : contents)
    for (const Size& size : sizes)
      for (const float scale : {0.5f, 1.0f, 2.5f}) {
        const std::string where = fmt::format("{} at {}x{}, HUD scale {}", c.name, size.W, size.H, scale);
        const test::Shown s = lay_out(c, size.W, size.H, scale);
        for (size_t i = 0; i < s.texts.size(); ++i) {
          const test::ShownText& t = s.texts[i];
          const UiRect a = cells(t);
          // The selection's name stands beside its ring, which fills a
          // narrow window: it may lie past the window's edge, out of sight.
          const bool selection_name = t.text == "Earth" && t.colour == SELECTION_NAME;
          EXPECT_TRUE(selection_name || (a.x >= 0 && a.y >= 0 && a.x + a.w <= static_cast<float>(size.W) + 0.01f &&
                                         a.y + a.h <= static_cast<float>(size.H) + 0.01f))
              << where << ": \"" << t.text << "\" leaves the window at (" << a.x << ", " << a.y << ") " << a.w
              << " x " << a.h;
          for (size_t j = i + 1; j < s.texts.size(); ++j)
            EXPECT_FALSE(overlap(a, cells(s.texts[j])))
                << where << ": \"" << t.text << "\" at (" << a.x << ", " << a.y << ") and \"" << s.texts[j].text
                << "\" at (" << s.texts[j].x << ", " << s.texts[j].y << ")";
        }
        // The messages and the first lines of both blocks always show; at
        // the default scale every part does, but in the smallest window
        // where every message is up at once the download takes the hint
        // bar's place.
        EXPECT_TRUE(s.find("ORVESSA") || s.find("ORVESSA ...")) << where;
        EXPECT_TRUE(info_title(s, "Earth")) << where << ": no information panel";
        EXPECT_TRUE(!c.message || s.starting(std::string(c.message).substr(0, 10))) << where;
        for (const std::string& a : c.announced) {
          // A long one may be wrapped: its first word shows.
          EXPECT_TRUE(s.find(a) || (scale > 1 && s.starting(a.substr(0, 12)))) << where << ": " << a;
        }
        EXPECT_TRUE(!c.autopilot || s.starting("AUTOPILOT -> Earth")) << where;
        EXPECT_TRUE(s.find("Menu  (Esc)")) << where;
        if (scale > 1) continue;
        EXPECT_TRUE(!c.downloading || s.find("Downloading real-universe data: 40% of 250 MB")) << where;
        EXPECT_TRUE(s.find("Generating the galaxy...")) << where << ": no stars are loaded";
        EXPECT_TRUE(s.starting("Drag: look") || (c.downloading && size.H == 500)) << where;
        // A folded object block ends in " ..." for the lines it leaves out.
        EXPECT_TRUE(std::none_of(s.texts.begin(), s.texts.end(),
                                 [](const test::ShownText& t) {
                                   return t.text.ends_with("...") && !t.text.ends_with(" ...") &&
                                          t.text != "Generating the galaxy...";
                                 }))
            << where << ": something was shortened";
      }
}

// At 800 x 500 the status block (seven lines, following the International
// Space Station: 12 + 73 advances of 7.306 + 16 = 561 px wide) leaves no
// room beside it for Earth's block (the widest of its 12 lines has 36
// characters: 279.0 px wide, its left edge at 800 - 12 - 279.0 = 509.0).
// The block moves below the status block, 6 px under its foot at 12 + 7 x
// 18.75 + 16 = 159.25, its right edge kept 12 px from the window's. With an
// achievement's panel across its column (the line of 39 characters spans
// 248 .. 553, its panel's top at 500 - 144 - 4 = 352) it folds to the lines
// that fit above it: 9, the foot at 165.25 + 9 x 18.75 + 16 = 350 (a tenth
// line would reach 368.75).
TEST(HudLayout, TheObjectBlockMovesBelowTheStatusBlockAndFoldsToWhatFits) {
  const float advance = 15 * 18 / 34.0f * 0.92f;
  const float left = 800 - 12 - (36 * advance + 16);
  const test::Shown below = lay_out({"no message", nullptr, {}}, 800, 500, 1.0f);
  const auto status_foot = below.find("28 fps (35.7 ms)   llvmpipe (LLVM 15.0.6, 256 bits) (Vulkan)");
  ASSERT_TRUE(status_foot);
  EXPECT_NEAR(status_foot->y, 12 + 8 + 6 * 18.75, 1e-3);
  const auto name = info_title(below, "Earth");
  ASSERT_TRUE(name);
  EXPECT_NEAR(name->x, left + 8, 1e-3);
  EXPECT_NEAR(name->y, 159.25f + 6 + 8, 1e-3);
  const auto hint = below.find("G: go to   C: center   L: follow");
  ASSERT_TRUE(hint);
  EXPECT_NEAR(hint->y, 159.25f + 6 + 8 + 11 * 18.75, 1e-3) << "the whole block";

  const test::Shown folded =
      lay_out({"an achievement", nullptr, {"Achievement unlocked: Nearest Neighbour"}}, 800, 500, 1.0f);
  const auto same = info_title(folded, "Earth");
  ASSERT_TRUE(same);
  EXPECT_NEAR(same->y, 159.25f + 6 + 8, 1e-3);
  // The ninth line says that more is left: its 32 characters and " ..."
  // fill the block's column, the 36 of its widest line.
  EXPECT_TRUE(folded.find("Temperature  279 K (equilibrium) ...")) << "the ninth line";
  EXPECT_FALSE(folded.find("Atmosphere   yes")) << "the tenth";
  EXPECT_TRUE(folded.find("28 fps (35.7 ms)   llvmpipe (LLVM 15.0.6, 256 bits) (Vulkan)"))
      << "the status block stays whole";
}

// The status block folded to what fits says so: the lowest line it shows
// ends in " ...". At HUD scale 2.5 in a window 1600 x 500 an achievement's
// panel leaves it room for its first line alone.
TEST(HudLayout, AFoldedStatusBlockEndsItsLastLineInASign) {
  const test::Shown s =
      lay_out({"an achievement", nullptr, {"Achievement unlocked: Nearest Neighbour"}}, 1600, 500, 2.5f);
  EXPECT_TRUE(s.find("ORVESSA ...")) << "the first line alone";
  EXPECT_FALSE(s.find("ORVESSA"));
  EXPECT_FALSE(s.starting("Speed ")) << "the block is folded";
}

// A message wider than the window wraps between words: at 800 px a line of
// size 16 holds 98 characters (their box, 97 advances of 7.793 and a cell
// of 8.471 and its shadow, fits 800 - 24 - 8). Its last line keeps the
// status line's place (500 - 92), the first stands 20 px above, and what
// stood above it moves up, 6 px clear of the panel or line under it: the
// banner (17 px high) to 388 - 4 - 6 - 17 = 361, each announcement's panel
// (4 px round its 17 px) to 6 px above what is under it.
TEST(HudLayout, AWrappedStatusLinePushesTheBannerAndTheAnnouncementsUp) {
  const test::Shown s = lay_out({"the warning, the banner and two achievements", SETTINGS_WARNING,
                                 {"Achievement unlocked: Liftoff", "Achievement unlocked: Nearest Neighbour"}, true},
                                800, 500, 1.0f);
  struct Line {
    const char* text;
    float y;
  };
  for (const Line& line :
       {Line{"Settings could not be loaded safely. The original settings and bookmarks are unchanged; restore", 388},
        Line{"settings.cfg and restart before saving.", 408}, Line{"AUTOPILOT -> Earth  (20.0 s)", 361},
        Line{"Achievement unlocked: Liftoff", 361 - 6 - 4 - 17},
        Line{"Achievement unlocked: Nearest Neighbour", 334 - 4 - 6 - 4 - 17}}) {
    const auto t = s.find(line.text);
    ASSERT_TRUE(t) << line.text;
    EXPECT_NEAR(t->y, line.y, 1e-3) << line.text;
    EXPECT_NEAR(t->x + utf8_char_count(line.text) * 16 * 18 / 34.0f * 0.92f / 2, 400, 1e-2)
        << line.text << " is centred";
  }
}

}  // namespace
}  // namespace orvessa
