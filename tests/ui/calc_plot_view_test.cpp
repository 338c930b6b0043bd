// The calculator plot against its layout worked out by hand: frame, grid,
// labels, the columns of the curve and their joins, the hover readout, and
// plots that hold no finite point, one x value, one y value or values near
// the ends of the double range.
#include "ui/calc_plot_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ui/ui_readback.h"

namespace orvessa {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr Rgba CURVE = {0.35f, 0.68f, 1.0f, 1.0f};
constexpr Rgba CURSOR = {0.14f, 0.30f, 0.55f, 1.0f};

// One call of the plot with the pointer at (x, y).
struct Pass {
  UiDrawList list;
  UiInput input;
  UiContext ctx{list, input};
  Pass(float x, float y, float scale = 1.0f) {
    input.x = x;
    input.y = y;
    list.scale = scale;
    ctx.scale = scale;
  }
  test::Shown draw(const std::vector<PlotPoint>& points, const UiRect& area) {
    draw_calc_plot(ctx, CalcPlot{"Title", "Time (s)", "Flux (W)", points}, area);
    return test::read_back(list);
  }
};

std::vector<test::ShownRect> of_colour(const test::Shown& s, Rgba colour, float opacity = 1.0f) {
  colour[3] *= opacity;
  std::vector<test::ShownRect> out;
  for (const test::ShownRect& r : s.rects)
    if (r.colour == colour) out.push_back(r);
  return out;
}

// Pixel positions to a thousandth of a pixel.
bool close(float a, float b) { return std::fabs(a - b) <= 1e-3f; }

void expect_rect(const test::ShownRect& got, float x, float y, float w, float h, const char* what) {
  EXPECT_TRUE(close(got.r.x, x) && close(got.r.y, y) && close(got.r.w, w) && close(got.r.h, h))
      << what << ": got (" << got.r.x << ", " << got.r.y << ", " << got.r.w << ", " << got.r.h << "), want (" << x
      << ", " << y << ", " << w << ", " << h << ")";
}

// At scale 1 this area gives the frame (68, 29, 200, 100): inner area
// (69, 30, 198, 98), 200 columns whose x is 69 + c x 198 / 199, bottom 129,
// right 268. The middle column is 100 (0.5 x 199 rounded away from zero).
constexpr UiRect SMALL = {0, 0, 279, 195};
constexpr float MIDDLE_COLUMN_X = 69 + 100 * 198 / 199.0f;

TEST(CalcPlot, LaysOutFrameGridLabelsAndCurveAtScaleTwo) {
  // Area (100, 50, 600, 400) at s = 2: frame (236, 108, 442, 210), bottom 318,
  // right 678; inner (238, 110, 438, 206); 442 columns, c at 238 + c x 438 / 441.
  // x 0..10 and y 1..3: x 5 falls on 220.5, rounded away to column 221 at
  // 457.496599; x 10 on column 441 at 676, with y 2 and 1.5 (v 0.5 and 0.25).
  Pass p(5, 5, 2.0f);
  p.list.opacity = 0.5f;
  const test::Shown s = p.draw({{0, 1}, {5, 3}, {10, 2}, {10, 1.5}}, {100, 50, 600, 400});

  // Texts, centred in their boxes by (box - z s) / 2 - s; the advance at size
  // 10 is 20 x 18 / 34 x 0.92 = 9.741176, so "10" starts at 678 - 19.482353.
  struct Text {
    std::string text;
    float x, y, height;
  };
  const std::vector<Text> want = {
      {"Flux (W)", 100, 57, 22},    {"3", 100, 114, 20},           {"1", 100, 288, 20},
      {"0", 236, 337, 20},          {"10", 658.517647f, 337, 20},  {"Time (s)", 236, 377, 22},
      {"4 samples | Hover for x / y | Linear axes", 100, 421, 20},
  };
  ASSERT_EQ(s.texts.size(), want.size()) << testing::PrintToString(s.lines());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(s.texts[i].text, want[i].text);
    EXPECT_TRUE(close(s.texts[i].x, want[i].x) && close(s.texts[i].y, want[i].y))
        << want[i].text << " at " << s.texts[i].x << ", " << s.texts[i].y;
    EXPECT_FLOAT_EQ(s.texts[i].height, want[i].height) << want[i].text;
    EXPECT_EQ(s.texts[i].colour, (Rgba{0.55f, 0.62f, 0.74f, 0.5f})) << want[i].text;
  }

  ASSERT_EQ(s.rects.size(), 5u + 3u + 3u + 221u + 220u);
  expect_rect(s.rects[0], 236, 108, 442, 210, "frame");
  EXPECT_EQ(s.rects[0].colour, (Rgba{0.06f, 0.075f, 0.11f, 0.475f}));
  const float grid_y[] = {160.5f, 213.0f, 265.5f};
  for (size_t k = 0; k < 3; ++k) {
    expect_rect(s.rects[5 + k], 236, grid_y[k], 442, 1.2f, "grid line");
    EXPECT_EQ(s.rects[5 + k].colour, (Rgba{0.18f, 0.26f, 0.40f, 0.5f}));
  }

  const std::vector<test::ShownRect> curve = of_colour(s, CURVE, 0.5f);
  ASSERT_EQ(curve.size(), 444u);
  EXPECT_EQ(curve[0].index, s.rects[8].index);  // after the frame and the grid
  expect_rect(curve[0], 238, 316, 2, 2, "bar of column 0");
  expect_rect(curve[1], 457.496599f, 110, 2, 2, "bar of column 221");
  // 221 joins from (238, 316) to (457.496599, 110), each 2 wide and high.
  expect_rect(curve[2], 238, 316, 2, 2, "first join");
  expect_rect(curve[2 + 100], 337.319728f, 222.787330f, 2, 2, "join 100 of 221");
  // Column 441 spans v 0.25 to 0.5: top 110 + 0.5 x 206, 0.25 x 206 high.
  expect_rect(curve[223], 676, 213, 2, 51.5f, "bar of column 441");
  // 220 joins towards its middle v 0.375, y 238.75.
  expect_rect(curve[224], 457.496599f, 110, 2, 2, "first join to column 441");
  expect_rect(curve[224 + 100], 556.816327f, 168.522727f, 2, 2, "join 100 of 220");
}

TEST(CalcPlot, NoFinitePointShowsOnlyItsSentence) {
  const std::vector<PlotPoint> none = {}, non_finite = {{NaN, 1}, {2, INF}, {-INF, NaN}};
  for (const std::vector<PlotPoint>& points : {none, non_finite}) {
    Pass p(100, 100);
    const test::Shown s = p.draw(points, SMALL);
    EXPECT_TRUE(s.rects.empty());
    ASSERT_EQ(s.lines(), std::vector<std::string>{"No finite plot samples."});
    EXPECT_FLOAT_EQ(s.texts[0].y, (195 - 13) / 2.0f - 1);
    EXPECT_EQ(s.texts[0].colour, DIM_TEXT_COLOUR);
    EXPECT_FALSE(p.ctx.pointer_over_ui);
  }
}

TEST(CalcPlot, OneXValueIsOneBarInTheMiddleColumnWithTheCursorAtTheMiddle) {
  Pass p(70, 50);  // over the frame, far left of the bar
  const test::Shown s = p.draw({{3, 1}, {3, 5}, {3, 2}}, SMALL);
  const std::vector<test::ShownRect> curve = of_colour(s, CURVE);
  ASSERT_EQ(curve.size(), 1u);
  expect_rect(curve[0], MIDDLE_COLUMN_X, 30, 1, 98, "bar");
  const std::vector<test::ShownRect> cursor = of_colour(s, CURSOR);
  ASSERT_EQ(cursor.size(), 1u);
  expect_rect(cursor[0], 168, 29, 1, 100, "cursor");
  // Every point is equally near; the first wins.
  ASSERT_TRUE(s.find("x = 3   y = 1"));
  EXPECT_EQ(s.find("x = 3   y = 1")->colour, TEXT_COLOUR);
  EXPECT_TRUE(p.ctx.pointer_over_ui);
}

TEST(CalcPlot, OneFinitePointAmongNonFiniteOnesIsOneBarAndOneSample) {
  Pass p(500, 500);
  const test::Shown s = p.draw({{NaN, 1}, {2, INF}, {4, 5}, {-INF, NaN}, {NaN, NaN}}, SMALL);
  const std::vector<test::ShownRect> curve = of_colour(s, CURVE);
  ASSERT_EQ(curve.size(), 1u);
  expect_rect(curve[0], MIDDLE_COLUMN_X, 79, 1, 1, "bar");
  const auto footer = s.find("1 samples | Hover for x / y | Linear axes");
  ASSERT_TRUE(footer) << testing::PrintToString(s.lines());
  EXPECT_FLOAT_EQ(footer->y, 195 - 17 + 3.5f - 1);
  EXPECT_TRUE(of_colour(s, CURSOR).empty());
}

TEST(CalcPlot, EqualYValuesLieOnTheMiddleHeight) {
  Pass p(500, 500);
  const test::Shown s = p.draw({{0, 7}, {1, 7}, {2, 7}}, SMALL);
  const std::vector<test::ShownRect> curve = of_colour(s, CURVE);
  ASSERT_FALSE(curve.empty());
  for (const test::ShownRect& r : curve) EXPECT_FLOAT_EQ(r.r.y, 29 + 100 / 2.0f) << r.index;
  EXPECT_TRUE(s.find("7"));
}

TEST(CalcPlot, TheFrameWidthGivesOneColumnAPixelUpTo512) {
  // 1024 points spread evenly fill every column: one bar each, one join between neighbours.
  std::vector<PlotPoint> points;
  for (int i = 0; i < 1024; ++i) points.push_back({static_cast<double>(i), std::sin(i * 0.1)});
  struct Case {
    float frame_width;
    size_t columns;
  };
  for (const Case c : {Case{100, 100}, Case{2000, 512}, Case{511.5f, 511}, Case{513, 512}}) {
    Pass p(-1, -1);
    const test::Shown s = p.draw(points, {0, 0, c.frame_width + 79, 195});
    const std::vector<test::ShownRect> curve = of_colour(s, CURVE);
    ASSERT_EQ(curve.size(), 2 * c.columns - 1) << c.frame_width;
    // Column c's bar comes after c - 1 joins: entry 2c - 1; the last at the inner right edge.
    const float iw = c.frame_width - 2;
    for (size_t col : {size_t{1}, c.columns / 2, c.columns - 1})
      EXPECT_NEAR(curve[2 * col - 1].r.x, 69 + static_cast<float>(col) * iw / static_cast<float>(c.columns - 1), 1e-3)
          << c.frame_width << " column " << col;
  }
  // 2000 px: 512 columns 1998 / 511 = 3.909980 apart, each join one step wide.
  Pass p(-1, -1);
  const std::vector<test::ShownRect> curve = of_colour(p.draw(points, {0, 0, 2079, 195}), CURVE);
  EXPECT_NEAR(curve[2].r.x, 69, 1e-4);
  EXPECT_NEAR(curve[2].r.w, 3.909980f, 1e-4);
}

TEST(CalcPlot, TheLargestXEndsAtTheFrameRightUnlessHalfTheFrameIsNarrower) {
  // A frame (68, 29, 100, 100): the label box is at most 50 px, ten advances
  // of 4.870588, and ends at 168; its text sits at 129 + 7 + (17 - 10) / 2 - 1.
  struct Case {
    double x;
    const char* label;
    float left;
  };
  const Case cases[] = {
      {12.25, "12.25", 168 - 5 * 4.870588f},
      {1.03125, "1.03125", 168 - 7 * 4.870588f},
      {1234567.125, "1234567...", 118},  // 11 characters: cut to the box
  };
  for (const Case& c : cases) {
    Pass p(-1, -1);
    const test::Shown s = p.draw({{0, 0}, {c.x, 1}}, {0, 0, 179, 195});
    const auto label = s.find(c.label);
    ASSERT_TRUE(label) << testing::PrintToString(s.lines());
    EXPECT_TRUE(close(label->x, c.left) && close(label->y, 138.5f))
        << c.label << " at " << label->x << ", " << label->y;
  }
}

TEST(CalcPlot, HoverReadsTheNearestPointItselfAndTheEarlierOfEquals) {
  // x runs 0..8 over the frame's 200 px from 68: 3 and 5 lie 25 px either side of the middle.
  const std::vector<PlotPoint> points = {{0, 10}, {8, 20}, {3, 30}, {5, 40}, {3, 50}};
  struct Case {
    float mx, my;
    const char* readout;  // empty: the footer shows
    float cursor_x;
  };
  const Case cases[] = {
      {168, 50, "x = 3   y = 30", 143},    // a tie of 3 and 5, and of two 3s: the first
      {188, 50, "x = 5   y = 40", 193},    // nearest, not a value read off the line
      {267.5f, 50, "x = 8   y = 20", 267},  // the cursor kept one pixel inside the right edge
      {68, 29, "x = 0   y = 10", 68},      // left and top edges are in
      {268, 50, "", 0},                    // right edge out
      {168, 129, "", 0},                   // bottom edge out
  };
  for (const Case& c : cases) {
    Pass p(c.mx, c.my);
    const test::Shown s = p.draw(points, SMALL);
    const std::vector<test::ShownRect> cursor = of_colour(s, CURSOR);
    if (*c.readout == '\0') {
      EXPECT_TRUE(cursor.empty()) << c.mx << ", " << c.my;
      EXPECT_TRUE(s.find("5 samples | Hover for x / y | Linear axes")) << c.mx << ", " << c.my;
      continue;
    }
    const auto readout = s.find(c.readout);
    ASSERT_TRUE(readout) << c.mx << ": " << testing::PrintToString(s.lines());
    EXPECT_FLOAT_EQ(readout->y, 195 - 17 + 3 - 1);
    ASSERT_EQ(cursor.size(), 1u);
    expect_rect(cursor[0], c.cursor_x, 29, 1, 100, c.readout);
    EXPECT_GT(cursor[0].index, of_colour(s, CURVE).back().index);  // over the curve
  }
  // Outside the context's clip rectangle the pointer does not count.
  Pass clipped(168, 50);
  clipped.ctx.clip = UiRect{0, 0, 100, 40};
  const test::Shown s = clipped.draw(points, SMALL);
  EXPECT_TRUE(of_colour(s, CURSOR).empty());
  EXPECT_TRUE(s.find("5 samples | Hover for x / y | Linear axes"));
}

TEST(CalcPlot, ValuesAtTheEndsOfTheDoubleRangeStayFinite) {
  // x and y span -1e308..1e308, wider than the largest double: 0 still lies in
  // the middle, the ends on the first and last columns.
  const std::vector<PlotPoint> points = {{-1e308, -1e308}, {1e308, 1e308}, {NaN, 0}, {0, NaN},
                                         {1e308, -1e308},  {0, 0},          {-INF, 1}, {INF, INF}};
  for (const float mx : {500.0f, 168.0f}) {
    Pass p(mx, 50);
    const test::Shown s = p.draw(points, SMALL);
    for (const render::GIn& g : p.list.instances)
      for (const float v : {g.rect[0], g.rect[1], g.rect[2], g.rect[3], g.color[3]}) ASSERT_TRUE(std::isfinite(v));
    const std::vector<test::ShownRect> curve = of_colour(s, CURVE);
    ASSERT_EQ(curve.size(), 3u + 100u + 99u);
    expect_rect(curve[0], 69, 128, 1, 1, "column 0");
    expect_rect(curve[1], MIDDLE_COLUMN_X, 79, 1, 1, "column 100");
    expect_rect(curve[102], 267, 30, 1, 98, "column 199");
    if (mx == 168.0f) {
      EXPECT_TRUE(s.find("x = 0   y = 0")) << testing::PrintToString(s.lines());
    }
  }
}

}  // namespace
}  // namespace orvessa
