// The rows of the Esc menu's forms: each of the 42 settings through its own
// row, the two translated choices, the logarithmic sliders, the tour and
// bookmark rows with their actions, the Updates page and the wrapping of the
// data status.
#include "ui/menu_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ui/menu_fixture.h"

namespace orvessa {
namespace {

using test::MenuRun;
using test::near;
using test::rect_at;

double value_of(const Settings& s, const SettingKey& key) {
  return std::visit([&](auto field) { return static_cast<double>(s.*field); }, key.field);
}

// The keys whose values differ.
std::set<std::string_view> changed_keys(const Settings& a, const Settings& b) {
  std::set<std::string_view> out;
  for (const SettingKey& key : SETTING_KEYS)
    if (value_of(a, key) != value_of(b, key)) out.insert(key.name);
  return out;
}

enum class Act { Toggle, Forward, Back, Drag, Button };

struct RowCase {
  uint64_t tab;
  int row;  // from 0, as the form lays them out
  std::string_view label;
  std::string_view key;
  Act act;
  double expected;  // the value afterwards
};

// A drag to three quarters of the track: min + 0.75 (max - min), or for a
// logarithmic slider min x (max / min)^0.75; a value shown in whole percent
// is stored as shown. From the defaults; the seed starts at 5.
const RowCase ROWS[] = {
    {0, 0, "Render resolution scale", "render_scale", Act::Drag, 1.56},  // 156.25 % of the track, shown as 156 %
    {0, 1, "Galaxy volume quality", "galaxy_quality", Act::Forward, 3},
    {0, 2, "Sky resolution", "cube_res", Act::Forward, 2048},
    {0, 3, "Terrain detail", "terrain_quality", Act::Back, 1},
    {0, 4, "Atmosphere quality", "atmo_quality", Act::Forward, 3},
    {0, 5, "Black hole lensing quality", "lensing_quality", Act::Back, 1},
    {0, 6, "Tone mapping", "tonemapper", Act::Forward, 1},
    {0, 7, "Bloom", "bloom", Act::Drag, 0.225},
    {0, 8, "Vignette", "vignette", Act::Drag, 0.75},
    {0, 9, "V-Sync", "vsync", Act::Forward, 2},
    {0, 10, "Frame rate limit", "fps_limit", Act::Forward, 30},
    {0, 11, "Eclipse shadows", "eclipses", Act::Toggle, 0},
    {0, 12, "Clouds", "clouds", Act::Toggle, 0},
    {0, 13, "City lights", "city_lights", Act::Toggle, 0},
    {0, 14, "Distant galaxies", "distant_galaxies", Act::Toggle, 0},
    {0, 15, "Planet maps (real surface textures)", "texture_quality", Act::Forward, 2},
    {1, 0, "Fullscreen now (F11)", "fullscreen", Act::Toggle, 0},
    {1, 1, "Start fullscreen", "start_fullscreen", Act::Toggle, 0},
    {1, 2, "Field of view", "fov", Act::Drag, 95},
    {1, 3, "HUD scale", "hud_scale", Act::Drag, 2.0},
    {1, 4, "HUD opacity", "hud_opacity", Act::Drag, 0.8},
    {1, 5, "Labels", "labels", Act::Toggle, 0},
    {1, 6, "Orbits", "orbits", Act::Toggle, 0},
    {1, 7, "Orbit line brightness", "orbit_opacity", Act::Drag, 2.25},
    {1, 8, "Star brightness", "star_brightness", Act::Drag, 0.02 * 177.82794100389228},
    {1, 9, "Milky Way brightness", "galaxy_brightness", Act::Drag, 7.5},
    {1, 10, "Galaxies, nebulae and clusters", "deep_sky", Act::Toggle, 0},
    {1, 11, "Deep-sky brightness", "dso_brightness", Act::Drag, 0.1 * 53.182958969449884},
    {1, 12, "Automatic exposure (eye adaptation)", "auto_exposure", Act::Toggle, 0},
    {1, 13, "Exposure compensation", "exposure_bias", Act::Drag, 4},
    {1, 14, "Show FPS", "show_fps", Act::Toggle, 0},
    {1, 15, "Imperial units", "imperial", Act::Toggle, 1},
    {2, 0, "Mouse sensitivity", "mouse_sensitivity", Act::Drag, 0.1 * 18.803015465431963},
    {2, 1, "Invert mouse Y", "invert_y", Act::Toggle, 1},
    {2, 2, "Camera inertia", "camera_inertia", Act::Drag, 0.75},
    {2, 3, "Autopilot speed", "autopilot_speed", Act::Drag, 2.0},
    {2, 4, "Roll speed", "roll_speed", Act::Drag, 0.1 * 18.803015465431963},
    {3, 0, "Universe seed: 5", "universe_seed", Act::Button, 0},
    {3, 1, "Resolved stars around you", "star_count", Act::Drag, 20000 * 9.4574160900317583},
    {3, 2, "Start at the current date and time", "start_at_now", Act::Toggle, 0},
    {5, 4, "Check for updates at startup", "check_updates", Act::Toggle, 0},
    {5, 5, "Install updates automatically", "auto_install_updates", Act::Toggle, 0},
};

TEST(MenuForms, EverySettingChangesThroughItsOwnRowAndNoOther) {
  std::set<std::string_view> covered;
  for (const RowCase& c : ROWS) {
    MenuRun m;
    m.settings.universe_seed = 5;
    m.tab = c.tab;
    m.frame();
    // The last rows of Graphics and Display lie below the form until it is scrolled.
    if (c.row == 15) m.state.scroll[c.tab] = 50;
    m.frame();
    const float top = m.row_top(c.row);
    const auto label = m.shown().find(c.label);
    ASSERT_TRUE(label) << c.label;
    EXPECT_EQ(label->x, 558.0f) << c.label;
    EXPECT_TRUE(near(label->y, top + 8)) << c.label << ": row " << c.row;

    const Settings before = m.settings;
    const float y = top + 16;
    std::vector<UiAction> actions;
    switch (c.act) {
      case Act::Toggle:
      case Act::Back:
        actions = m.click(600, y);
        break;
      case Act::Forward:
        actions = m.click(1188, y);
        break;
      case Act::Drag:
        actions = m.frame({test::TRACK_X + 0.75f * test::TRACK_W, y, 0, true, true});
        break;
      case Act::Button:
        actions = m.click(900, top + 10);  // "Milky Way (0)" at 200 .. 360 from the right edge
        break;
    }
    EXPECT_EQ(changed_keys(before, m.settings), std::set<std::string_view>{c.key}) << c.label;
    const SettingKey* key = find_setting_key(c.key);
    ASSERT_TRUE(key);
    EXPECT_NEAR(value_of(m.settings, *key), c.expected, 1e-5 * std::max(1.0, std::fabs(c.expected))) << c.label;
    EXPECT_EQ(test::codes(actions), std::vector<uint32_t>{UiAction::SettingChanged}) << c.label;
    covered.insert(c.key);
  }
  EXPECT_EQ(covered.size(), SETTING_KEY_COUNT);
}

TEST(MenuForms, SkyResolutionAndFrameRateShowTheirNearestChoiceAndWriteOnlyTheirValues) {
  struct Case {
    std::string_view label;
    int row;
    uint32_t Settings::*field;
    uint32_t start;
    std::string_view shown;
    Act act;
    uint32_t after;
  };
  const Case cases[] = {
      {"Sky resolution", 2, &Settings::cube_res, 768, "<  2048  >", Act::Forward, 512},
      {"Sky resolution", 2, &Settings::cube_res, 768, "<  2048  >", Act::Back, 1024},
      {"Sky resolution", 2, &Settings::cube_res, 512, "<  512  >", Act::Back, 2048},
      {"Sky resolution", 2, &Settings::cube_res, 1024, "<  1024  >", Act::Forward, 2048},
      {"Frame rate limit", 10, &Settings::fps_limit, 75, "<  240  >", Act::Forward, 0},
      {"Frame rate limit", 10, &Settings::fps_limit, 75, "<  240  >", Act::Back, 144},
      {"Frame rate limit", 10, &Settings::fps_limit, 0, "<  Unlimited  >", Act::Back, 240},
      {"Frame rate limit", 10, &Settings::fps_limit, 144, "<  144  >", Act::Forward, 240},
      {"Frame rate limit", 10, &Settings::fps_limit, 60, "<  60  >", Act::Forward, 120},
  };
  for (const Case& c : cases) {
    MenuRun m;
    m.settings.*c.field = c.start;
    const std::vector<UiAction> actions = m.click(c.act == Act::Forward ? 1188 : 600, m.row_top(c.row) + 16);
    const auto value = m.shown().find(c.shown);
    ASSERT_TRUE(value) << c.label << " " << c.start;
    EXPECT_TRUE(near(value->y, m.row_top(c.row) + 8.5f)) << "size 13 in the row's band";
    EXPECT_EQ(m.settings.*c.field, c.after) << c.label << " " << c.start;
    EXPECT_EQ(test::codes(actions), std::vector<uint32_t>{UiAction::SettingChanged});
  }
  // Unclicked, 768 is brought into range by the range rules; 75 is kept.
  MenuRun m;
  m.settings.cube_res = 768;
  m.settings.fps_limit = 75;
  EXPECT_EQ(test::codes(m.frame()), std::vector<uint32_t>{UiAction::SettingChanged});
  EXPECT_EQ(m.settings.cube_res, 1024u);
  EXPECT_EQ(m.settings.fps_limit, 75u);
  EXPECT_TRUE(m.frame().empty());
}

void set_value(Settings& s, const SettingKey& key, double v) {
  std::visit([&](auto field) { s.*field = static_cast<std::remove_reference_t<decltype(s.*field)>>(v); }, key.field);
}

// What each slider shows for its value and each choice for its index, in the
// formats of the rows' table: "{:.0}%", "{:.2}", "{:.3}", "{:.0} deg",
// "{:+.1} EV", "x{:.2}", "{:.0}k" and the choice captions.
TEST(MenuForms, EveryRowShowsItsValueInItsOwnFormat) {
  struct Case {
    uint64_t tab;
    int row;
    std::string_view key;
    double value;
    std::string_view shown;
  };
  const Case cases[] = {
      {0, 0, "render_scale", 1.5, "150%"},
      {0, 1, "galaxy_quality", 0, "<  Low  >"},
      {0, 1, "galaxy_quality", 1, "<  Medium  >"},
      {0, 3, "terrain_quality", 2, "<  High  >"},
      {0, 4, "atmo_quality", 3, "<  Ultra  >"},
      {0, 5, "lensing_quality", 1, "<  Medium  >"},
      {0, 6, "tonemapper", 0, "<  ACES filmic  >"},
      {0, 6, "tonemapper", 1, "<  AgX  >"},
      {0, 6, "tonemapper", 2, "<  Reinhard  >"},
      {0, 6, "tonemapper", 3, "<  Uncharted 2  >"},
      {0, 7, "bloom", 0.123, "0.123"},
      {0, 8, "vignette", 0.4, "40%"},
      {0, 9, "vsync", 0, "<  Off  >"},
      {0, 9, "vsync", 1, "<  On  >"},
      {0, 9, "vsync", 2, "<  Mailbox (low latency)  >"},
      {0, 10, "fps_limit", 0, "<  Unlimited  >"},
      {0, 10, "fps_limit", 30, "<  30  >"},
      {0, 10, "fps_limit", 120, "<  120  >"},
      {0, 15, "texture_quality", 0, "<  2K  >"},
      {0, 15, "texture_quality", 1, "<  4K  >"},
      {0, 15, "texture_quality", 2, "<  8K (needs 2 GB VRAM)  >"},
      {1, 2, "fov", 75, "75 deg"},
      {1, 3, "hud_scale", 1.25, "125%"},
      {1, 4, "hud_opacity", 1.0, "100%"},
      {1, 7, "orbit_opacity", 1.5, "1.50"},
      {1, 8, "star_brightness", 2.5, "2.50"},
      {1, 9, "galaxy_brightness", 3, "3.00"},
      {1, 11, "dso_brightness", 0.5, "0.50"},
      {1, 13, "exposure_bias", -2.5, "-2.5 EV"},
      {1, 13, "exposure_bias", 1, "+1.0 EV"},
      {2, 0, "mouse_sensitivity", 1.25, "1.25"},
      {2, 2, "camera_inertia", 0.3, "30%"},
      {2, 3, "autopilot_speed", 1.5, "x1.50"},
      {2, 4, "roll_speed", 0.75, "0.75"},
      {3, 1, "star_count", 150000, "150k"},
  };
  for (const Case& c : cases) {
    MenuRun m;
    m.tab = c.tab;
    const SettingKey* key = find_setting_key(c.key);
    ASSERT_TRUE(key) << c.key;
    set_value(m.settings, *key, c.value);
    m.frame();
    if (c.row == 15) m.state.scroll[c.tab] = 50;  // the last row lies below the form until scrolled
    m.frame();
    const float top = m.row_top(c.row);
    bool found = false;
    for (const test::ShownText& t : m.shown().texts) found |= t.text == c.shown && t.y > top && t.y < top + 32;
    EXPECT_TRUE(found) << c.key << " = " << c.value << " should show \"" << c.shown << "\" in row " << c.row;
  }
}

// The Controls tab's ten help lines below its five rows, and the Simulation
// tab's three notes below its three rows: 13 high, dim, 10 in from the form's
// left edge (558), the first 8 below the top of the next row, then 22 apart.
TEST(MenuForms, TheHelpLinesAndTheNotesStandBelowTheirRows) {
  struct Page {
    uint64_t tab;
    int first_row;
    std::vector<std::string_view> lines;
  };
  const Page pages[] = {
      {2, 5,
       {"W A S D / arrows  fly        R F  up / down       Q E  roll",
        "Shift / Ctrl  faster / slower   Wheel  zoom   Ctrl+wheel  cruise speed",
        "Drag: left look / right orbit / middle or Shift+left pan",
        "G  go to   C  center   L  follow   N/B  next/prev body   J  random star",
        "H home   Ctrl+F/F3 search   F4 atmosphere   F6 science   F5 bookmark",
        "Space pause   , .  time   /  real time   T  now   Esc  menu",
        "[ ]  exposure   - =  star brightness   O  orbits   K  labels",
        "F1 help   F2 hide HUD   F9 frame rate   F11 fullscreen   F12 screenshot",
        "F7 record flight   F8 play it back   Ctrl+F8 save video frames",
        "Backspace  deselect   Ctrl+V  paste into text fields"}},
      {3, 3,
       {"The seed changes every procedural star, planet and moon.",
        "Seed 0 is the reference Milky Way (real Solar System and named stars stay in place).",
        "More resolved stars look richer but use more memory and generation time."}},
  };
  for (const Page& p : pages) {
    MenuRun m;
    m.tab = p.tab;
    m.frame();
    const test::Shown s = m.shown();
    const float form_y = m.row_top(0);
    for (size_t i = 0; i < p.lines.size(); ++i) {
      const auto line = s.find(p.lines[i]);
      ASSERT_TRUE(line) << p.lines[i];
      EXPECT_EQ(line->height, 13.0f) << p.lines[i];
      EXPECT_EQ(line->colour, DIM_TEXT_COLOUR) << p.lines[i];
      EXPECT_EQ(line->x, 558.0f) << p.lines[i];
      const float y0 = form_y + 34.0f * static_cast<float>(p.first_row) + 8;
      EXPECT_NEAR(line->y - s.find(p.lines[0])->y, 22.0f * static_cast<float>(i), 1e-3) << p.lines[i];
      if (i == 0) {
        EXPECT_NEAR(line->y, y0, 1e-3) << "8 below the top of row " << p.first_row;
      }
    }
  }
}

TEST(MenuForms, ADeepSkyBrightnessOfZeroSitsAtTheLeftEndOfItsLogarithmicSlider) {
  MenuRun m;
  m.tab = 1;
  m.settings.dso_brightness = 0;
  EXPECT_TRUE(m.frame().empty()) << "0 is within the range rules";
  const float top = m.row_top(11);
  const test::Shown s = m.shown();
  const auto value = s.find("0.00");
  ASSERT_TRUE(value);
  EXPECT_TRUE(near(value->y, top + 8.5f));
  // The knob: 7 square, centred on the track's left end and the row's middle.
  const auto knob = rect_at(s, test::TRACK_X - 3.5f, top + 12.5f);
  ASSERT_TRUE(knob);
  EXPECT_EQ(knob->r.w, 7.0f);
  EXPECT_EQ(m.settings.dso_brightness, 0.0);
}

// Tours & Bookmarks at scale 1, no tour running: "Guided tours" in row 0
// (188), the tours in rows 1 .. 10 (name, description), the "Bookmarks" band
// 10 lower than row 11 (572), its button one pitch lower (606) and the
// bookmarks from 640 on.
TEST(MenuForms, ToursAndBookmarksListTheToursAndTheBookmarks) {
  MenuRun m;
  m.tab = TOURS_TAB;
  m.frame();
  test::Shown s = m.shown();
  struct Text {
    std::string_view text;
    float x, y, height;
    Rgba colour;
  };
  // Each in its band: top + (32 - size) / 2 - 1.
  const Text texts[] = {
      {"Guided tours", 558, 188 + 7.5f, 15, ACCENT_COLOUR},
      {"Grand tour of the Solar System  (15 stops)", 558, 222 + 8, 14, TEXT_COLOUR},
      {"From the Sun to the Kuiper belt, with the most remarkable worlds on the way.", 566, 256 + 9, 12,
       DIM_TEXT_COLOUR},
      {"Journey to the heart of the Milky Way  (7 stops)", 558, 290 + 8, 14, TEXT_COLOUR},
      {"Extreme stars  (8 stops)", 558, 358 + 8, 14, TEXT_COLOUR},
      {"Robotic explorers  (7 stops)", 558, 426 + 8, 14, TEXT_COLOUR},
      {"Small worlds  (8 stops)", 558, 494 + 8, 14, TEXT_COLOUR},
      {"Bookmarks", 558, 572 + 7.5f, 15, ACCENT_COLOUR},
      {"No bookmarks yet.", 558, 640 + 8, 13, DIM_TEXT_COLOUR},
  };
  for (const Text& t : texts) {
    const auto shown = s.find(t.text);
    ASSERT_TRUE(shown) << t.text;
    EXPECT_EQ(shown->x, t.x) << t.text;
    EXPECT_NEAR(shown->y, t.y, 1e-3) << t.text;
    EXPECT_EQ(shown->height, t.height) << t.text;
    EXPECT_EQ(shown->colour, t.colour) << t.text;
  }
  EXPECT_FALSE(s.starting("Running: "));
  // The form ends at the row of "No bookmarks yet.": 452 + 32 high.
  EXPECT_EQ(m.state.content_height[TOURS_TAB], 484.0f);
  EXPECT_FALSE(s.find("Up")) << "it fits";
  const auto start = rect_at(s, 1108, 225);
  ASSERT_TRUE(start) << "\"Start\": 80 x 26, 92 from the right edge, 3 below the row's top";
  EXPECT_EQ(start->r.w, 80.0f);
  EXPECT_EQ(start->r.h, 26.0f);
  EXPECT_EQ(start->colour, ACTIVE_FILL);

  // A running tour adds its row with "Stop" and moves the rest one row down.
  m.view.tour_name = "Extreme stars";
  m.view.bookmark_names = {"Home", "Saturn rings", "Far away"};
  m.frame();
  s = m.shown();
  const auto running = s.find("Running: Extreme stars");
  ASSERT_TRUE(running);
  EXPECT_NEAR(running->y, 222 + 8.5, 1e-3);
  EXPECT_NEAR(s.find("Bookmarks")->y, 606 + 7.5, 1e-3);
  const auto home = s.find("Home");
  ASSERT_TRUE(home);
  EXPECT_NEAR(home->y, 674 + 8, 1e-3);
  EXPECT_FALSE(s.find("No bookmarks yet."));
  // Three bookmarks end at 674 + 3 x 34: 588 + 32 high, more than the form's 526.
  EXPECT_EQ(m.state.content_height[TOURS_TAB], 620.0f);
  EXPECT_TRUE(s.find("Up"));
}

TEST(MenuForms, TourAndBookmarkButtonsAskForTheirActions) {
  using A = UiAction;
  struct Case {
    std::string_view what;
    bool running;
    float x, y;
    UiAction action;
  };
  // Two bookmarks make both forms scroll; scrolled 20 up. Without a tour the
  // tours are at 202 + 68 k. With one: "Running" at 202, the tours at
  // 236 + 68 k, the heading's band at 586, its button at 620 and the
  // bookmarks at 654 and 688.
  const Case cases[] = {
      {"Start on the first tour", false, 1150, 215, {A::StartTour, 0}},
      {"Start on the last tour", false, 1150, 490, {A::StartTour, 4}},
      {"Stop", true, 1150, 215, {A::StopTour, 0}},
      {"Start under a running tour", true, 1150, 315, {A::StartTour, 1}},
      {"Bookmark this place (F5)", true, 600, 635, {A::AddBookmark, 0}},
      {"Go on the first bookmark", true, 1060, 665, {A::GoToBookmark, 0}},
      {"Delete on the second bookmark", true, 1150, 699, {A::DeleteBookmark, 1}},
  };
  for (const Case& c : cases) {
    MenuRun m;
    m.tab = TOURS_TAB;
    m.view.bookmark_names = {"Home", "Saturn rings"};
    if (c.running) m.view.tour_name = "Small worlds";
    m.frame();
    m.state.scroll[TOURS_TAB] = 20;
    m.frame();
    ASSERT_EQ(m.state.scroll[TOURS_TAB], 20.0f);
    const std::vector<UiAction> actions = m.click(c.x, c.y);
    EXPECT_EQ(actions, std::vector<UiAction>{c.action}) << c.what;
  }
}

TEST(MenuForms, TourAndBookmarkRowsLightUpUnderThePointer) {
  MenuRun m;
  m.tab = TOURS_TAB;
  m.view.bookmark_names = {"Home"};
  m.frame({700, 500, 0, false, false});  // the last tour's row, 494 .. 526
  test::Shown s = m.shown();
  const auto band = rect_at(s, 548, 494);
  ASSERT_TRUE(band);
  EXPECT_EQ(band->r.w, 652.0f);
  EXPECT_EQ(band->r.h, 32.0f);
  EXPECT_EQ(band->colour, HOVER_FILL);
  EXPECT_LT(band->index, s.find("Small worlds  (8 stops)")->first) << "under the row's text";
  m.frame({700, 535, 0, false, false});  // its description's row: no highlight
  EXPECT_FALSE(rect_at(m.shown(), 548, 528));
  m.frame({700, 660, 0, false, false});  // the bookmark's row, 640 .. 672
  EXPECT_TRUE(rect_at(m.shown(), 548, 640));
}

TEST(MenuForms, TwentyBookmarksMakeTheFormScroll) {
  MenuRun m;
  m.tab = TOURS_TAB;
  for (int i = 0; i < 20; ++i) m.view.bookmark_names.push_back(fmt::format("Place {}", i + 1));
  m.frame();
  // 640 + 20 x 34 - 188 + 32 = 1164 high; the last bookmark at 1286.
  EXPECT_EQ(m.state.content_height[TOURS_TAB], 1164.0f);
  m.frame({700, 400, -10, false, false});
  EXPECT_EQ(m.state.scroll[TOURS_TAB], 1164.0f - 526.0f);
  m.frame();
  const auto last = m.shown().find("Place 20");
  ASSERT_TRUE(last);
  EXPECT_NEAR(last->y, 1286 - 638 + 8, 1e-3);
  EXPECT_TRUE(m.shown().find("Up"));
}

// The Updates page at scale 1: rows 0 .. 5 from 188, the data status from
// row 6 (392) + 10 in lines 20 apart, then the download button, the credits,
// the adapter and the settings file.
TEST(MenuForms, TheUpdatesPageShowsTheVersionStatusAndData) {
  MenuRun m;
  m.tab = UPDATES_TAB;
  m.view.update_status = "Not checked yet.";
  m.view.update_channel = "(not configured)";
  m.view.gpu_name = "llvmpipe (LLVM 15.0.6, 256 bits)";
  m.view.settings_path = "/home/u/.config/Orvessa/settings.cfg";
  m.view.data_status = "No real-universe data pack - built-in stars only.";
  std::vector<UiAction> actions = m.frame();
  test::Shown s = m.shown();
  struct Text {
    std::string_view text;
    float y;
    float height;
    Rgba colour;
  };
  const Text texts[] = {
      {"Installed version: 0.8.0", 196, 14, TEXT_COLOUR},
      {"Not checked yet.", 230, 14, DIM_TEXT_COLOUR},
      {"Update channel: (not configured)", 264.5f, 13, DIM_TEXT_COLOUR},
      {"No real-universe data pack - built-in stars only.", 402, 13, TEXT_COLOUR},
      {"Data: AT-HYG (Hipparcos, Tycho-2, Gaia DR3), Open Exoplanet Catalogue, OpenNGC,", 428, 12, DIM_TEXT_COLOUR},
      {"Solar System Scope, NASA/JPL/USGS - see data/CREDITS.txt for licences.", 446, 12, DIM_TEXT_COLOUR},
      {"GPU: llvmpipe (LLVM 15.0.6, 256 bits)", 468, 13, DIM_TEXT_COLOUR},
      {"Settings file: /home/u/.config/Orvessa/settings.cfg", 490, 13, DIM_TEXT_COLOUR},
  };
  for (const Text& t : texts) {
    const auto shown = s.find(t.text);
    ASSERT_TRUE(shown) << t.text;
    EXPECT_EQ(shown->x, 558.0f) << t.text;
    EXPECT_NEAR(shown->y, t.y, 1e-3) << t.text;
    EXPECT_EQ(shown->height, t.height) << t.text;
    EXPECT_EQ(shown->colour, t.colour) << t.text;
  }
  EXPECT_TRUE(s.find("Check for updates"));
  EXPECT_FALSE(s.find("Install update & restart"));
  EXPECT_FALSE(s.find("Download real-universe data"));
  EXPECT_EQ(m.state.content_height[UPDATES_TAB], 490.0f - 188 + 32);
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(test::codes(m.click(600, 300)), std::vector<uint32_t>{UiAction::CheckForUpdates});

  // A release on offer and data to fetch.
  m.view.update_available = true;
  m.view.offer_data_download = true;
  m.frame();
  s = m.shown();
  EXPECT_EQ(s.find("Not checked yet.")->colour, ACCENT_COLOUR);
  const auto install = rect_at(s, 758, 290);
  ASSERT_TRUE(install);
  EXPECT_EQ(install->r.w, 220.0f);
  EXPECT_EQ(install->colour, ACTIVE_FILL);
  const auto download = rect_at(s, 548, 426);
  ASSERT_TRUE(download) << "4 below the line after the status";
  EXPECT_EQ(download->r.w, 260.0f);
  EXPECT_EQ(download->colour, ACTIVE_FILL);
  EXPECT_NEAR(s.find("GPU: llvmpipe (LLVM 15.0.6, 256 bits)")->y, 468 + 38, 1e-3);
  EXPECT_EQ(test::codes(m.click(800, 300)), std::vector<uint32_t>{UiAction::InstallUpdate});
  EXPECT_EQ(test::codes(m.click(600, 440)), std::vector<uint32_t>{UiAction::DownloadData});
}

// Without an update host nothing is checked or installed: the page says so
// in place of a check that could only fail, and offers no switch for it.
TEST(MenuForms, ABuildWithoutUpdatesSaysSoOnTheUpdatesPage) {
  MenuRun m;
  m.tab = UPDATES_TAB;
  m.view.updates_in_build = false;
  m.view.update_status = "Update check failed: no update host is configured";
  m.view.update_channel = "(not configured)";
  const std::vector<UiAction> actions = m.frame();
  const test::Shown s = m.shown();
  const auto line = s.find("Updates are not available in this build.");
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->y, 230, 1e-3);  // the second row, where the status would be
  for (std::string_view gone : {"Update check failed: no update host is configured", "Update channel: (not configured)",
                                "Check for updates", "Check for updates at startup", "Install updates automatically"})
    EXPECT_FALSE(s.find(gone)) << gone;
  EXPECT_TRUE(s.find("Installed version: 0.8.0"));
  EXPECT_TRUE(actions.empty());
  EXPECT_TRUE(m.click(600, 300).empty()) << "where the check button would be";
}

TEST(MenuForms, TheDataStatusWrapsToTheFormWidthAndItsThirdLineEndsInDotsWhenMoreIsLeft) {
  // Lines of as many characters of size 13 as the form holds 10 in from its
  // left edge, the last cell and its shadow included: 101 at 1600 x 900
  // (642 px), 85 at 800 x 500 (542 px). Words of 7 characters and a space:
  // 12 to a line at 101, 10 at 85.
  struct Case {
    float W, H;
    size_t chars, words_a_line;
  };
  std::vector<std::string> words;
  for (int i = 0; i < 40; ++i) words.push_back(fmt::format("{}word{:02}", i % 10, i));
  auto joined = [&](size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) out += (out.empty() ? "" : " ") + words[i];
    return out;
  };
  for (const Case& c : {Case{1600, 900, 101, 12}, Case{800, 500, 85, 10}}) {
    MenuRun m;
    m.W = c.W;
    m.H = c.H;
    m.tab = UPDATES_TAB;
    m.view.data_status = joined(0, words.size());
    m.frame();
    const size_t k = c.words_a_line;
    const std::string third = joined(2 * k, words.size()).substr(0, c.chars - 3) + "...";
    const test::Shown s = m.shown();
    for (const std::string& line : {joined(0, k), joined(k, 2 * k), third}) EXPECT_TRUE(s.find(line)) << c.W << ": " << line;
    EXPECT_FALSE(s.starting(words[3 * k])) << "no fourth line";
  }
}

}  // namespace
}  // namespace orvessa
