#pragma once
// The HUD's baked font: 112 cells of 18 x 34 coverage bytes in a 288 x 238
// image, 16 cells to a row, stored row by row from the top. The build bakes
// it from a monospaced font (tools/bake_font_atlas.cpp); the cell layout and
// metrics below are fixed, the glyph shapes come from the font.
//
// Cell contents: 0 blank (the space), 1-94 the printable ASCII characters
// "!" to "~" (code point - 32), 95 the degree sign, 96 the middle dot, 97 the
// micro sign, 98 the circled dot operator (the solar symbol), 99-111 blank.
// Within a cell (row 0 at the top) ink lies only in rows 5-31 and columns
// 1-16; capitals and digits span rows 7-25 (only the tail of Q goes below)
// and the baseline is the bottom of row 25.
#include <array>
#include <cstddef>
#include <cstdint>

namespace orvessa::render {

inline constexpr uint32_t FONT_ATLAS_WIDTH = 288;
inline constexpr uint32_t FONT_ATLAS_HEIGHT = 238;
inline constexpr uint32_t FONT_CELL_WIDTH = 18;
inline constexpr uint32_t FONT_CELL_HEIGHT = 34;
inline constexpr uint32_t FONT_CELL_COLUMNS = FONT_ATLAS_WIDTH / FONT_CELL_WIDTH;  // 16
inline constexpr uint32_t FONT_CELL_COUNT = 112;
inline constexpr size_t FONT_ATLAS_BYTES = size_t{FONT_ATLAS_WIDTH} * FONT_ATLAS_HEIGHT;  // 68,544

// The ink box every glyph keeps to, and the rows of capitals and digits.
inline constexpr uint32_t FONT_INK_TOP = 5, FONT_INK_BOTTOM = 31;
inline constexpr uint32_t FONT_INK_LEFT = 1, FONT_INK_RIGHT = 16;
inline constexpr uint32_t FONT_CAP_TOP = 7, FONT_BASELINE_ROW = 25;

// The cell that draws a character; the question mark's (31) for every
// character the font has no cell for, and 0 for the space.
constexpr uint32_t font_cell(char32_t c) {
  if (c >= 0x20 && c <= 0x7e) return static_cast<uint32_t>(c) - 32;
  switch (c) {
    case 0xb0: return 95;
    case 0xb7: return 96;
    case 0xb5: return 97;
    case 0x2299: return 98;
    default: return 31;
  }
}

// The character a cell shows; 0 for the blank cells.
constexpr char32_t font_cell_char(uint32_t cell) {
  if (cell >= 1 && cell <= 94) return static_cast<char32_t>(cell + 32);
  switch (cell) {
    case 95: return 0xb0;
    case 96: return 0xb7;
    case 97: return 0xb5;
    case 98: return 0x2299;
    default: return 0;
  }
}

// Texel (x, y) is byte y x 288 + x. Uploaded as 32-bit words, byte i lands in
// bits 8 (i mod 4) .. 8 (i mod 4) + 7 of word i div 4.
extern const std::array<uint8_t, FONT_ATLAS_BYTES> FONT_ATLAS;

}  // namespace orvessa::render
