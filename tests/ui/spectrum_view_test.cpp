// The Spectrum tab in the content area of a full-size window at scale 1
// (left 300, top 182, 1000 x 574), whose plot is the rectangle (372, 284,
// 908 x 380). Expected positions and ranges are worked out by hand from the
// layout and zoom rules; the zoom figures come from a separate Python run.
#include "ui/spectrum_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "science/workspace_fixture.h"
#include "ui/ui_readback.h"
#include "ui/workspace_text.h"

namespace orvessa {
namespace {

constexpr float PX = 372, PY = 284, GW = 908, GH = 380;
constexpr float ADVANCE10 = 10.0f * 18.0f / 34.0f * 0.92f;
constexpr Rgba GUIDE = {0.47f, 0.35f, 0.12f, 0.6f};
constexpr Rgba PLOT_FILL = {0.018f, 0.025f, 0.043f, 1.0f};

Spectrum observed(std::vector<SpectrumSample> samples) {
  Spectrum s;
  s.target = "Earth";
  s.source = "Lab";
  s.samples = std::move(samples);
  s.quantity = SpectrumQuantity::Transmission;
  return s;
}

struct Tab {
  SpectroscopyWorkspace ws = test::earth_workspace();
  UiDrawList list;
  UiInput input;

  void show(std::vector<SpectrumSample> samples) {
    ws.imported = observed(std::move(samples));
    ws.show_imported = true;
  }
  test::Shown run(float x = -100, float y = -100, float wheel = 0, bool pressed = false) {
    list.instances.clear();
    input = UiInput{x, y, wheel, pressed, pressed};
    UiContext ctx{list, input, std::nullopt, 1.0f};
    draw_spectrum_tab(ws, ctx, {300, 182, 1000, 574}, 1.0f);
    return test::read_back(list);
  }
  std::array<double, 2> view() const { return ws.view.value_or(std::array<double, 2>{-1, -1}); }
};

std::vector<test::ShownRect> rects_of(const test::Shown& shown, const Rgba& colour) {
  std::vector<test::ShownRect> out;
  for (const test::ShownRect& r : shown.rects)
    if (r.colour == colour) out.push_back(r);
  return out;
}

// Texts of one size and colour, in drawing order.
std::vector<test::ShownText> texts_of(const test::Shown& shown, float size, const Rgba& colour) {
  std::vector<test::ShownText> out;
  for (const test::ShownText& t : shown.texts)
    if (test::near(t.height, size) && t.colour == colour) out.push_back(t);
  return out;
}

TEST(SpectrumView, TheWheelZoomsAroundThePointerAndBack) {
  Tab tab;  // Earth's synthetic spectrum, 0.5 to 16.0 um
  const float middle = PX + GW / 2, y = PY + 100;
  tab.run(middle, y, 1.0f);
  // 15.5 x exp(-0.18) = 12.946688276874717 wide, centred on 8.25.
  EXPECT_NEAR(tab.view()[0], 1.7766558615626415, 1e-12);
  EXPECT_NEAR(tab.view()[1], 14.723344138437358, 1e-12);
  tab.run(middle, y, -1.0f);
  EXPECT_NEAR(tab.view()[0], 0.5, 1e-12);
  EXPECT_NEAR(tab.view()[1], 16.0, 1e-12);

  for (int i = 0; i < 3; ++i) tab.run(middle + 100, y, 1.0f);
  tab.run(middle, y, -10.0f);
  EXPECT_EQ(tab.view(), (std::array<double, 2>{0.5, 16.0})) << "zooming out ends exactly on the full range";

  tab.ws.view.reset();
  tab.run(PX, y, 1.0f);
  tab.run(PX, y, 1.0f);
  EXPECT_EQ(tab.view()[0], 0.5) << "at the left edge the range keeps its left end";
  EXPECT_NEAR(tab.view()[1] - tab.view()[0], 15.5 * std::exp(-0.36), 1e-12);

  tab.ws.view.reset();
  tab.run(middle, y, 100.0f);
  EXPECT_NEAR(tab.view()[1] - tab.view()[0], 15.5e-4, 1e-15) << "never narrower than 1e-4 of the range";

  // The pointer must be over the plot (its right edge is out), and the wheel must move.
  tab.ws.view.reset();
  tab.run(PX - 1, y, 1.0f);
  tab.run(PX + GW, y, 1.0f);
  tab.run(middle, PY + GH, 1.0f);
  tab.run(middle, y, 0.0f);
  EXPECT_FALSE(tab.ws.view);
}

TEST(SpectrumView, ZoomedRangesStayInsideTheSpectrum) {
  struct Case {
    const char* name;
    std::array<double, 2> shown;
    double d, t;
    std::array<double, 2> expected;
  };
  for (const Case& c : {
           Case{"in at the right end", {0.5, 16.0}, 1, 1, {3.053311723125283, 16.0}},
           Case{"out at the right of a range at the left end", {0.5, 2.0}, -1, 1, {0.5, 2.2958260446827152}},
           Case{"out past the full range", {3.0, 9.0}, -20, 0.3, {0.5, 16.0}},
       }) {
    const std::array<double, 2> v = zoomed_view(c.shown, 0.5, 16.0, c.d, c.t);
    EXPECT_NEAR(v[0], c.expected[0], 1e-12) << c.name;
    EXPECT_NEAR(v[1], c.expected[1], 1e-12) << c.name;
  }
}

TEST(SpectrumView, TheFullSyntheticRangeHasOneDecimalXLabels) {
  Tab tab;
  const test::Shown shown = tab.run();
  std::vector<std::string> labels;
  for (const test::ShownText& t : texts_of(shown, 10, DIM_TEXT_COLOUR)) {
    if (t.y != PY + GH + 8) continue;
    labels.push_back(t.text);
    // Centred on its grid line.
    const float centre = t.x + static_cast<float>(t.text.size()) * ADVANCE10 / 2;
    EXPECT_NEAR(centre, PX + 0.25f * GW * static_cast<float>(labels.size() - 1), 1e-3) << t.text;
  }
  // 8.25 rounds to even; 12.125 is nearer 12.1.
  EXPECT_EQ(labels, (std::vector<std::string>{"0.5", "4.4", "8.2", "12.1", "16.0"}));
  const auto title = shown.find("Wavelength (micrometres / um)");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->y, PY + GH + 27);
  EXPECT_EQ(rects_of(shown, {0.1f, 0.14f, 0.2f, 1.0f}).size(), 10u) << "five horizontal and five vertical lines";
}

// Below the plot, top to bottom: the x labels (size 10), the axis title
// (size 11) and the help text, whose first line starts 51 units above the
// content area's bottom (756 - 51 = 705). Each text covers its cells and one
// unit of shadow; none may reach into the next. At a plot height of 400 the
// title covered 711 .. 723, across the help text's first line.
TEST(SpectrumView, TheAxisTitleKeepsClearOfTheXLabelsAndTheHelpText) {
  Tab tab;
  const test::Shown shown = tab.run();
  const auto title = shown.find("Wavelength (micrometres / um)");
  const auto help = shown.starting("Wheel over plot to zoom");
  ASSERT_TRUE(title && help);
  EXPECT_NEAR(help->y, 705.0f, 1e-3);
  EXPECT_LE(title->y + 11.0f + 1.0f, help->y) << "title bottom against the help text's top";
  EXPECT_GE(title->y, PY + GH + 8 + 10.0f + 1.0f) << "title top against the x labels' bottom";
}

TEST(SpectrumView, YLabelsOfFlatSpectra) {
  struct Case {
    double value;
    std::vector<std::string> labels;  // top to bottom
  };
  for (const Case& c : {
           // 2 % of the value above and below.
           Case{2.0, {"2.0400", "2.0200", "2.0000", "1.9800", "1.9600"}},
           // 2e-32 each way; exactly 0 keeps the fixed form.
           Case{0.0, {"2.00000e-32", "1.00000e-32", "0.0000000000", "-1.00000e-32", "-2.00000e-32"}},
       }) {
    Tab tab;
    tab.show({{std::nullopt, 1.0, c.value}, {std::nullopt, 2.0, c.value}, {std::nullopt, 3.0, c.value}});
    const test::Shown shown = tab.run();
    std::vector<std::string> labels;
    for (const test::ShownText& t : texts_of(shown, 10, DIM_TEXT_COLOUR)) {
      if (t.y == PY + GH + 8) continue;  // the x labels
      const float f = static_cast<float>(labels.size()) * 0.25f;
      EXPECT_NEAR(t.y, PY + f * GH - 5, 1e-3) << t.text;
      EXPECT_NEAR(t.x + static_cast<float>(t.text.size()) * ADVANCE10, PX - 8, 1e-3) << "right-aligned: " << t.text;
      labels.push_back(t.text);
    }
    EXPECT_EQ(labels, c.labels);
  }
}

// Zoomed to (2.5, 3.5), only the sample at 3.0 lies inside, but the value
// axis also counts its neighbours at 2.0 (9) and 4.0 (-4), so the curve runs on
// to the frame's edges: values -4 to 9, padded by 0.91 (7 % of 13), one
// decimal (14.82 wide). Without either neighbour the range would end at 1.
TEST(SpectrumView, AZoomedValueAxisCountsOneSampleBeyondEachEnd) {
  Tab tab;
  tab.show({{std::nullopt, 1.0, 100.0},
            {std::nullopt, 2.0, 9.0},
            {std::nullopt, 3.0, 1.0},
            {std::nullopt, 4.0, -4.0},
            {std::nullopt, 5.0, -100.0}});
  tab.ws.view = std::array<double, 2>{2.5, 3.5};
  const test::Shown shown = tab.run();
  std::vector<std::string> labels;
  for (const test::ShownText& t : texts_of(shown, 10, DIM_TEXT_COLOUR))
    if (t.y != PY + GH + 8) labels.push_back(t.text);
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_EQ(labels.front(), "9.9");
  EXPECT_EQ(labels.back(), "-4.9");
}

TEST(SpectrumView, AxisLabelsAndDecimals) {
  struct Label {
    double v;
    int decimals;
    const char* text;
  };
  for (const Label& c : {
           Label{0.0005, 3, "5.00000e-4"}, Label{0.0, 3, "0.000"}, Label{0.001, 3, "0.001"},
           Label{-0.00012345, 2, "-1.23450e-4"}, Label{1234567.0, 0, "1.23457e6"}, Label{999999.5, 1, "999999.5"},
           Label{-2.5, 0, "-2"},
       })
    EXPECT_EQ(axis_label(c.v, c.decimals), c.text) << c.v;
  struct Decimals {
    double span;
    int decimals;
  };
  for (const Decimals& c : {
           Decimals{15.5, 1}, Decimals{0.08, 4}, Decimals{99.9, 1}, Decimals{100.0, 0}, Decimals{1e6, 0},
           Decimals{1e-20, 10}, Decimals{0.0, 4}, Decimals{-1.0, 4},
       })
    EXPECT_EQ(axis_decimals(c.span), c.decimals) << c.span;
}

TEST(SpectrumView, TheHoverReadoutNamesTheNearestSample) {
  const std::vector<SpectrumSample> samples = {
      {std::nullopt, 1.0, 0.5}, {0.01, 2.0, 0.123}, {std::nullopt, 3.0, 0.75}};
  struct Nearest {
    double wavelength;
    size_t index;
  };
  for (const Nearest& c : {
           Nearest{0.2, 0}, Nearest{1.0, 0}, Nearest{1.5, 0}, Nearest{1.6, 1}, Nearest{2.5, 1}, Nearest{2.51, 2},
           Nearest{9.0, 2},
       })
    EXPECT_EQ(nearest_sample(samples, c.wavelength), c.index) << c.wavelength;

  EXPECT_EQ(sample_readout(samples[0]), "1.00000000 um  5.00000000e-1  (no uncertainty)");
  EXPECT_EQ(sample_readout(samples[1]), "2.00000000 um  1.23000000e-1 +/- 1.000000e-2");

  Tab tab;
  tab.show(samples);
  // Exactly between the first two samples (1.5 um): the lower one.
  test::Shown shown = tab.run(PX + GW / 4, PY + 50);
  EXPECT_TRUE(shown.find(sample_readout(samples[0])));
  shown = tab.run(PX + GW / 2, PY + 50);
  const auto readout = shown.find(sample_readout(samples[1]));
  ASSERT_TRUE(readout);
  // Value range 0.113 .. 0.75 padded by 7 % of 0.637.
  const double y0 = 0.113 - 0.637 * 0.07, y1 = 0.75 + 0.637 * 0.07;
  const auto y_of = [&](double v) { return static_cast<float>(PY + GH - GH * (v - y0) / (y1 - y0)); };
  const float xs = PX + GW / 2;
  const std::vector<test::ShownRect> marks = rects_of(shown, TEXT_COLOUR);
  ASSERT_EQ(marks.size(), 4u) << "marker, error bar and two caps";
  EXPECT_NEAR(marks[0].r.x, xs - 3, 1e-3);
  EXPECT_NEAR(marks[0].r.y, y_of(0.123) - 3, 1e-3);
  EXPECT_NEAR(marks[1].r.y, y_of(0.133), 1e-3);
  EXPECT_NEAR(marks[1].r.h, y_of(0.113) - y_of(0.133), 1e-3);
  EXPECT_NEAR(marks[2].r.y, y_of(0.113), 1e-3);
  EXPECT_NEAR(marks[3].r.y, y_of(0.133), 1e-3);
  EXPECT_EQ(rects_of(shown, {0.65f, 0.76f, 0.88f, 0.6f}).size(), 1u) << "the cursor line";
  // The box sits right of the point, above the plot's bottom edge.
  EXPECT_NEAR(readout->x, xs + 10, 1e-3);
  EXPECT_NEAR(readout->y, PY + GH - 20, 1e-3);

  tab.ws.show_imported = false;  // the synthetic spectrum has no uncertainties
  shown = tab.run(PX + GW / 2, PY + 50);
  bool seen = false;
  for (const test::ShownText& t : shown.texts) seen |= t.text.ends_with("  (no uncertainty)");
  EXPECT_TRUE(seen);
}

TEST(SpectrumView, GuideLabelsAreDecidedInTableOrder) {
  Tab tab;
  test::Shown shown = tab.run();
  EXPECT_EQ(rects_of(shown, GUIDE).size(), 20u) << "every band lies inside 0.5 to 16 um";
  std::vector<std::string> labels;
  std::vector<float> xs;
  for (const test::ShownText& t : texts_of(shown, 10, AMBER_COLOUR)) {
    labels.push_back(t.text);
    xs.push_back(t.x);
  }
  // CH4 at 1.65 um comes after H2O at 2.7 um in the table, which took the
  // label space to its right; CO2 at 2.7 um shares H2O's line.
  EXPECT_EQ(labels, (std::vector<std::string>{"O2", "H2O", "H2O", "CO2", "H2O", "CH4", "O3", "NH3", "CO2"}));
  ASSERT_EQ(xs.size(), 9u);
  EXPECT_NEAR(xs[0], 390.23097f, 1e-3) << "3 units right of 0.76 um";
  EXPECT_NEAR(xs[2], 503.87742f, 1e-3) << "2.7 um";
  for (float x : xs) EXPECT_GT(std::fabs(x - 442.36774f), 1.0f) << "no label at 1.65 um";

  ASSERT_TRUE(shown.find("Band guides: on"));
  tab.run(1162 + 5, 182 + 5, 0, true);
  EXPECT_FALSE(tab.ws.band_guides);
  shown = tab.run();
  EXPECT_TRUE(shown.find("Band guides: off"));
  EXPECT_TRUE(rects_of(shown, GUIDE).empty());
  EXPECT_TRUE(texts_of(shown, 10, AMBER_COLOUR).empty());
}

TEST(SpectrumView, TheCurveIsAMinMaxBarPerColumnJoinedByDots) {
  Tab tab;
  // 454 columns two pixels wide; 1.0 and 1.001 um share the first, 3.0 um is in the last.
  tab.show({{std::nullopt, 1.0, 0.0}, {std::nullopt, 1.001, 0.5}, {std::nullopt, 3.0, 1.0}});
  const std::vector<test::ShownRect> curve = rects_of(tab.run(), ACCENT_COLOUR);
  // Values 0 to 1 padded by 0.07: y = 664 - 380 (v + 0.07) / 1.14.
  ASSERT_EQ(curve.size(), 2u + 454u) << "two bars and ceil(906 / 2) + 1 dots";
  EXPECT_NEAR(curve[0].r.x, 373.0f, 1e-3);
  EXPECT_NEAR(curve[0].r.y, 474.0f, 1e-3);
  EXPECT_NEAR(curve[0].r.h, 640.666667f - 474.0f, 1e-3) << "from the column's largest value to its smallest";
  EXPECT_NEAR(curve[0].r.w, 1.5f, 1e-6);
  EXPECT_NEAR(curve[1].r.x, 1279.0f, 1e-3);
  EXPECT_NEAR(curve[1].r.y, 307.333333f, 1e-3);
  EXPECT_NEAR(curve[1].r.h, 1.5f, 1e-6) << "a single value still shows";
  // Dots from the first bar's middle to the second's.
  EXPECT_NEAR(curve[2].r.x, 373.0f - 0.75f, 1e-3);
  EXPECT_NEAR(curve[2].r.y, (474.0f + 640.666667f) / 2 - 0.75f, 1e-3);
  EXPECT_NEAR(curve.back().r.x, 1279.0f - 0.75f, 1e-3);
  EXPECT_NEAR(curve.back().r.y, 307.333333f - 0.75f, 1e-3);
}

TEST(SpectrumView, SpectraThatCannotBePlotted) {
  Tab tab;
  tab.ws.synthetic.reset();  // a body without a synthetic spectrum, nothing imported
  test::Shown shown = tab.run();
  EXPECT_TRUE(shown.starting("No atmospheric spectrum is available for this body."));
  EXPECT_TRUE(shown.find("Band guides: on"));
  EXPECT_FALSE(shown.find("Synthetic illustration"));
  EXPECT_TRUE(rects_of(shown, PLOT_FILL).empty());

  // One sample, or a last wavelength not above the first: labels, buttons,
  // background and help, no axes and no curve.
  for (const std::vector<SpectrumSample>& samples :
       {std::vector<SpectrumSample>{{std::nullopt, 2.0, 1.0}},
        std::vector<SpectrumSample>{{std::nullopt, 2.0, 1.0}, {std::nullopt, 2.0, 3.0}}}) {
    tab.show(samples);
    shown = tab.run(PX + 10, PY + 10, 1.0f);
    EXPECT_TRUE(shown.find("USER-SUPPLIED OBSERVATIONS - source and instrument calibration are not independently "
                           "verified."));
    EXPECT_TRUE(shown.find("Reset view"));
    EXPECT_EQ(rects_of(shown, PLOT_FILL).size(), 1u);
    EXPECT_TRUE(shown.starting("Wheel over plot to zoom;"));
    EXPECT_FALSE(shown.find("Wavelength (micrometres / um)"));
    EXPECT_TRUE(rects_of(shown, ACCENT_COLOUR).empty());
    EXPECT_FALSE(tab.ws.view);
  }
}

TEST(SpectrumView, TheButtonsChooseTheSpectrumAndResetTheZoom) {
  Tab tab;
  test::Shown shown = tab.run();
  EXPECT_EQ(shown.find("SYNTHETIC ILLUSTRATION - approximate molecular bands, not a measured spectrum or "
                       "retrieval.")->colour,
            AMBER_COLOUR);
  const auto info = shown.starting("Transmission (fraction)  |  1000 samples  |  Schematic Gaussian molecular");
  ASSERT_TRUE(info);
  EXPECT_EQ(utf8_char_count(info->text), 152u) << "cut to 890 px";
  EXPECT_TRUE(info->text.ends_with("..."));
  EXPECT_FALSE(shown.find("Imported CSV")) << "nothing imported yet";

  tab.ws.imported = observed({{std::nullopt, 1.0, 0.5}, {std::nullopt, 2.0, 0.6}, {std::nullopt, 3.0, 0.7}});
  tab.ws.imported->source = "Keck " + std::string(8u << 20, 'x');  // a source of 8 MiB
  tab.ws.view = std::array<double, 2>{1.0, 2.0};
  tab.run(494 + 5, 182 + 5, 0, true);  // "Imported CSV"
  EXPECT_TRUE(tab.ws.show_imported);
  EXPECT_FALSE(tab.ws.view);
  shown = tab.run();
  EXPECT_EQ(shown.starting("USER-SUPPLIED")->colour, ACCENT_COLOUR);
  EXPECT_EQ(utf8_char_count(shown.starting("Transmission (fraction)  |  3 samples  |  Keck xxx")->text), 152u);

  tab.ws.view = std::array<double, 2>{1.0, 2.0};
  tab.run(1206 + 5, 238 + 5, 0, true);  // "Reset view"
  EXPECT_FALSE(tab.ws.view);
  tab.ws.view = std::array<double, 2>{1.0, 2.0};
  tab.run(300 + 5, 182 + 5, 0, true);  // "Synthetic illustration"
  EXPECT_FALSE(tab.ws.show_imported);
  EXPECT_FALSE(tab.ws.view);
}

}  // namespace
}  // namespace orvessa
