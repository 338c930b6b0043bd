// The baked HUD font against its cell layout: which cells hold ink, where ink
// may lie in a cell, the capital rows and the baseline, and a few glyphs whose
// shape tells whether each character sits in its own cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
  return FONT_ATLAS[size_t{oy + y} * 288 + ox + x];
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

// Every cell that shows a character holds ink, inside the ink box; the space
// and the cells after the last character are blank. The image is 16 cells
// wide and as many rows of 34 texels high as the cells need.
TEST(FontAtlas, HoldsInkInEveryCharactersCellWithinTheInkBox) {
  EXPECT_EQ(FONT_ATLAS_WIDTH, 288u);
  EXPECT_EQ(FONT_ATLAS_HEIGHT % 34, 0u);
  EXPECT_EQ(sizeof(FONT_ATLAS), size_t{288} * FONT_ATLAS_HEIGHT);
  const uint32_t cells = FONT_ATLAS_HEIGHT / 34 * 16;
  EXPECT_EQ(FONT_CELL_COUNT, cells);
  uint32_t inked = 0;
  for (uint32_t cell = 0; cell < cells; ++cell) {
    const Box b = ink(cell);
    if (font_cell_char(cell) == 0) {
      EXPECT_TRUE(b.empty()) << name(cell) << " must be blank";
      continue;
    }
    ++inked;
    ASSERT_FALSE(b.empty()) << name(cell) << " must hold ink";
    EXPECT_GE(b.top, 5) << name(cell);
    EXPECT_LE(b.bottom, 31) << name(cell);
    EXPECT_GE(b.left, 1) << name(cell);
    EXPECT_LE(b.right, 16) << name(cell);
  }
  EXPECT_GT(inked + 16, cells) << "no row of blank cells at the end";
}

// The characters of real star, deep-sky and planet names, written out here
// from the Unicode blocks: the rest of Latin-1 after the space, Latin
// Extended-A, the superscript and subscript digits, the Greek letters that
// are not spelled out (with tonos or dialytika, and the symbol forms) and
// typographic punctuation. Each has a cell of its own that holds ink.
TEST(FontAtlas, EveryCharacterOfCatalogueNamesHasItsOwnInkedCell) {
  std::vector<char32_t> chars;
  auto add = [&chars](char32_t first, char32_t last) {
    for (char32_t c = first; c <= last; ++c) chars.push_back(c);
  };
  add(0xa1, 0xff);    // Latin-1: inverted exclamation mark .. y with diaeresis
  add(0x100, 0x17f);  // Latin Extended-A: A with macron .. long s
  // Superscript digits (one, two and three are Latin-1's), subscript digits.
  for (char32_t c : {0x2070, 0x2074, 0x2075, 0x2076, 0x2077, 0x2078, 0x2079}) chars.push_back(c);
  add(0x2080, 0x2089);
  for (char32_t c : {0x386, 0x388, 0x389, 0x38a, 0x38c, 0x38e, 0x38f, 0x390, 0x3ac, 0x3ad, 0x3ae, 0x3af, 0x3b0, 0x3ca,
                     0x3cb, 0x3cc, 0x3cd, 0x3ce, 0x3d1, 0x3d5, 0x3d6, 0x3f1})
    chars.push_back(c);
  // Apostrophe letter, quotes, dashes, ellipsis, primes, minus sign.
  for (char32_t c : {0x2bc, 0x2018, 0x2019, 0x201c, 0x201d, 0x2013, 0x2014, 0x2026, 0x2032, 0x2033, 0x2212})
    chars.push_back(c);

  std::vector<char32_t> owner(FONT_CELL_COUNT, 0);
  for (const char32_t c : chars) {
    const uint32_t cell = font_cell(c);
    const std::string what = "U+" + std::to_string(static_cast<uint32_t>(c));
    ASSERT_LT(cell, FONT_CELL_COUNT) << what;
    EXPECT_NE(cell, 31u) << what << " draws as the question mark";
    EXPECT_EQ(font_cell_char(cell), c) << what;
    EXPECT_EQ(owner[cell], 0u) << what << " shares " << name(cell);
    owner[cell] = c;
    EXPECT_FALSE(ink(cell).empty()) << what << " has an empty cell";
  }
  // The characters that already had cells keep them.
  EXPECT_EQ(font_cell(U'\u00b0'), 95u);
  EXPECT_EQ(font_cell(U'\u00b7'), 96u);
  EXPECT_EQ(font_cell(U'\u00b5'), 97u);
}

// The new cells hold the right shapes: an accented small letter is its base
// letter below the x-height plus an accent above or below it; an accented
// capital keeps its accent in rows of its own above the letter; superscript
// digits sit high and subscript digits low.
TEST(FontAtlas, AccentsAndRaisedDigitsSitWhereTheyBelong) {
  struct Accented {
    char32_t c;
    char base;
  };
  for (const Accented a : {Accented{0xf6, 'o'}, Accented{0xe9, 'e'}, Accented{0xfc, 'u'}, Accented{0xf1, 'n'},
                           Accented{0x10d, 'c'}, Accented{0x15b, 's'}, Accented{0x17e, 'z'}}) {
    const uint32_t cell = font_cell(a.c), base = static_cast<uint32_t>(a.base) - 32;
    int differing = 0;
    for (uint32_t y = 12; y < 26; ++y)
      for (uint32_t x = 0; x < 18; ++x) differing += texel(cell, x, y) != texel(base, x, y);
    EXPECT_LE(differing, 2) << a.base << " with an accent has the base letter's body";
    EXPECT_LT(ink(cell).top, ink(base).top - 2) << a.base << " with an accent: the accent above";
  }
  // c with cedilla: the mark below the baseline.
  EXPECT_GT(ink(font_cell(0xe7)).bottom, 27);
  for (const char32_t capital : {0xd6, 0xc9, 0x10c, 0x160, 0x17d}) {
    const uint32_t cell = font_cell(capital);
    const std::string what = "U+" + std::to_string(static_cast<uint32_t>(capital));
    const Box b = ink(cell);
    EXPECT_LT(b.top, 7) << what << ": the accent rises above the capitals";
    EXPECT_GE(b.bottom, 25) << what << " stands on the baseline";
    EXPECT_LE(b.bottom, 26) << what;
    // The accent and the letter apart: a row between them with (almost) no ink.
    int densest = 0, thinnest = 1 << 30;
    for (int y = b.top; y < 12; ++y) {
      densest = std::max(densest, row_ink(cell, static_cast<uint32_t>(y)));
      if (y > b.top) thinnest = std::min(thinnest, row_ink(cell, static_cast<uint32_t>(y)));
    }
    EXPECT_LT(thinnest * 10, densest) << what;
    // The accent keeps its shape: not pressed into the ink box's top row.
    EXPECT_GE(4 * row_ink(cell, static_cast<uint32_t>(b.top) + 1), row_ink(cell, static_cast<uint32_t>(b.top))) << what;
  }
  for (char32_t d = 0; d < 10; ++d) {
    const char32_t sup = d == 1 ? 0xb9 : d == 2 ? 0xb2 : d == 3 ? 0xb3 : 0x2070 + d;
    EXPECT_LE(ink(font_cell(sup)).bottom, 18) << "superscript " << static_cast<int>(d);
    EXPECT_GE(ink(font_cell(0x2080 + d)).top, 14) << "subscript " << static_cast<int>(d);
    EXPECT_GE(ink(font_cell(0x2080 + d)).bottom, 25) << "subscript " << static_cast<int>(d);
  }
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
                       Case{U'\u00a0', 0}, Case{U'\u00b0', 95}, Case{U'\u00b7', 96}, Case{U'\u00b5', 97},
                       Case{U'\u2299', 98}, Case{U'\u00a1', 99}, Case{U'\t', 31}, Case{U'\n', 31},
                       Case{U'\u007f', 31}, Case{U'\u0080', 31}, Case{U'\u03b1', 31}, Case{U'\u0416', 31},
                       Case{U'\U0001f31f', 31}}) {
    EXPECT_EQ(font_cell(k.c), k.cell) << static_cast<uint32_t>(k.c);
  }
  for (uint32_t cell = 1; cell < FONT_CELL_COUNT; ++cell) {
    if (const char32_t c = font_cell_char(cell); c != 0) EXPECT_EQ(font_cell(c), cell);
  }
  EXPECT_EQ(font_cell_char(0), 0u);
  EXPECT_EQ(font_cell_char(FONT_CELL_COUNT - 1), 0u);
}

}  // namespace
}  // namespace orvessa::render
