// The Esc menu window: where its parts stand, its scale, the tabs, scrolling
// and clipping of the form, the pointer it takes, and when it reports a
// change of the settings.
#include "ui/settings_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/menu_fixture.h"

namespace orvessa {
namespace {

using test::MenuRun;
using test::near;
using test::FORM_H;
using test::FORM_W;
using test::FORM_X;
using test::FORM_Y;
using test::rect_at;
using test::TRACK_X;

// The rectangle drawn right after the instance `index`.
std::optional<test::ShownRect> next_rect(const test::Shown& s, size_t index) {
  for (const test::ShownRect& r : s.rects)
    if (r.index == index + 1) return r;
  return std::nullopt;
}

constexpr uint32_t SETTING_CHANGED = UiAction::SettingChanged;

TEST(SettingsMenu, TheWindowAndItsButtonsStandWhereTheLayoutPutsThem) {
  MenuRun m;
  m.frame();
  const test::Shown s = m.shown();
  ASSERT_FALSE(s.rects.empty());
  EXPECT_EQ(s.rects[0].index, 0u) << "the dimming layer comes first";
  EXPECT_EQ(s.rects[0].r.w, 1600.0f);
  EXPECT_EQ(s.rects[0].r.h, 900.0f);
  EXPECT_EQ(s.rects[0].colour, (Rgba{0, 0, 0, 0.45f}));
  const auto window = rect_at(s, 370, 130);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->r.w, 860.0f);
  EXPECT_EQ(window->r.h, 640.0f);
  EXPECT_EQ(window->colour, (Rgba{0.035f, 0.043f, 0.065f, 1.0f})) << "opaque: nothing of the scene reads through";

  const auto title = s.find("ORVESSA");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->x, 388.0f);
  EXPECT_EQ(title->y, 142.0f);
  EXPECT_EQ(title->height, 18.0f);
  EXPECT_EQ(title->colour, ACCENT_COLOUR);
  // 18 + 20 advances of size 18: 20 x 18 x 18 / 34 x 0.92.
  const auto version = s.find("v0.8.0");
  ASSERT_TRUE(version);
  EXPECT_TRUE(near(version->x, 388.0f + 175.3412f)) << version->x;
  EXPECT_EQ(version->y, 145.0f);
  EXPECT_EQ(version->colour, DIM_TEXT_COLOUR);

  struct Button {
    std::string_view caption;
    float x, y, w, h;
  };
  // step = min(40, (640 - 200) / 7) = 40: tabs 34 high, 40 apart.
  const Button buttons[] = {{"X", 1190, 138, 28, 28},
                            {"Graphics", 382, 186, 150, 34},
                            {"Tours & Bookmarks", 382, 346, 150, 34},
                            {"Updates", 382, 386, 150, 34},
                            {"Screenshot (F12)", 382, 638, 150, 34},
                            {"Resume (Esc)", 382, 678, 150, 34},
                            {"Quit", 382, 718, 150, 34},
                            {"Reset to defaults", 1060, 726, 150, 32}};
  for (const Button& b : buttons) {
    const auto fill = rect_at(s, b.x, b.y);
    ASSERT_TRUE(fill) << b.caption;
    EXPECT_EQ(fill->r.w, b.w) << b.caption;
    EXPECT_EQ(fill->r.h, b.h) << b.caption;
    const auto caption = s.find(b.caption);
    ASSERT_TRUE(caption) << b.caption;
    EXPECT_GT(caption->first, fill->index) << b.caption << " on its own panel";
    EXPECT_TRUE(near(caption->y, b.y + (b.h - 14) / 2 - 1)) << b.caption;
  }
  EXPECT_EQ(rect_at(s, 382, 186)->colour, ACTIVE_FILL) << "the open tab";
  EXPECT_EQ(rect_at(s, 382, 226)->colour, IDLE_FILL);
  EXPECT_FALSE(m.click_consumed) << "a pointer outside the window is not taken";
}

TEST(SettingsMenu, ASmallWindowShrinksTheMenuAndTheScalesComeBack) {
  struct Case {
    float W, H, context_scale, s;
  };
  for (const Case& c : {Case{640, 400, 2.0f, 0.8f}, Case{1600, 450, 1.5f, 0.9f}, Case{1600, 900, 0.75f, 0.75f},
                        Case{40, 20, 1.0f, 0.1f}}) {
    MenuRun m;
    m.W = c.W;
    m.H = c.H;
    m.context_scale = c.context_scale;
    m.frame();
    EXPECT_EQ(m.scale_after, c.context_scale);
    EXPECT_EQ(m.list.scale, c.context_scale);
    const float s = c.s;
    const float pw = std::min(c.W - 40 * s, 860 * s), ph = std::min(c.H - 40 * s, 640 * s);
    const auto window = rect_at(m.shown(), (c.W - pw) / 2, (c.H - ph) / 2);
    ASSERT_TRUE(window) << c.W << " x " << c.H;
    EXPECT_TRUE(near(window->r.w, pw));
    EXPECT_TRUE(near(window->r.h, ph));
    const auto title = m.shown().find("ORVESSA");
    ASSERT_TRUE(title);
    EXPECT_TRUE(near(title->height, 18 * s)) << c.W << " x " << c.H;
  }
}

TEST(SettingsMenu, ATabClickShowsItsFormAtOnceAndEachTabKeepsItsOffset) {
  MenuRun m;
  m.tab = 3;
  m.frame();
  m.tab = 0;
  m.frame();  // the Graphics form is measured: 16 rows, 16 x 34 + 32 = 576 high
  m.state.scroll[0] = 30;
  m.frame();
  EXPECT_EQ(m.state.scroll[0], 30.0f);

  m.click(400, 236);  // "Display"
  EXPECT_EQ(m.tab, 1u);
  const test::Shown same = m.shown();
  EXPECT_TRUE(same.find("Fullscreen now (F11)")) << "the new tab's form in the same frame";
  EXPECT_FALSE(same.find("Render resolution scale"));
  EXPECT_EQ(rect_at(same, 382, 186)->colour, ACTIVE_FILL) << "drawn before the click";
  EXPECT_EQ(rect_at(same, 382, 226)->colour, HOVER_FILL) << "the clicked tab, under the pointer";
  m.frame();
  EXPECT_EQ(rect_at(m.shown(), 382, 226)->colour, ACTIVE_FILL);
  EXPECT_EQ(rect_at(m.shown(), 382, 186)->colour, IDLE_FILL);

  // A tab after the clicked one already shows the new choice.
  m.tab = 4;
  m.click(400, 196);  // "Graphics"
  EXPECT_EQ(m.tab, 0u);
  EXPECT_EQ(rect_at(m.shown(), 382, 346)->colour, IDLE_FILL);
  EXPECT_EQ(m.state.scroll[0], 30.0f);
  // Row 1 at 188 + 34 - 30: its label 8 lower.
  const auto second = m.shown().find("Galaxy volume quality");
  ASSERT_TRUE(second) << "the offset the tab had";
  EXPECT_EQ(second->y, 200.0f);
  EXPECT_EQ(second->x, 558.0f);
}

TEST(SettingsMenu, AFormShorterThanItsAreaHasNoScrollBarAndNoOffset) {
  MenuRun m;
  m.tab = 2;  // Controls: 5 rows and 10 lines, 5 x 34 + 8 + 10 x 22 + 32 = 430 high
  m.state.scroll[2] = 100;
  m.frame({600, 400, 3.0f, false, false});
  EXPECT_EQ(m.state.content_height[2], 430.0f);
  EXPECT_EQ(m.state.scroll[2], 0.0f);
  const test::Shown s = m.shown();
  EXPECT_FALSE(s.find("Up"));
  EXPECT_FALSE(s.find("Down"));
  EXPECT_FALSE(s.find("Wheel scrolls form"));
  EXPECT_FALSE(rect_at(s, 1206, 188)) << "no track";
  EXPECT_TRUE(m.click_consumed) << "the wheel over the window is taken all the same";
}

TEST(SettingsMenu, ATallFormScrollsByWheelAndButtons) {
  MenuRun m;
  m.frame();  // Graphics: 576 high, so 50 to scroll
  EXPECT_EQ(m.state.content_height[0], 576.0f);
  m.frame();
  test::Shown s = m.shown();
  const auto track = rect_at(s, 1206, 188);
  ASSERT_TRUE(track);
  EXPECT_EQ(track->r.w, 4.0f);
  EXPECT_EQ(track->r.h, 526.0f);
  EXPECT_EQ(track->colour, BORDER_COLOUR);
  // The thumb: min(526, max(526 x 526 / 576, 22)) = 480.34 high, at the top.
  const auto thumb = next_rect(s, track->index);
  ASSERT_TRUE(thumb);
  EXPECT_TRUE(near(thumb->r.h, 480.3403f));
  EXPECT_EQ(thumb->r.y, 188.0f);
  EXPECT_EQ(thumb->colour, with_alpha(ACTIVE_FILL, 1.0f));
  ASSERT_TRUE(rect_at(s, 548, 726)) << "Up";
  ASSERT_TRUE(rect_at(s, 626, 726)) << "Down";
  const auto hint = s.find("Wheel scrolls form");
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->x, 708.0f);
  EXPECT_TRUE(near(hint->y, 735.5f));
  EXPECT_EQ(hint->height, 11.0f);

  // "Down" goes 0.8 x 526 at most, to the end; "Up" back to the top.
  m.click(640, 740);
  EXPECT_EQ(m.state.scroll[0], 50.0f);
  m.frame();
  s = m.shown();
  EXPECT_TRUE(near(next_rect(s, rect_at(s, 1206, 188)->index)->r.y, 188.0f + 526.0f - 480.3403f))
      << "the thumb at the bottom";
  m.click(560, 740);
  EXPECT_EQ(m.state.scroll[0], 0.0f);

  // One notch towards the user scrolls two rows (68), here to the end; the
  // wheel counts over the bar beside the form too, not beyond it.
  struct Case {
    float x, wheel, before, after;
  };
  for (const Case& c : {Case{1000, -1, 0, 50}, Case{1000, 0.25f, 50, 33}, Case{1209, -0.25f, 0, 17},
                        Case{1212, -1, 0, 0}, Case{540, -1, 0, 0}}) {
    m.state.scroll[0] = c.before;
    m.frame({c.x, 400, c.wheel, false, false});
    EXPECT_EQ(m.state.scroll[0], c.after) << c.x << " " << c.wheel;
  }
}

TEST(SettingsMenu, TheWheelOverASliderScrollsTheFormAndLeavesTheValue) {
  MenuRun m;
  m.frame();
  // "Bloom", row 7 at 426 .. 458; the pointer on its track.
  const double bloom = m.settings.bloom;
  const std::vector<UiAction> actions = m.frame({TRACK_X + 100.0f, 440.0f, -1.0f, false, false});
  EXPECT_EQ(m.settings.bloom, bloom);
  EXPECT_EQ(m.state.scroll[0], 50.0f);
  EXPECT_TRUE(actions.empty());
  EXPECT_TRUE(m.click_consumed);
}

// "HUD scale" drives the context scale of the next frame. At scale 1.8 (the
// cap of 1600 x 900) row 2, "Field of view", would lie under the pointer at
// y 306 (324 - 61.2 .. 324 - 3.6), so the menu keeps scale 1 until the
// button is up.
TEST(SettingsMenu, WhileTheButtonIsDownTheMenuKeepsItsScale) {
  MenuRun m;
  m.tab = DISPLAY_TAB;
  m.frame();
  const Settings before = m.settings;
  m.frame({TRACK_X + 0.75f * test::TRACK_W, 306, 0, true, true});  // "HUD scale", row 3 at 290 .. 322
  EXPECT_NEAR(m.settings.hud_scale, 2.0, 1e-6);
  m.context_scale = 2.0f;
  m.frame({TRACK_X + 0.5f * test::TRACK_W, 306, 0, false, true});
  EXPECT_NEAR(m.settings.hud_scale, 1.5, 1e-6) << "the same slider, still under the pointer";
  EXPECT_EQ(m.settings.fov, before.fov);
  EXPECT_EQ(m.settings.hud_opacity, before.hud_opacity);
  EXPECT_TRUE(rect_at(m.shown(), 370, 130)) << "the window where it was";
  EXPECT_EQ(m.scale_after, 2.0f);

  // Up: s = min(1.5, 2, 1.8); pw = min(1600 - 60, 1290), ph = min(900 - 60, 960).
  m.context_scale = 1.5f;
  m.frame({TRACK_X + 0.5f * test::TRACK_W, 306, 0, false, false});
  const auto window = rect_at(m.shown(), 155, 30);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->r.w, 1290.0f);
  EXPECT_EQ(window->r.h, 840.0f);
  // A press that starts now takes the scale of its own frame.
  m.context_scale = 1.0f;
  m.frame({-50, -50, 0, true, true});
  EXPECT_TRUE(rect_at(m.shown(), 370, 130));
}

TEST(SettingsMenu, RowsHalfOutOfTheFormAreCutAtItsEdges) {
  MenuRun m;
  m.frame();
  m.state.scroll[0] = 17;  // row 0 at 171 .. 203, row 15 at 681 .. 713
  m.frame({600, 195, 0, false, false});
  test::Shown s = m.shown();
  const auto band = rect_at(s, 548, 188);
  ASSERT_TRUE(band) << "the hovered row's background, cut at the top";
  EXPECT_EQ(band->r.h, 15.0f);
  EXPECT_EQ(band->r.w, 652.0f);
  EXPECT_EQ(band->colour, HOVER_FILL);
  EXPECT_FALSE(s.find("Render resolution scale")) << "its label would cross the edge";
  EXPECT_TRUE(s.find("Planet maps (real surface textures)"));

  m.state.scroll[0] = 0;  // row 15 at 698 .. 730, the form ends at 714
  m.frame({600, 705, 0, false, false});
  s = m.shown();
  const auto bottom = rect_at(s, 548, 698);
  ASSERT_TRUE(bottom);
  EXPECT_EQ(bottom->r.h, 16.0f);
  EXPECT_FALSE(s.find("Planet maps (real surface textures)"));
  // No glyph of the form crosses its top or bottom edge.
  for (const render::GIn& g : m.list.instances) {
    if (g.glyph[0] < 0 || g.rect[0] < FORM_X || g.rect[0] >= FORM_X + FORM_W) continue;
    const float top = g.rect[1], end = g.rect[1] + g.rect[3];
    EXPECT_FALSE(top < FORM_Y && end > FORM_Y) << top;
    EXPECT_FALSE(top < FORM_Y + FORM_H && end > FORM_Y + FORM_H) << top;
  }
  // The pointer below the form reaches no row.
  m.click(1180, 720);  // the row's choice, past the form's end
  EXPECT_EQ(m.settings.texture_quality, Settings{}.texture_quality);
}

TEST(SettingsMenu, OnlyAChangedValueSendsSettingChangedAndLast) {
  using A = UiAction;
  struct Case {
    std::string_view what;
    uint64_t tab;
    float x, y;
    std::vector<uint32_t> codes;
  };
  const Case cases[] = {
      {"tab", 0, 400, 236, {}},
      {"X", 0, 1200, 150, {A::CloseMenu}},
      {"Resume (Esc)", 0, 400, 690, {A::CloseMenu}},
      {"Screenshot (F12)", 0, 400, 650, {A::TakeScreenshot}},
      {"Quit", 0, 400, 730, {A::SaveAndQuit}},
      {"Reset to defaults", 0, 1100, 740, {A::ResetSettings}},
      {"a switch (Eclipse shadows, row 11)", 0, 600, 188 + 11 * 34 + 10, {SETTING_CHANGED}},
      {"a choice row stepped back (Galaxy volume quality)", 0, 600, 188 + 34 + 10, {SETTING_CHANGED}},
      {"New random seed", 3, 1100, 198, {A::NewUniverseSeed}},
      {"the form's empty space", 2, 1000, 690, {}},
  };
  for (const Case& c : cases) {
    MenuRun m;
    m.tab = c.tab;
    m.frame();
    EXPECT_EQ(test::codes(m.click(c.x, c.y)), c.codes) << c.what;
    EXPECT_TRUE(m.click_consumed) << c.what;
  }

  // "Milky Way (0)" changes the record only when the seed is not 0 already.
  MenuRun m;
  m.tab = 3;
  m.frame();
  EXPECT_TRUE(m.click(900, 198).empty());
  m.settings.universe_seed = 42;
  EXPECT_EQ(test::codes(m.click(900, 198)), std::vector<uint32_t>{SETTING_CHANGED});
  EXPECT_EQ(m.settings.universe_seed, 0u);

  // A value out of range comes into range in the first frame, which counts as
  // a change, after the frame's other actions.
  MenuRun wide;
  wide.settings.fov = 500;
  EXPECT_EQ(test::codes(wide.click(400, 650)), (std::vector<uint32_t>{A::TakeScreenshot, SETTING_CHANGED}));
  EXPECT_EQ(wide.settings.fov, 120.0);
  EXPECT_TRUE(wide.frame().empty());
  // The kept lines count as part of the record.
  MenuRun kept;
  kept.settings.kept_lines = {"# mine"};
  EXPECT_TRUE(kept.frame().empty());
}

TEST(SettingsMenu, TheUpdatesTabIsMarkedWhileAReleaseIsOffered) {
  MenuRun m;
  m.frame();
  EXPECT_TRUE(m.shown().find("Updates"));
  m.view.update_available = true;
  m.frame();
  EXPECT_TRUE(m.shown().find("Updates  *"));
  EXPECT_FALSE(m.shown().find("Updates"));
}

TEST(SettingsMenu, AnOutOfRangeTabIsTheLast) {
  MenuRun m;
  m.tab = 9;
  m.frame();
  EXPECT_EQ(m.tab, 5u);
  EXPECT_TRUE(m.shown().starting("Installed version: "));
}

}  // namespace
}  // namespace orvessa
