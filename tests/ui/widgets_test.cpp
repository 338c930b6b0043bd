// The widgets against their geometry, colours and reactions: buttons and the
// panel under them, the settings rows, the text field, the option selector,
// scrolling and the result list.
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/format.h"
#include "ui/text_draw.h"
#include "ui/ui_readback.h"

namespace orvessa {
namespace {

// A context for one widget call with the pointer at (x, y).
struct Pass {
  UiDrawList list;
  UiInput input;
  UiContext ctx{list, input};
  Pass(float x, float y, bool pressed = false, float wheel = 0.0f, bool held = false, float scale = 1.0f) {
    input.x = x;
    input.y = y;
    input.pressed = pressed;
    input.wheel = wheel;
    input.held = held;
    list.scale = scale;
    ctx.scale = scale;
  }
  test::Shown shown() const { return test::read_back(list); }
};

TEST(Widgets, APanelIsItsFillAndFourBorderLines) {
  Pass p(50, 50, false, 0, false, 2.0f);
  panel(p.ctx, 10, 20, 100, 60, IDLE_FILL);
  EXPECT_TRUE(p.ctx.pointer_over_ui);
  EXPECT_FALSE(p.ctx.click_consumed);
  const test::Shown s = p.shown();
  ASSERT_EQ(s.rects.size(), 5u);
  const std::vector<std::array<float, 4>> want = {
      {10, 20, 100, 60}, {10, 20, 100, 2}, {10, 78, 100, 2}, {10, 20, 2, 60}, {108, 20, 2, 60}};
  for (size_t i = 0; i < 5; ++i) {
    const UiRect& r = s.rects[i].r;
    EXPECT_EQ((std::array<float, 4>{r.x, r.y, r.w, r.h}), want[i]) << i;
  }
  EXPECT_EQ(s.rects[0].colour, IDLE_FILL);
  EXPECT_EQ(s.rects[1].colour, (Rgba{0.18f, 0.26f, 0.4f, 1.0f}));
  Pass away(5, 5);
  panel(away.ctx, 10, 20, 100, 60, IDLE_FILL);
  EXPECT_FALSE(away.ctx.pointer_over_ui);
}

TEST(Widgets, ButtonsShowTheirStateAndReportTheirClick) {
  struct Case {
    bool hovered, active, pressed;
    Rgba fill, caption;
  };
  for (const Case c : {Case{false, false, true, IDLE_FILL, DIM_TEXT_COLOUR}, Case{true, false, false, HOVER_FILL, TEXT_COLOUR},
                       Case{true, true, true, ACTIVE_FILL, TEXT_COLOUR}, Case{false, true, false, ACTIVE_FILL, TEXT_COLOUR}}) {
    Pass p(c.hovered ? 60.0f : 500.0f, 30, c.pressed);
    const bool clicked = button(p.ctx, 10, 20, 100, 28, "Go to", c.active);
    const test::Shown s = p.shown();
    EXPECT_EQ(clicked, c.hovered && c.pressed);
    EXPECT_EQ(p.ctx.click_consumed, clicked);
    EXPECT_EQ(s.rects[0].colour, c.fill);
    ASSERT_EQ(s.lines(), std::vector<std::string>{"Go to"});
    EXPECT_EQ(s.texts[0].colour, c.caption);
    // Centred: (100 - 5 advances) / 2 from the left, (28 - 14) / 2 - 1 from the top.
    EXPECT_NEAR(s.texts[0].x, 10 + (100 - 5 * glyph_advance(p.list, 14)) / 2, 1e-4);
    EXPECT_NEAR(s.texts[0].y, 20 + 6.0, 1e-4);
  }
}

// A caption or label wider than its place ends in "..." inside it: in a
// button 100 wide, 13 characters of size 14 fit (96 inside the border, less
// the last cell and its shadow, 1.59, over an advance of 6.82); a row's
// label ends 10 before its control.
TEST(Widgets, ATextWiderThanItsPlaceEndsInDotsBeforeTheControl) {
  struct Case {
    std::string_view what;
    void (*draw)(UiContext&);
    std::string_view shown;
    float end;  // where the text must end
  };
  static bool on = true;
  static uint32_t index = 0;
  static double value = 0.5;
  static constexpr std::string_view MAPS[] = {"8K (needs 2 GB VRAM)"};
  const Case cases[] = {
      {"button", [](UiContext& c) { button(c, 0, 0, 100, 30, "Download real-universe data", false); },
       "Download r...", 98},
      // The value "<  8K (needs 2 GB VRAM)  >" starts at 300 - 26 x 6.33 - 10 = 125.37: 15 characters fit.
      {"choice row", [](UiContext& c) { choice_row(c, 0, 0, 300, 32, "Planet maps (real surface textures)", index, MAPS); },
       "Planet maps ...", 115.37f},
      // The switch starts at 200 - 54 = 146: 18 characters fit.
      {"toggle row", [](UiContext& c) { toggle_row(c, 0, 0, 200, 32, "Automatic exposure (eye adaptation)", on); },
       "Automatic expos...", 136},
      // The track starts at 300 - 0.38 x 300 - 90 = 96: 10 characters fit.
      {"slider row",
       [](UiContext& c) { slider_row(c, 0, 0, 300, 32, "Resolved stars around you", value, 0, 1, false, format_slider_2dp); },
       "Resolve...", 86},
  };
  for (const Case& k : cases) {
    Pass p(-10, -10);
    k.draw(p.ctx);
    const test::Shown s = p.shown();
    ASSERT_FALSE(s.texts.empty()) << k.what;
    const test::ShownText& t = s.texts.front();
    EXPECT_EQ(t.text, k.shown) << k.what;
    EXPECT_LE(text_box(p.list, t.x, t.y, t.height, t.text).x + text_box(p.list, t.x, t.y, t.height, t.text).w, k.end)
        << k.what;
  }
}

TEST(Widgets, AChoiceRowStepsBackLeftOfItsValueAndForwardOnIt) {
  const std::vector<std::string_view> choices = {"Low", "Medium", "High"};
  // The value "<  Low  >" ends 10 px before the row's right edge (row 0..400).
  const float vw = 9 * glyph_advance(UiDrawList{}, 13);
  const float vx = 400 - vw - 10;
  struct Case {
    uint32_t index;
    float x;
    uint32_t want;
  };
  for (const Case c : {Case{0, 50, 2}, Case{0, vx + 0.29f * vw, 2}, Case{0, 395, 1}, Case{0, vx + 0.31f * vw, 1},
                       Case{2, 395, 0}, Case{7, 395, 2}}) {
    Pass p(c.x, 15, true);
    uint32_t index = c.index;
    EXPECT_TRUE(choice_row(p.ctx, 0, 0, 400, 30, "Quality", index, choices));
    EXPECT_EQ(index, c.want) << "from " << c.index << " clicked at " << c.x;
    EXPECT_TRUE(p.ctx.click_consumed);
  }
  Pass shown(500, 500);
  uint32_t beyond = 7;
  EXPECT_FALSE(choice_row(shown.ctx, 0, 0, 400, 30, "Quality", beyond, choices));
  EXPECT_EQ(beyond, 7u);
  EXPECT_EQ(shown.shown().lines(), (std::vector<std::string>{"Quality", "<  ?  >"}));
  EXPECT_EQ(shown.shown().texts[1].colour, DIM_TEXT_COLOUR);
}

TEST(Widgets, ASliderMovesTwoPercentOfItsTravelPerNotchAndFollowsADrag) {
  // The row is 0..500 x 0..30; its track starts at 500 - 0.38 x 500 - 90 = 220 and is 190 long.
  double linear = 0.5;
  Pass notch(100, 15, false, 1.0f);
  slider_row(notch.ctx, 0, 0, 500, 30, "Bloom", linear, 0.0, 1.0, false, format_slider_2dp);
  EXPECT_NEAR(linear, 0.52, 1e-12);
  EXPECT_TRUE(notch.ctx.click_consumed);
  ASSERT_EQ(notch.shown().lines(), (std::vector<std::string>{"Bloom", "0.50"})) << "the value as it was on entry";

  double log_value = 1.0;
  Pass log_notch(100, 15, false, 1.0f);
  slider_row(log_notch.ctx, 0, 0, 500, 30, "Gain", log_value, 0.1, 10.0, true, format_slider_2dp);
  EXPECT_NEAR(log_value, std::pow(10.0, 0.04), 1e-12);

  double owned = 0.5;
  Pass wheel_taken(100, 15, false, 1.0f);
  wheel_taken.ctx.wheel_consumed = true;
  slider_row(wheel_taken.ctx, 0, 0, 500, 30, "Bloom", owned, 0.0, 1.0, false, format_slider_2dp);
  EXPECT_EQ(owned, 0.5);

  struct Drag {
    float x;
    double want;
  };
  for (const Drag d : {Drag{213, 0.0}, Drag{220 + 95, 0.5}, Drag{417, 1.0}}) {
    double v = 0.3;
    Pass drag(d.x, 5, false, 0.0f, true);
    slider_row(drag.ctx, 0, 0, 500, 30, "Bloom", v, 0.0, 1.0, false, format_slider_2dp);
    EXPECT_NEAR(v, d.want, 1e-6) << "drag at " << d.x;
    EXPECT_TRUE(drag.ctx.click_consumed);
  }
  double outside = 0.3;
  Pass beyond(211, 5, false, 0.0f, true);  // left of the zone that begins 8 px before the track
  slider_row(beyond.ctx, 0, 0, 500, 30, "Bloom", outside, 0.0, 1.0, false, format_slider_2dp);
  EXPECT_EQ(outside, 0.3);
  EXPECT_FALSE(beyond.ctx.click_consumed);

  // The knob, a 7 px square, sits over the track at the value's position.
  Pass at_rest(0, 100);
  double quarter = 0.25;
  slider_row(at_rest.ctx, 0, 0, 500, 30, "Bloom", quarter, 0.0, 1.0, false, format_slider_2dp);
  const test::Shown s = at_rest.shown();
  ASSERT_EQ(s.rects.size(), 3u);
  EXPECT_NEAR(s.rects[0].r.x, 220, 1e-4);
  EXPECT_NEAR(s.rects[0].r.w, 190, 1e-4);
  EXPECT_NEAR(s.rects[1].r.w, 47.5, 1e-4);
  EXPECT_NEAR(s.rects[2].r.x, 220 + 47.5 - 3.5, 1e-4);
  EXPECT_NEAR(s.rects[2].r.y, 13 + 2 - 3.5, 1e-4);
  EXPECT_EQ(s.rects[2].colour, TEXT_COLOUR);
}

TEST(Widgets, AToggleFlipsOnAClick) {
  bool on = false;
  Pass p(20, 10, true);
  toggle_row(p.ctx, 0, 0, 300, 30, "Labels", on);
  EXPECT_TRUE(on);
  EXPECT_TRUE(p.ctx.click_consumed);
  Pass q(20, 10);
  toggle_row(q.ctx, 0, 0, 300, 30, "Labels", on);
  const test::Shown s = q.shown();
  // Highlight, switch body, knob on the right.
  ASSERT_EQ(s.rects.size(), 3u);
  EXPECT_NEAR(s.rects[2].r.x, 300 - 54 + 24, 1e-4);
  EXPECT_EQ(s.rects[2].colour, ACCENT_COLOUR);
}

TEST(Widgets, ATextFieldShowsTheEndOfItsTextWhileFocused) {
  // Capacity: (w - 18) / advance at size 13 = 10 characters.
  const float w = 10.5f * glyph_advance(UiDrawList{}, 13) + 18;
  struct Case {
    const char* text;
    bool focused;
    const char* shown;
    Rgba colour;
  };
  for (const Case c : {Case{"", true, "|", TEXT_COLOUR}, Case{"", false, "Click to...", DIM_TEXT_COLOUR},  // cut like any text
                       Case{"abcdefghijklmnop", true, "hijklmnop|", TEXT_COLOUR},
                       Case{"abcdefghijklmnop", false, "abcdefg...", DIM_TEXT_COLOUR}}) {
    Pass p(500, 500);
    text_field(p.ctx, {0, 0, w, 30}, c.text, c.focused, false);
    const test::Shown s = p.shown();
    ASSERT_EQ(s.texts.size(), 1u) << c.text;
    EXPECT_EQ(s.texts[0].text, c.shown);
    EXPECT_EQ(s.texts[0].colour, c.colour);
    EXPECT_EQ(s.rects[0].colour, c.focused ? HOVER_FILL : IDLE_FILL);
  }
  Pass click(5, 5, true);
  EXPECT_TRUE(text_field(click.ctx, {0, 0, w, 30}, "x", false, true));
  EXPECT_TRUE(click.ctx.click_consumed && click.ctx.pointer_over_ui);
  EXPECT_EQ(click.shown().rects[5].colour, ACTIVE_FILL) << "the selection mark, under the text";
}

TEST(Widgets, AnOptionSelectorClampsItsIndexAndSteps) {
  const std::vector<std::string> options = {"A", "B", "C"};
  size_t index = 9;
  Pass idle(500, 500);
  EXPECT_FALSE(option_selector(idle.ctx, {0, 0, 200, 30}, index, options));
  EXPECT_EQ(index, 2u);
  EXPECT_TRUE(idle.shown().find("C"));
  Pass back(5, 10, true);
  EXPECT_TRUE(option_selector(back.ctx, {0, 0, 200, 30}, index, options));
  EXPECT_EQ(index, 1u);
  Pass forward(195, 10, true);
  EXPECT_TRUE(option_selector(forward.ctx, {0, 0, 200, 30}, index, options));
  EXPECT_EQ(index, 2u);
  EXPECT_TRUE(option_selector(forward.ctx, {0, 0, 200, 30}, index, options));
  EXPECT_EQ(index, 0u) << "wraps";
  size_t none = 3;
  EXPECT_FALSE(option_selector(forward.ctx, {0, 0, 200, 30}, none, {}));
}

TEST(Widgets, AScrollListMovesThreeRowsANotchWithinItsEnds) {
  size_t first = 0;
  Pass notch(10, 10, false, -1.0f);
  scroll_list(notch.ctx, {0, 0, 100, 80}, first, 10, 4);
  EXPECT_EQ(first, 3u);
  EXPECT_TRUE(notch.ctx.click_consumed);
  for (int i = 0; i < 5; ++i) {
    Pass more(10, 10, false, -1.0f);
    scroll_list(more.ctx, {0, 0, 100, 80}, first, 10, 4);
  }
  EXPECT_EQ(first, 6u) << "ten rows, four shown";
  Pass up(10, 10, false, 5.0f);
  scroll_list(up.ctx, {0, 0, 100, 80}, first, 10, 4);
  EXPECT_EQ(first, 0u);

  // The bar: a track at the right edge and a thumb h x 4 / 10 high, at the bottom when first is 6.
  Pass bar(500, 500);
  first = 6;
  scroll_list(bar.ctx, {0, 0, 100, 80}, first, 10, 4);
  const test::Shown s = bar.shown();
  ASSERT_EQ(s.rects.size(), 2u);
  EXPECT_NEAR(s.rects[0].r.x, 97, 1e-4);
  EXPECT_NEAR(s.rects[1].r.h, 32, 1e-4);
  EXPECT_NEAR(s.rects[1].r.y, 48, 1e-4);

  size_t few = 2;
  Pass short_list(10, 10, false, -1.0f);
  scroll_list(short_list.ctx, {0, 0, 100, 80}, few, 3, 4);
  EXPECT_EQ(few, 0u);
  EXPECT_TRUE(short_list.list.instances.empty()) << "no bar when everything fits";
}

TEST(Widgets, AResultListShowsRowsOrItsMessage) {
  Pass empty(500, 500);
  size_t first = 0;
  result_list(empty.ctx, {0, 0, 300, 20}, {}, first);
  // Wrapped to the width (300 / 6.3 = 47 characters) even in a rectangle
  // lower than a row, where its one line ends in "..." for the rest.
  EXPECT_EQ(empty.shown().lines(), std::vector<std::string>{"No scalar quantities are available. Notes an..."});
  const std::vector<ResultRow> rows = {{"Orbital period", "days", 365.25}, {"Eccentricity", "", 0.0167}};
  Pass two(500, 500);
  result_list(two.ctx, {0, 0, 300, 200}, rows, first);
  EXPECT_EQ(two.shown().lines(), (std::vector<std::string>{"Orbital period", "365.25 days", "Eccentricity", "0.0167"}));
  EXPECT_EQ(two.shown().texts[1].colour, ACCENT_COLOUR);
  EXPECT_EQ(two.shown().rects.size(), 1u) << "a stripe behind the first row only";
}

TEST(Widgets, AWrappedTextBoxScrollsByLines) {
  size_t first = 0;
  // Wrap width (w - 8) / advance at 12 = 4 characters, 18 px a line: two lines fit.
  const float w = 4.5f * glyph_advance(UiDrawList{}, 12) + 8;
  Pass p(5, 5, false, -1.0f);
  wrapped_text_box(p.ctx, {0, 0, w, 40}, "one two six ten", first);
  EXPECT_EQ(first, 2u) << "four lines, two shown";
  EXPECT_EQ(p.shown().lines(), (std::vector<std::string>{"six", "ten"}));
}

}  // namespace
}  // namespace orvessa
