// A moving view drawn smaller and a whole picture's bands narrower while such
// frames are slow, and back again once they are quick.
#include "render/draw_pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvessa::render {
namespace {

// Moving frames of these times, each drawn at the scale the pace then gave;
// the scales the pace gives after each.
std::vector<float> moving_scales(DrawPace& pace, const std::vector<double>& ms, float usual) {
  std::vector<float> scales;
  for (const double t : ms) {
    pace.moving_frame(t, usual);
    scales.push_back(pace.moving_scale(usual));
  }
  return scales;
}

TEST(DrawPace, AMovingViewIsDrawnSmallerWhileItsFramesAreSlow) {
  constexpr float HALF = 0.5f, S1 = 0.35355339f, QUARTER = 0.25f;
  const struct {
    const char* what;
    std::vector<double> ms;
    std::vector<float> scales;
  } cases[] = {
      {"one slow frame is not enough", {400, 90, 400, 20}, {HALF, HALF, HALF, HALF}},
      {"two in a row halve the pixels, down to a quarter of the planned size and no further",
       {400, 400, 300, 300, 230, 230, 230, 230}, {HALF, S1, S1, QUARTER, QUARTER, QUARTER, QUARTER, QUARTER}},
      {"four quick frames in a row take one step back, a frame between them starts the count again",
       {300, 300, 200, 200, 30, 30, 30, 80, 30, 30, 30, 30, 10, 10, 10, 10, 10},
       {HALF, S1, S1, QUARTER, QUARTER, QUARTER, QUARTER, QUARTER, QUARTER, QUARTER, QUARTER, S1, S1, S1, S1, HALF,
        HALF}},
      {"frames between quick and slow keep the size", {300, 300, 120, 60, 149, 51, 100},
       {HALF, S1, S1, S1, S1, S1, S1}},
      {"a step after which the second frame is not a fifth quicker is taken back, and not taken again",
       {300, 300, 200, 250, 300, 300, 300}, {HALF, S1, S1, HALF, HALF, HALF, HALF}},
      {"until four quick frames", {300, 300, 290, 280, 300, 300, 30, 30, 30, 30, 300, 300},
       {HALF, S1, S1, HALF, HALF, HALF, HALF, HALF, HALF, HALF, HALF, S1}},
      {"a useless second step is taken back alone", {400, 400, 300, 300, 290, 290, 290, 290},
       {HALF, S1, S1, QUARTER, QUARTER, S1, S1, S1}},
  };
  for (const auto& c : cases) {
    DrawPace pace;
    const std::vector<float> got = moving_scales(pace, c.ms, HALF);
    ASSERT_EQ(got.size(), c.scales.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.scales[i], 1e-5f) << c.what << ": frame " << i;
  }

  // Already at a quarter: nothing smaller. From the whole size: four steps to a quarter.
  DrawPace quarter;
  EXPECT_EQ(moving_scales(quarter, {400, 400, 400, 400}, QUARTER).back(), QUARTER);
  DrawPace whole;
  EXPECT_NEAR(moving_scales(whole, {1000, 1000, 700, 700, 490, 490, 343, 343, 240, 240}, 1.0f).back(), QUARTER, 1e-5f);
  EXPECT_NEAR(whole.moving_scale(HALF), QUARTER, 1e-5f) << "steps the usual size no longer has";
}

TEST(DrawPace, AMovingViewStartsAStepDownWhileTheCpuIsShared) {
  constexpr float HALF = 0.5f, S1 = 0.35355339f, QUARTER = 0.25f;
  // From the first frame, told every frame, and given back at the end.
  DrawPace pace;
  pace.share_cpu(true);
  EXPECT_NEAR(pace.moving_scale(HALF), S1, 1e-5f);
  for (const double ms : {120.0, 90.0, 120.0}) {
    pace.share_cpu(true);
    pace.moving_frame(ms, HALF);
    EXPECT_NEAR(pace.moving_scale(HALF), S1, 1e-5f) << "after a frame of " << ms << " ms";
  }
  pace.share_cpu(false);
  EXPECT_NEAR(pace.moving_scale(HALF), HALF, 1e-5f);
  pace.share_cpu(false);
  EXPECT_NEAR(pace.moving_scale(HALF), HALF, 1e-5f) << "given back once";

  // A step the slow frames call for meanwhile stays theirs.
  DrawPace slow;
  slow.share_cpu(true);
  EXPECT_NEAR(moving_scales(slow, {200, 200}, HALF).back(), QUARTER, 1e-5f);
  slow.share_cpu(false);
  EXPECT_NEAR(slow.moving_scale(HALF), S1, 1e-5f);

  // Quick frames give the sharing's step back before it ends; its end gives back no other.
  DrawPace quick;
  quick.share_cpu(true);
  EXPECT_NEAR(moving_scales(quick, {30, 30, 30, 30, 200, 200}, HALF).back(), S1, 1e-5f);
  quick.share_cpu(false);
  EXPECT_NEAR(quick.moving_scale(HALF), S1, 1e-5f);
}

TEST(DrawPace, AWholePicturesBandsAreNarrowerWhileTheyAreSlow) {
  constexpr uint32_t USUAL = 256 * 1024;
  DrawPace pace;
  const struct {
    double ms;
    uint32_t pixels;
  } frames[] = {
      {100, USUAL},     {151, USUAL / 2}, {400, USUAL / 4}, {120, USUAL / 4},  {400, USUAL / 8},
      {400, USUAL / 16}, {400, USUAL / 16}, {49, USUAL / 8}, {60, USUAL / 8},  {20, USUAL / 4},
      {20, USUAL / 2},  {20, USUAL},     {20, USUAL},
  };
  for (const auto& f : frames) {
    pace.band_frame(f.ms, USUAL);
    EXPECT_EQ(pace.band_pixels(USUAL), f.pixels) << "after a band of " << f.ms << " ms";
  }
  static_assert(USUAL / 16 == FEWEST_BAND_PIXELS);
}

}  // namespace
}  // namespace orvessa::render
