// Text drawing against its layout rules: instances of a line, measuring,
// cutting and fitting, the text block, greedy word wrap and wrapped text.
#include "ui/text_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/ui_readback.h"

namespace orvessa {
namespace {

// One character's cell at size 14 and scale 1: 14 high, 14 x 18 / 34 wide,
// advancing 0.92 of that.
constexpr double H14 = 14.0, W14 = 14.0 * 18.0 / 34.0, ADVANCE14 = 0.92 * W14;

TEST(TextDraw, TwoLettersAndASpaceAreFourInstances) {
  // At scale 1.5 a cell of size 14 is 21 high and 21 x 18 / 34 wide.
  UiDrawList list;
  list.scale = 1.5f;
  list.opacity = 0.5f;
  const double h = 1.5 * H14, w = 1.5 * W14;
  const Rgba colour = {0.2f, 0.4f, 0.6f, 0.8f};
  draw_text(list, 100, 50, 14, colour, "a b");
  ASSERT_EQ(list.instances.size(), 4u);
  const auto& i = list.instances;
  const float a = 0.8f * 0.5f;
  // Shadow one scale unit right and down, first; then the glyph.
  EXPECT_NEAR(i[0].rect[0], 101.5, 1e-4);
  EXPECT_NEAR(i[0].rect[1], 51.5, 1e-4);
  EXPECT_NEAR(i[0].rect[2], w, 1e-4);
  EXPECT_NEAR(i[0].rect[3], h, 1e-4);
  EXPECT_EQ(i[0].glyph, (render::Vec4f{'a' - 32, 0, 0, 0}));
  EXPECT_EQ(i[0].color, (render::Vec4f{0, 0, 0, 0.7f * a}));
  EXPECT_NEAR(i[1].rect[0], 100.0, 1e-4);
  EXPECT_NEAR(i[1].rect[1], 50.0, 1e-4);
  EXPECT_NEAR(i[1].rect[2], w, 1e-4);
  EXPECT_NEAR(i[1].rect[3], h, 1e-4);
  EXPECT_EQ(i[1].color, (render::Vec4f{0.2f, 0.4f, 0.6f, a}));
  // The b two advances on: 2 x 0.92 x 21 x 18 / 34 = 20.457 px.
  EXPECT_NEAR(i[3].rect[0] - i[1].rect[0], 2 * 1.5 * ADVANCE14, 1e-4);
  EXPECT_NEAR(i[3].rect[0] - i[1].rect[0], 20.457, 1e-3);
  EXPECT_EQ(i[3].glyph[0], 'b' - 32);
  EXPECT_NEAR(i[2].rect[0], i[3].rect[0] + 1.5f, 1e-4);

  EXPECT_NEAR(glyph_advance(list, 14), 1.5 * ADVANCE14, 1e-5);
  EXPECT_NEAR(text_width(list, 14, "a b"), 3 * 1.5 * ADVANCE14, 1e-4);
  EXPECT_NEAR(text_width(list, 14, "\u00b0C"), 2 * 1.5 * ADVANCE14, 1e-4) << "characters, not bytes";
  list.scale = 1.0f;
  EXPECT_NEAR(glyph_advance(list, 14), ADVANCE14, 1e-5);
}

// Greek letters, which the font lacks, are drawn, measured, cut and wrapped
// as their names; the table below is written from the Greek alphabet (small
// letters U+03B1..U+03C9 with the final sigma U+03C2 among them, capitals
// U+0391..U+03A9 without the unassigned U+03A2).
TEST(TextDraw, GreekLettersAreSpelledOut) {
  const std::vector<std::pair<std::string, std::string>> letters = {
      {"\u03b1", "Alpha"},   {"\u03b2", "Beta"},    {"\u03b3", "Gamma"},  {"\u03b4", "Delta"},
      {"\u03b5", "Epsilon"}, {"\u03b6", "Zeta"},    {"\u03b7", "Eta"},    {"\u03b8", "Theta"},
      {"\u03b9", "Iota"},    {"\u03ba", "Kappa"},   {"\u03bb", "Lambda"}, {"\u03bc", "Mu"},
      {"\u03bd", "Nu"},      {"\u03be", "Xi"},      {"\u03bf", "Omicron"}, {"\u03c0", "Pi"},
      {"\u03c1", "Rho"},     {"\u03c2", "Sigma"},   {"\u03c3", "Sigma"},  {"\u03c4", "Tau"},
      {"\u03c5", "Upsilon"}, {"\u03c6", "Phi"},     {"\u03c7", "Chi"},    {"\u03c8", "Psi"},
      {"\u03c9", "Omega"},   {"\u0391", "Alpha"},   {"\u0392", "Beta"},   {"\u0393", "Gamma"},
      {"\u0394", "Delta"},   {"\u0395", "Epsilon"}, {"\u0396", "Zeta"},   {"\u0397", "Eta"},
      {"\u0398", "Theta"},   {"\u0399", "Iota"},    {"\u039a", "Kappa"},  {"\u039b", "Lambda"},
      {"\u039c", "Mu"},      {"\u039d", "Nu"},      {"\u039e", "Xi"},     {"\u039f", "Omicron"},
      {"\u03a0", "Pi"},      {"\u03a1", "Rho"},     {"\u03a3", "Sigma"},  {"\u03a4", "Tau"},
      {"\u03a5", "Upsilon"}, {"\u03a6", "Phi"},     {"\u03a7", "Chi"},    {"\u03a8", "Psi"},
      {"\u03a9", "Omega"}};
  for (const auto& [letter, name] : letters) {
    UiDrawList list;
    draw_text(list, 0, 0, 14, TEXT_COLOUR, letter + " Cen");
    EXPECT_EQ(test::read_back(list).lines(), std::vector<std::string>{name + " Cen"}) << name;
    EXPECT_NEAR(text_width(list, 14, letter + " Cen"), static_cast<double>(name.size() + 4) * ADVANCE14, 1e-3);
  }
  // Neighbours of the two runs are drawn as themselves (accented letters),
  // the unassigned U+03A2 as the question mark.
  UiDrawList list;
  draw_text(list, 0, 0, 14, TEXT_COLOUR, "\u0390\u03a2\u03aa\u03b0\u03ca");
  EXPECT_EQ(test::read_back(list).lines(), std::vector<std::string>{"\u0390?\u03aa\u03b0\u03ca"});

  // Cutting and wrapping count the spelled names.
  EXPECT_EQ(truncate_chars("\u03c9 Cen Cluster", 17), "Omega Cen Cluster");
  EXPECT_EQ(truncate_chars("\u03c9 Cen Cluster", 9), "Omega ...");
  EXPECT_EQ(text_with_caret("\u03b1 Cen", 7), "ha Cen|");
  EXPECT_EQ(wrap_text("\u03b1 Centauri", 6), (std::vector<std::string>{"Alpha", "Centau", "ri"}));
}

TEST(TextDraw, SpacesDrawNothingAndUnknownCharactersShowTheQuestionMark) {
  UiDrawList list;
  draw_text(list, 0, 0, 12, TEXT_COLOUR, "   ");
  draw_text(list, 0, 0, 12, TEXT_COLOUR, "");
  draw_text(list, 0, 0, 12, TEXT_COLOUR, "\u00a0\u2009\u202f\u3000");  // no-break and fixed-width spaces
  EXPECT_TRUE(list.instances.empty());
  // Tab, a Cyrillic letter, line feed, a CJK ideograph; then cells of the font.
  draw_text(list, 0, 0, 12, TEXT_COLOUR, "\t\u0416\n\u661f\u00b0\u2299");
  ASSERT_EQ(list.instances.size(), 12u);
  const float cells[] = {31, 31, 31, 31, 95, 98};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(list.instances[2 * k + 1].glyph[0], cells[k]) << k;
}

// Names as the catalogues write them draw without a question mark: Greek
// letters spelled out, everything else from its own cell of the font.
TEST(TextDraw, CatalogueNamesDrawWithoutQuestionMarks) {
  const std::pair<std::string, std::string> names[] = {
      {"\u03b1\u00b9 Centauri", "Alpha\u00b9 Centauri"},
      {"\u03be\u00b9 Centauri", "Xi\u00b9 Centauri"},
      {"\u03c9 Bo\u00f6tis", "Omega Bo\u00f6tis"},
      {"Bo\u00f6tes \u03b1", "Bo\u00f6tes Alpha"},
      {"\u03c7 Persei", "Chi Persei"},
      {"Ga\u0142\u0105zka \u2013 \u201cNo\u00ebl\u201d\u2026", "Ga\u0142\u0105zka \u2013 \u201cNo\u00ebl\u201d\u2026"},
      {"H\u2082O \u2070\u2079 Dvo\u0159\u00e1k\u2019s", "H\u2082O \u2070\u2079 Dvo\u0159\u00e1k\u2019s"},
  };
  for (const auto& [name, shown] : names) {
    UiDrawList list;
    draw_text(list, 0, 0, 14, TEXT_COLOUR, name);
    EXPECT_EQ(test::read_back(list).lines(), std::vector<std::string>{shown}) << name;
    for (const render::GIn& g : list.instances) EXPECT_NE(g.glyph[0], 31.0f) << name;
  }
}

TEST(TextDraw, TruncateKeepsAtMostNCharacters) {
  struct Case {
    size_t n;
    const char* want;
  };
  for (const Case c : {Case{10, "abcdefghij"}, Case{12, "abcdefghij"}, Case{9, "abcdef..."}, Case{4, "a..."},
                       Case{3, "abc"}, Case{1, "a"}, Case{0, ""}}) {
    EXPECT_EQ(truncate_chars("abcdefghij", c.n), c.want) << c.n;
  }
  EXPECT_EQ(truncate_chars("\u00b0\u00b0\u00b0\u00b0\u00b0", 4), "\u00b0...");
  EXPECT_EQ(truncate_chars("\u00b0\u00b0\u00b0\u00b0\u00b0", 2), "\u00b0\u00b0");
}

TEST(TextDraw, WrapIsGreedyByWordsAndCutsLongWords) {
  struct Case {
    const char* text;
    size_t n;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"abc def ghijk", 7, {"abc def", "ghijk"}},
      {"abc def ghijk", 3, {"abc", "def", "ghi", "jk"}},
      // The space between two words counts: a line that fits exactly with it,
      // and one that would fit only without it.
      {"ab cde fg", 6, {"ab cde", "fg"}},
      {"ab cde fg", 5, {"ab", "cde", "fg"}},
      {"abc defg", 8, {"abc defg"}},
      {"abc defg", 7, {"abc", "defg"}},
      {"one\n\ntwo", 10, {"one", "", "two"}},
      {"one\n   \ntwo", 10, {"one", "two"}},
      {"", 10, {""}},
      {"one\n", 10, {"one", ""}},
      {"  a \t  b\r c  ", 20, {"a b c"}},
      {"ab", 0, {"a", "b"}},
      {"xx abcdefgh", 3, {"xx", "abc", "def", "gh"}},
      {"\u00b0\u00b0\u00b0\u00b0 \u00b5", 3, {"\u00b0\u00b0\u00b0", "\u00b0", "\u00b5"}},
      {"ab \u00b0\u00b0\u00b0\u00b0\u00b0 c", 4, {"ab", "\u00b0\u00b0\u00b0\u00b0", "\u00b0", "c"}},
      {"a\u00a0b\u3000c", 5, {"a b c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_text(c.text, c.n), c.want) << c.text << " at " << c.n;
}

TEST(TextDraw, ALabelIsCutToItsRectangleAndCentredInIt) {
  UiDrawList list;
  const float adv = glyph_advance(list, 12);
  draw_label_clipped(list, 1.0f, {0, 0, 100, 10}, 12, TEXT_COLOUR, "low");
  draw_label_clipped(list, 1.0f, {0, 0, 0.9f * adv, 30}, 12, TEXT_COLOUR, "narrow");
  draw_label_clipped(list, 1.0f, {0, 0, 0, 30}, 12, TEXT_COLOUR, "none");
  EXPECT_TRUE(list.instances.empty());
  draw_label_clipped(list, 1.0f, {20, 40, 5.5f * adv, 30}, 12, TEXT_COLOUR, "abcdefgh");
  const test::Shown shown = test::read_back(list);
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0].text, "ab...");
  EXPECT_NEAR(shown.texts[0].x, 20.0, 1e-4);
  EXPECT_NEAR(shown.texts[0].y, 40 + (30 - 12) / 2.0 - 1.0, 1e-4);
}

TEST(TextDraw, TextBlocksHaveTheirPanelUnderTheLines) {
  UiDrawList list;
  list.scale = 2.0f;
  const std::vector<TextLine> lines = {{"abcd", TEXT_COLOUR}, {"ab", ACCENT_COLOUR}};
  draw_text_block(list, 500, 10, lines, true);
  const test::Shown shown = test::read_back(list);
  ASSERT_EQ(shown.rects.size(), 1u);
  // Width: 4 characters at size 15 and scale 2, plus a margin of 8 x 2 on each side.
  const double tw = 4 * 0.92 * 15 * 2 * 18.0 / 34.0;
  const UiRect& r = shown.rects[0].r;
  EXPECT_NEAR(r.x + r.w, 500.0, 1e-3);
  EXPECT_NEAR(r.w, tw + 32, 1e-3);
  EXPECT_NEAR(r.h, 2 * 1.25 * 15 * 2 + 32, 1e-3);
  EXPECT_EQ(shown.rects[0].colour, (Rgba{0.02f, 0.03f, 0.06f, 0.55f}));
  ASSERT_EQ(shown.lines(), (std::vector<std::string>{"abcd", "ab"}));
  EXPECT_NEAR(shown.texts[0].x, 500 - tw - 16, 1e-3);
  EXPECT_NEAR(shown.texts[0].y, 26.0, 1e-4);
  EXPECT_NEAR(shown.texts[1].y, 26.0 + 37.5, 1e-4);
  EXPECT_EQ(shown.texts[1].colour, ACCENT_COLOUR);

  UiDrawList empty;
  draw_text_block(empty, 30, 40, {}, false);
  ASSERT_EQ(empty.instances.size(), 1u);
  EXPECT_EQ(empty.instances[0].rect, (render::Vec4f{30, 40, 16, 16}));
}

TEST(TextDraw, WrappedTextShowsTheLinesThatFitFromTheFirstAsked) {
  UiDrawList list;
  const float adv = glyph_advance(list, 12);
  // Seven characters a line, pitch (12 + 6) = 18: two lines fit in 40 px.
  const UiRect r{0, 100, 7.5f * adv, 40};
  draw_wrapped_text(list, 1.0f, r, 12, TEXT_COLOUR, "one two three four five", 1);
  const test::Shown shown = test::read_back(list);
  // "five" does not show: the last line says so in its last three characters.
  ASSERT_EQ(shown.lines(), (std::vector<std::string>{"three", "four..."}));
  EXPECT_NEAR(shown.texts[0].y, 100 + (18 - 12) / 2.0 - 1, 1e-4) << "2 px below the band's top";
  EXPECT_NEAR(shown.texts[1].y, 118 + 2, 1e-4);
  UiDrawList beyond;
  draw_wrapped_text(beyond, 1.0f, r, 12, TEXT_COLOUR, "one two three four five", 4);
  EXPECT_TRUE(beyond.instances.empty());
}

}  // namespace
}  // namespace orvessa
