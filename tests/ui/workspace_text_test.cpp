// The workspace's two text routines: one line fitted to a width, and
// word-wrapped text in a rectangle with its "more" line.
#include "ui/workspace_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ui_readback.h"

namespace orvessa {
namespace {

// One character of size 12 at scale 1 advances 12 x 18 / 34 x 0.92 px.
constexpr float ADVANCE12 = 12.0f * 18.0f / 34.0f * 0.92f;

std::vector<std::string> box(float chars_wide, std::string_view text) {
  UiDrawList list;
  draw_text_box(list, 10, 20, chars_wide * ADVANCE12, 12, TEXT_COLOUR, text);
  return test::read_back(list).lines();
}

TEST(WorkspaceText, ALineIsCutToTheBoxWidth) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(box(10, "Hello"), Lines{"Hello"});
  EXPECT_EQ(box(10.9f, "abcdefghijk"), Lines{"abcdefg..."}) << "11 characters in a box of 10";
  EXPECT_EQ(box(10, "abcdefghij"), Lines{"abcdefghij"}) << "a width of exactly ten advances holds ten";
  EXPECT_EQ(box(4, "abcde"), Lines{"a..."});
  EXPECT_EQ(box(3, "abcd"), Lines{}) << "three characters fit but the text is longer: nothing";
  EXPECT_EQ(box(3, "abc"), Lines{"abc"});
  EXPECT_EQ(box(0, "a"), Lines{});
  EXPECT_EQ(box(-5, "a"), Lines{});
  EXPECT_EQ(box(20, "a\tb\u0085c\x7f" "d\ne"), Lines{"a b c d e"}) << "control characters become spaces";
  EXPECT_EQ(box(5, "\u00b0t\u00b0 \u00b0t\u00b0"), Lines{"\u00b0t..."}) << "characters, not bytes";

  // A source of megabytes: only the start is looked at, and it is cut the same way.
  const std::string huge = "Survey " + std::string(8u << 20, 'x');
  EXPECT_EQ(box(12, huge), Lines{"Survey xx..."});

  UiDrawList list;
  draw_text_box(list, 10, 20, 100, 12, ACCENT_COLOUR, "Hi");
  const test::Shown shown = test::read_back(list);
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0].x, 10.0f);
  EXPECT_EQ(shown.texts[0].y, 20.0f);
  EXPECT_EQ(shown.texts[0].colour, ACCENT_COLOUR);
}

struct PanelRun {
  std::vector<test::ShownText> lines;
  float height = 0;
};

PanelRun panel(float columns, float rows, std::string_view text, float scale = 1.0f) {
  UiDrawList list;
  list.scale = scale;
  const float advance = ADVANCE12 * scale, pitch = 12 * 1.35f * scale;
  PanelRun run;
  run.height = draw_text_panel(list, {5, 7, columns * advance + 0.5f * advance, rows * pitch + 0.5f * pitch}, 12,
                               DIM_TEXT_COLOUR, text);
  run.lines = test::read_back(list).texts;
  return run;
}

std::vector<std::string> texts(const PanelRun& run) {
  std::vector<std::string> out;
  for (const test::ShownText& t : run.lines) out.push_back(t.text);
  return out;
}

TEST(WorkspaceText, APanelWrapsWordsGreedily) {
  using Lines = std::vector<std::string>;
  // "alpha beta" is exactly ten characters; white space of any kind separates words.
  const PanelRun run = panel(10, 4, "  alpha beta\ngamma\u2003delta  ");
  EXPECT_EQ(texts(run), (Lines{"alpha beta", "gamma", "delta"}));
  EXPECT_FLOAT_EQ(run.height, 3 * 12 * 1.35f);
  for (size_t i = 0; i < run.lines.size(); ++i) {
    EXPECT_EQ(run.lines[i].x, 5.0f);
    EXPECT_NEAR(run.lines[i].y, 7 + static_cast<float>(i) * 16.2f, 1e-4);
  }

  EXPECT_EQ(texts(panel(10, 4, "ab 0123456789abc cd")), (Lines{"ab", "0123456...", "cd"}))
      << "a long word stands alone, shortened";
  EXPECT_EQ(panel(10, 4, " \n\t ").height, 0.0f);
  EXPECT_EQ(panel(10, 0, "alpha").height, 0.0f) << "no row fits";
  EXPECT_EQ(texts(panel(10, 4, "alpha", 2.0f)), Lines{"alpha"}) << "the list's scale sets the metrics";
}

TEST(WorkspaceText, APanelTooShortEndsWithTheMoreLine) {
  using Lines = std::vector<std::string>;
  // Two rows of the status line's width: the third line of text is replaced.
  const std::string more(TEXT_PANEL_MORE);
  const PanelRun run = panel(60, 2, "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                                    "fifteen sixteen seventeen eighteen nineteen twenty");
  EXPECT_EQ(texts(run), (Lines{"one two three four five six seven eight nine ten eleven", more}));
  EXPECT_FLOAT_EQ(run.height, 2 * 12 * 1.35f);
  EXPECT_EQ(texts(panel(10, 1, "alpha beta gamma")), Lines{"More re..."}) << "the more line is cut like any other";
  // Of a word of megabytes only what a line shows is kept.
  EXPECT_EQ(texts(panel(10, 1, "alpha beta " + std::string(8u << 20, 'x'))), Lines{"More re..."});
}

}  // namespace
}  // namespace orvessa
