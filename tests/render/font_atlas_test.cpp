// The baked HUD font against its cell layout: which cells hold ink, where ink
// may lie in a cell, the capital rows and the baseline, and a few glyphs whose
// shape tells whether each character sits in its own cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/font_atlas.h"

namespace orvessa::render {
namespace {

struct Box {
  int top = 99, bottom = -1, left = 99, right = -1;  // ink extent in cell texels; bottom < 0 when empty
  bool empty() const { return bottom < 0; }
};

// Coverage of texel (x, y) of a cell.
uint8_t texel(uint32_t cell, uint32_t x, uint32_t y) {
  const uint32_t ox = (cell % 16) * 18, oy = (cell / 16) * 34;
  return FONT_ATLAS[(oy + y) * 288 + ox + x];
}

Box ink(uint32_t cell) {
  Box b;
  for (int y = 0; y < 34; ++y)
    for (int x = 0; x < 18; ++x)
      if (texel(cell, x, y) != 0) {
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
      }
  return b;
}

// The sum of a row's coverage.
int row_ink(uint32_t cell, uint32_t y) {
  int sum = 0;
  for (uint32_t x = 0; x < 18; ++x) sum += texel(cell, x, y);
  return sum;
}

std::string name(uint32_t cell) { return "cell " + std::to_string(cell); }

TEST(FontAtlas, HoldsInkInCellsOneToNinetyEightWithinTheInkBox) {
  EXPECT_EQ(sizeof(FONT_ATLAS), 68544u);
  EXPECT_EQ(288u * 238u, 68544u);
  for (uint32_t cell = 0; cell < 112; ++cell) {
    const Box b = ink(cell);
    if (cell == 0 || cell >= 99) {
      EXPECT_TRUE(b.empty()) << name(cell) << " must be blank";
      continue;
    }
    ASSERT_FALSE(b.empty()) << name(cell) << " must hold ink";
    EXPECT_GE(b.top, 5) << name(cell);
    EXPECT_LE(b.bottom, 31) << name(cell);
    EXPECT_GE(b.left, 1) << name(cell);
    EXPECT_LE(b.right, 16) << name(cell);
  }
  // The 34 rows of the last row of cells end 34 x 7 = 238 rows down: nothing
  // is cut off at the bottom of the image.
  EXPECT_EQ(7u * 34u, 238u);
}

TEST(FontAtlas, CapitalsAndDigitsStandOnTheBaselineBelowRowSeven) {
  std::string capitals_and_digits = "0123456789ABCDEFGHIJKLMNOPRSTUVWXYZ";  // Q below
  for (char c : capitals_and_digits) {
    const Box b = ink(static_cast<uint32_t>(c) - 32);
    EXPECT_GE(b.top, 7) << c;
    EXPECT_LE(b.bottom, 25) << c;
  }
  // Flat-topped and flat-bottomed capitals fill the rows exactly: the capital
  // height is 19 rows and the baseline is the bottom of row 25.
  for (char c : std::string("EHIT")) {
    const uint32_t cell = static_cast<uint32_t>(c) - 32;
    EXPECT_GT(row_ink(cell, 7), 255) << c;
    EXPECT_GT(row_ink(cell, 25), 255) << c;
  }
  // Q keeps its tail: it differs from O only below the baseline and at the tail.
  const Box q = ink('Q' - 32);
  EXPECT_GE(q.top, 7);
  EXPECT_GT(q.bottom, 25) << "the tail of Q";
  EXPECT_LE(q.bottom, 31);
}

TEST(FontAtlas, EachCharacterSitsInItsOwnCell) {
  // x: lower case without ascender, on the baseline, from about row 12.
  const Box x = ink('x' - 32);
  EXPECT_GE(x.top, 11);
  EXPECT_LE(x.top, 12);
  EXPECT_EQ(x.bottom, 25);
  // Descenders reach row 30; the underscore lies on rows 30 and 31.
  for (char c : std::string("gjpqy")) {
    const Box b = ink(static_cast<uint32_t>(c) - 32);
    EXPECT_GE(b.bottom, 29) << c;
    EXPECT_LE(b.bottom, 31) << c;
  }
  const Box underscore = ink('_' - 32);
  EXPECT_EQ(underscore.top, 30);
  EXPECT_EQ(underscore.bottom, 31);
  EXPECT_LE(underscore.left, 2);
  EXPECT_GE(underscore.right, 15);
  // The hyphen is a short bar at mid height, the full stop a dot on the baseline.
  const Box hyphen = ink('-' - 32);
  EXPECT_GE(hyphen.top, 15);
  EXPECT_LE(hyphen.bottom, 20);
  const Box stop = ink('.' - 32);
  EXPECT_GE(stop.top, 21);
  EXPECT_EQ(stop.bottom, 25);
  // The bar runs the whole ink height; the degree sign sits high, the middle
  // dot in the middle, the micro sign descends, the solar symbol is round.
  const Box bar = ink('|' - 32);
  EXPECT_LE(bar.top, 6);
  EXPECT_GE(bar.bottom, 30);
  EXPECT_LE(ink(95).bottom, 16) << "degree sign";
  EXPECT_GE(ink(96).top, 13) << "middle dot";
  EXPECT_LE(ink(96).bottom, 21) << "middle dot";
  EXPECT_GT(ink(97).bottom, 25) << "micro sign";
  const Box sun = ink(98);
  EXPECT_GE(sun.right - sun.left, 10) << "circled dot";
  EXPECT_GE(sun.bottom - sun.top, 10) << "circled dot";
  EXPECT_GT(texel(98, (sun.left + sun.right) / 2, (sun.top + sun.bottom) / 2), 0) << "the dot inside the circle";
}

TEST(FontAtlas, CellsAndCharactersMapBothWays) {
  struct Case {
    char32_t c;
    uint32_t cell;
  };
  for (const Case k : {Case{U'!', 1}, Case{U'?', 31}, Case{U'A', 33}, Case{U'~', 94}, Case{U' ', 0},
                       Case{U'\u00b0', 95}, Case{U'\u00b7', 96}, Case{U'\u00b5', 97}, Case{U'\u2299', 98},
                       Case{U'\t', 31}, Case{U'\n', 31}, Case{U'\u00e9', 31}, Case{U'\u007f', 31}}) {
    EXPECT_EQ(font_cell(k.c), k.cell) << static_cast<uint32_t>(k.c);
  }
  for (uint32_t cell = 1; cell <= 98; ++cell) EXPECT_EQ(font_cell(font_cell_char(cell)), cell);
  EXPECT_EQ(font_cell_char(0), 0u);
  EXPECT_EQ(font_cell_char(99), 0u);
}

}  // namespace
}  // namespace orvessa::render
