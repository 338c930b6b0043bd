// A still view's whole picture drawn a band of rows per frame, then its
// bloom in two frames, then its tone mapping, with the kept picture standing in.
#include "render/whole_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvessa::render {
namespace {

using Kind = WholeStep::Kind;

std::string text(const WholeStep& s) {
  switch (s.kind) {
    case Kind::None: return "none";
    case Kind::Bridge: return "bridge";
    case Kind::Rows: return "rows " + std::to_string(s.first_row) + "+" + std::to_string(s.rows);
    case Kind::BloomDown: return "bloom down";
    case Kind::BloomUp: return "bloom up";
    case Kind::Output: return "output";
  }
  return "?";
}

TEST(WholeSteps, ABandOfRowsAFrameThenBloomInTwoThenOutput) {
  EXPECT_EQ(whole_step_rows(1600), 164u) << "262,144 pixels: 163.84 rows, rounded up";
  EXPECT_EQ(whole_step_rows(3840), 69u);
  EXPECT_EQ(whole_step_rows(1u << 20), 1u);
  EXPECT_EQ(whole_step_rows(0), WHOLE_STEP_PIXELS) << "no width: no division by it";

  struct Frame {
    SceneDraw draw;
    bool picture_shown;
    std::string step;
  };
  // 350 rows in bands of 100, the still view drawn from its first frame.
  const std::vector<std::pair<std::string, std::vector<Frame>>> cases = {
      {"it stops moving: a stand-in at the moving size first",
       {{SceneDraw::Moving, false, "none"},
        {SceneDraw::Whole, false, "bridge"},
        {SceneDraw::Kept, true, "rows 0+100"},
        {SceneDraw::Kept, true, "rows 100+100"},
        {SceneDraw::Kept, true, "rows 200+100"},
        {SceneDraw::Kept, true, "rows 300+50"},
        {SceneDraw::Kept, true, "bloom down"},
        {SceneDraw::Kept, true, "bloom up"},
        {SceneDraw::Kept, true, "output"},
        {SceneDraw::Kept, true, "none"}}},
      {"a change of a still view: the old picture stands in",
       {{SceneDraw::Whole, true, "rows 0+100"},
        {SceneDraw::Kept, true, "rows 100+100"},
        {SceneDraw::Kept, true, "rows 200+100"},
        {SceneDraw::Kept, true, "rows 300+50"},
        {SceneDraw::Kept, true, "bloom down"},
        {SceneDraw::Kept, true, "bloom up"},
        {SceneDraw::Kept, true, "output"},
        {SceneDraw::Kept, true, "none"}}},
      {"a change while the rows are drawn: this picture is finished, then another drawn",
       {{SceneDraw::Whole, true, "rows 0+100"},
        {SceneDraw::Kept, true, "rows 100+100"},
        {SceneDraw::Whole, true, "rows 200+100"},
        {SceneDraw::Kept, true, "rows 300+50"},
        {SceneDraw::Kept, true, "bloom down"},
        {SceneDraw::Kept, true, "bloom up"},
        {SceneDraw::Whole, true, "output"},
        {SceneDraw::Kept, true, "rows 0+100"},
        {SceneDraw::Kept, true, "rows 100+100"},
        {SceneDraw::Kept, true, "rows 200+100"},
        {SceneDraw::Kept, true, "rows 300+50"},
        {SceneDraw::Kept, true, "bloom down"},
        {SceneDraw::Kept, true, "bloom up"},
        {SceneDraw::Kept, true, "output"},
        {SceneDraw::Kept, true, "none"}}},
      {"the view moves on the way: all of it dropped",
       {{SceneDraw::Whole, true, "rows 0+100"},
        {SceneDraw::Kept, true, "rows 100+100"},
        {SceneDraw::Moving, false, "none"},
        {SceneDraw::Whole, false, "bridge"},
        {SceneDraw::Kept, true, "rows 0+100"}}},
      {"the kept picture lost on the way (a new texture): a stand-in, then from the top",
       {{SceneDraw::Whole, true, "rows 0+100"},
        {SceneDraw::Kept, true, "rows 100+100"},
        {SceneDraw::Whole, false, "bridge"},
        {SceneDraw::Kept, true, "rows 0+100"}}},
  };
  for (const auto& [name, frames] : cases) {
    WholeSteps steps;
    for (size_t i = 0; i < frames.size(); ++i) {
      const WholeStep step = steps.next(frames[i].draw, frames[i].picture_shown, 350, 100);
      EXPECT_EQ(text(step), frames[i].step) << name << ", frame " << i;
    }
  }

  // A screenshot draws the scene whole in its frame while a picture is on its way.
  WholeSteps steps;
  EXPECT_FALSE(steps.busy());
  steps.next(SceneDraw::Whole, true, 150, 100);
  EXPECT_TRUE(steps.busy()) << "rows drawn";
  EXPECT_EQ(text(steps.next(SceneDraw::Kept, true, 150, 100)), "rows 100+50");
  EXPECT_EQ(text(steps.next(SceneDraw::Kept, true, 150, 100)), "bloom down");
  EXPECT_EQ(text(steps.next(SceneDraw::Kept, true, 150, 100)), "bloom up");
  EXPECT_TRUE(steps.busy()) << "the tone mapping to come";
  EXPECT_EQ(text(steps.next(SceneDraw::Kept, true, 150, 100)), "output");
  EXPECT_FALSE(steps.busy()) << "the picture done";
}

// Memory freed by a change goes back once the picture the change starts is
// whole, the frames counted as render_frame counts them: the change's frame
// makes 41 presented, the next draws with it.
TEST(WholeSteps, FreedMemoryWaitsOutThePictureTheChangeStarts) {
  constexpr uint64_t ASKED = 41, MOST = 150;
  struct Case {
    std::string name;
    std::vector<SceneDraw> draws;  // the frames after the change's, in order
    uint64_t freed_after;          // presented frames when the memory goes back (0: not in these frames)
  };
  const std::vector<Case> cases = {
      {"a still view: after its picture's output, beside the kept picture",
       {SceneDraw::Whole, SceneDraw::Kept, SceneDraw::Kept, SceneDraw::Kept, SceneDraw::Kept, SceneDraw::Kept,
        SceneDraw::Kept},
       48},
      {"a moving view draws no picture: after the next frame", {SceneDraw::Moving, SceneDraw::Moving}, 43},
      {"no change to the picture: after the next frame", {SceneDraw::Kept, SceneDraw::Kept}, 43},
  };
  for (const Case& c : cases) {
    WholeSteps steps;
    uint64_t presented = ASKED, freed = 0;
    EXPECT_FALSE(frees_beside_kept_picture(ASKED, presented, steps, MOST)) << c.name << ": the change's own frame";
    for (const SceneDraw draw : c.draws) {
      steps.next(draw, true, 350, 100);  // rows 0, 100, 200, 300, bloom down, bloom up, output
      ++presented;
      if (!freed && frees_beside_kept_picture(ASKED, presented, steps, MOST)) freed = presented;
    }
    EXPECT_EQ(freed, c.freed_after) << c.name;
  }

  // A scene that keeps changing keeps a picture on its way: at most MOST frames.
  WholeSteps changing;
  changing.next(SceneDraw::Whole, true, 350, 100);
  EXPECT_FALSE(frees_beside_kept_picture(ASKED, ASKED + MOST - 1, changing, MOST));
  EXPECT_TRUE(frees_beside_kept_picture(ASKED, ASKED + MOST, changing, MOST));
}

}  // namespace
}  // namespace orvessa::render
