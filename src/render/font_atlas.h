#pragma once
// The HUD's baked font: cells of 18 x 34 coverage bytes, 16 cells to a row of
// the image, stored row by row from the top. The build bakes it from a
// monospaced font (tools/bake_font_atlas.cpp); the cell layout and metrics
// below are fixed, the glyph shapes come from the font.
//
// Cell contents: 0 blank (the space), 1-94 the printable ASCII characters
// "!" to "~" (code point - 32), 95 the degree sign, 96 the middle dot, 97 the
// micro sign, 98 the circled dot operator (the solar symbol); from 99 on the
// other characters of star, deep-sky and planet names (FONT_EXTRA_RUNS, in
// that order); the cells after the last of them are blank.
// Within a cell (row 0 at the top) ink lies only in rows 5-31 and columns
// 1-16; capitals and digits span rows 7-25 (only the tail of Q goes below)
// and the baseline is the bottom of row 25. A glyph that would rise above
// row 5 (a capital with an accent) is squeezed upright over the same
// baseline until it fits.
#include <array>
#include <cstddef>
#include <cstdint>

namespace orvessa::render {

// A run of consecutive code points held in consecutive cells.
struct FontRun {
  char32_t first = 0, last = 0;
};

// The characters after the first 99 cells, run by run: the rest of Latin-1
// (the three of it above already have cells), Latin Extended-A, the okina and
// apostrophe letters, the Greek letters that are not spelled out (accented
// and symbol forms), superscript and subscript digits and signs, and
// typographic punctuation.
inline constexpr std::array<FontRun, 28> FONT_EXTRA_RUNS = {{
    {0xa1, 0xaf},     {0xb1, 0xb4},     {0xb6, 0xb6},     {0xb8, 0xff},     {0x100, 0x17f},
    {0x2bb, 0x2bc},   {0x386, 0x386},   {0x388, 0x38a},   {0x38c, 0x38c},   {0x38e, 0x390},
    {0x3aa, 0x3b0},   {0x3ca, 0x3ce},   {0x3d0, 0x3d2},   {0x3d5, 0x3d6},   {0x3f0, 0x3f1},
    {0x3f4, 0x3f5},   {0x2070, 0x2071}, {0x2074, 0x208e}, {0x2010, 0x2022}, {0x2026, 0x2026},
    {0x2030, 0x2030}, {0x2032, 0x2034}, {0x2039, 0x203a}, {0x20ac, 0x20ac},
    {0x2122, 0x2122}, {0x2212, 0x2212}, {0x2248, 0x2248}, {0x2264, 0x2265},
}};

inline constexpr uint32_t FONT_FIRST_EXTRA_CELL = 99;

constexpr uint32_t font_extra_cells() {
  uint32_t n = 0;
  for (const FontRun& run : FONT_EXTRA_RUNS) n += run.last - run.first + 1;
  return n;
}

inline constexpr uint32_t FONT_CELL_WIDTH = 18;
inline constexpr uint32_t FONT_CELL_HEIGHT = 34;
inline constexpr uint32_t FONT_CELL_COLUMNS = 16;
inline constexpr uint32_t FONT_INKED_END = FONT_FIRST_EXTRA_CELL + font_extra_cells();  // one past the last inked cell
inline constexpr uint32_t FONT_CELL_ROWS = (FONT_INKED_END + FONT_CELL_COLUMNS - 1) / FONT_CELL_COLUMNS;
inline constexpr uint32_t FONT_CELL_COUNT = FONT_CELL_ROWS * FONT_CELL_COLUMNS;
inline constexpr uint32_t FONT_ATLAS_WIDTH = FONT_CELL_COLUMNS * FONT_CELL_WIDTH;  // 288
inline constexpr uint32_t FONT_ATLAS_HEIGHT = FONT_CELL_ROWS * FONT_CELL_HEIGHT;
inline constexpr size_t FONT_ATLAS_BYTES = size_t{FONT_ATLAS_WIDTH} * FONT_ATLAS_HEIGHT;
// Uploaded as 32-bit words.
static_assert(FONT_ATLAS_BYTES % 4 == 0);

// The ink box every glyph keeps to, and the rows of capitals and digits.
inline constexpr uint32_t FONT_INK_TOP = 5, FONT_INK_BOTTOM = 31;
inline constexpr uint32_t FONT_INK_LEFT = 1, FONT_INK_RIGHT = 16;
inline constexpr uint32_t FONT_CAP_TOP = 7, FONT_BASELINE_ROW = 25;

// Characters drawn as a blank advance like the space: the no-break space
// and the other spaces of fixed width.
constexpr bool is_blank_char(char32_t c) {
  return c == 0x20 || c == 0xa0 || (c >= 0x2000 && c <= 0x200a) || c == 0x202f || c == 0x205f || c == 0x3000;
}

// The cell that draws a character: 0 for the blanks, the question mark's (31)
// for every character the font has no cell for.
constexpr uint32_t font_cell(char32_t c) {
  if (c >= 0x21 && c <= 0x7e) return static_cast<uint32_t>(c) - 32;
  switch (c) {
    case 0xb0: return 95;
    case 0xb7: return 96;
    case 0xb5: return 97;
    case 0x2299: return 98;
    default: break;
  }
  if (is_blank_char(c)) return 0;
  uint32_t cell = FONT_FIRST_EXTRA_CELL;
  for (const FontRun& run : FONT_EXTRA_RUNS) {
    if (c >= run.first && c <= run.last) return cell + static_cast<uint32_t>(c - run.first);
    cell += run.last - run.first + 1;
  }
  return 31;
}

// The character a cell shows; 0 for the blank cells.
constexpr char32_t font_cell_char(uint32_t cell) {
  if (cell >= 1 && cell <= 94) return static_cast<char32_t>(cell + 32);
  switch (cell) {
    case 95: return 0xb0;
    case 96: return 0xb7;
    case 97: return 0xb5;
    case 98: return 0x2299;
    default: break;
  }
  if (cell < FONT_FIRST_EXTRA_CELL) return 0;
  uint32_t k = cell - FONT_FIRST_EXTRA_CELL;
  for (const FontRun& run : FONT_EXTRA_RUNS) {
    const uint32_t n = run.last - run.first + 1;
    if (k < n) return run.first + k;
    k -= n;
  }
  return 0;
}

// Texel (x, y) is byte y x 288 + x. Uploaded as 32-bit words, byte i lands in
// bits 8 (i mod 4) .. 8 (i mod 4) + 7 of word i div 4.
extern const std::array<uint8_t, FONT_ATLAS_BYTES> FONT_ATLAS;

}  // namespace orvessa::render
