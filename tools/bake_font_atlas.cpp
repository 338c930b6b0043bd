// Build tool: renders the HUD font atlas (render/font_atlas.h) from a
// monospaced TrueType font with FreeType and writes it as a C++ source.
//   bake_font_atlas <font.ttf> <out.cpp>
//
// Glyphs are rendered without hinting, at the size that makes a capital
// exactly 19 texels high on the baseline of the layout, with the advance
// centred in the 16 ink columns. The layout's rows then hold for nearly every
// glyph; what still lies outside them is moved in:
// - a glyph whose outline rises above the ink box (an accented capital) is
//   drawn lower over the same baseline, squeezed upright until its top is
//   the ink box's, so the accent keeps its own rows above the letter;
// - a glyph that sticks out below the ink box (the underscore, the bar) is
//   lifted as far as its top allows;
// - the anti-aliased fringe beyond the allowed rows and columns (the ink box,
//   and for capitals and digits the capital rows, where round letters
//   overshoot by a fraction of a texel) is added into the nearest allowed
//   row or column, so no ink is lost. Q keeps its tail below the baseline:
//   without it Q reads as O.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "render/font_atlas.h"

namespace {

using namespace orvessa::render;

// The baseline: the bottom edge of row 25, counted from the cell's top.
constexpr int BASELINE_Y = static_cast<int>(FONT_BASELINE_ROW) + 1;
constexpr int CAP_ROWS = static_cast<int>(FONT_BASELINE_ROW - FONT_CAP_TOP) + 1;  // 19

struct Font {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Font() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

bool is_capital_or_digit(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'); }

// The rows a glyph may ink: the ink box, narrowed to the capital rows for
// capitals and digits. Q keeps its tail below the baseline.
std::pair<int, int> allowed_rows(char32_t c) {
  if (is_capital_or_digit(c)) {
    const int bottom = c == U'Q' ? static_cast<int>(FONT_INK_BOTTOM) : static_cast<int>(FONT_BASELINE_ROW);
    return {static_cast<int>(FONT_CAP_TOP), bottom};
  }
  return {static_cast<int>(FONT_INK_TOP), static_cast<int>(FONT_INK_BOTTOM)};
}

// Coverage of one glyph in cell coordinates, with room around the cell for
// what a glyph draws outside it.
struct Canvas {
  static constexpr int MARGIN = 16;
  static constexpr int W = static_cast<int>(FONT_CELL_WIDTH) + 2 * MARGIN;
  static constexpr int H = static_cast<int>(FONT_CELL_HEIGHT) + 2 * MARGIN;
  std::vector<int> v = std::vector<int>(static_cast<size_t>(W) * H, 0);

  // x, y in cell texels; -MARGIN .. cell size + MARGIN - 1.
  int& at(int x, int y) { return v[static_cast<size_t>(y + MARGIN) * W + static_cast<size_t>(x + MARGIN)]; }
  int at(int x, int y) const { return v[static_cast<size_t>(y + MARGIN) * W + static_cast<size_t>(x + MARGIN)]; }
  bool inked() const {
    return std::any_of(v.begin(), v.end(), [](int c) { return c != 0; });
  }
  // The first and last row holding ink; {0, -1} when none.
  std::pair<int, int> ink_rows() const {
    int first = 0, last = -1;
    for (int y = -MARGIN; y < H - MARGIN; ++y)
      for (int x = -MARGIN; x < W - MARGIN; ++x)
        if (at(x, y) != 0) {
          if (last < first) first = y;
          last = y;
        }
    return {first, last};
  }
};

Canvas render_on_canvas(const FT_GlyphSlot g) {
  Canvas canvas;
  const FT_Bitmap& bitmap = g->bitmap;
  for (unsigned by = 0; by < bitmap.rows; ++by) {
    const int y = BASELINE_Y - g->bitmap_top + static_cast<int>(by);
    for (unsigned bx = 0; bx < bitmap.width; ++bx) {
      const int x = g->bitmap_left + static_cast<int>(bx);
      if (x < -Canvas::MARGIN || x >= Canvas::W - Canvas::MARGIN || y < -Canvas::MARGIN ||
          y >= Canvas::H - Canvas::MARGIN)
        continue;  // far outside any cell: no glyph of a monospaced font draws there
      canvas.at(x, y) = bitmap.buffer[static_cast<ptrdiff_t>(by) * bitmap.pitch + bx];
    }
  }
  return canvas;
}

// The glyph moved into its rows and columns (see the top of the file).
Canvas fit(const Canvas& drawn, char32_t c) {
  const int ink_top = static_cast<int>(FONT_INK_TOP), ink_bottom = static_cast<int>(FONT_INK_BOTTOM);
  const auto [first, last] = drawn.ink_rows();
  const int lift = last > ink_bottom ? std::min(last - ink_bottom, std::max(first - ink_top, 0)) : 0;
  const auto [top, bottom] = allowed_rows(c);
  Canvas out;
  for (int y = -Canvas::MARGIN; y < Canvas::H - Canvas::MARGIN; ++y) {
    for (int x = -Canvas::MARGIN; x < Canvas::W - Canvas::MARGIN; ++x) {
      const int v = drawn.at(x, y);
      if (v == 0) continue;
      const int ty = std::clamp(y - lift, top, bottom);
      const int tx = std::clamp(x, static_cast<int>(FONT_INK_LEFT), static_cast<int>(FONT_INK_RIGHT));
      out.at(tx, ty) += v;
    }
  }
  return out;
}

// Loads and renders a glyph with the pen and a vertical scale (1 for none)
// about the baseline.
bool render_glyph(FT_Face face, FT_UInt index, const FT_Vector& pen, double y_scale) {
  FT_Matrix m{0x10000, 0, 0, static_cast<FT_Fixed>(std::lround(y_scale * 0x10000))};
  FT_Vector delta = pen;
  FT_Set_Transform(face, &m, &delta);
  return FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) == 0;
}

// The vertical scale that brings the top of a glyph's outline (pixels above
// the baseline) down to the ink box's top; 1 when it fits.
double squeeze_to_ink_box(double top_above_baseline) {
  const double room = BASELINE_Y - static_cast<double>(FONT_INK_TOP);
  return top_above_baseline > room ? room / top_above_baseline : 1.0;
}

bool fail(const std::string& text) {
  std::fprintf(stderr, "bake_font_atlas: %s\n", text.c_str());
  return false;
}

bool bake(const char* font_path, std::vector<uint8_t>& atlas) {
  Font font;
  if (FT_Init_FreeType(&font.library) != 0) return fail("FreeType does not start");
  if (FT_New_Face(font.library, font_path, 0, &font.face) != 0)
    return fail(std::string("cannot read the font ") + font_path + " (scripts/setup.sh installs it)");
  FT_Face face = font.face;

  // The em size, in 26.6 pixels, that makes the capital height exactly CAP_ROWS.
  const FT_UInt h_index = FT_Get_Char_Index(face, 'H');
  if (h_index == 0 || FT_Set_Char_Size(face, 0, 64 * 64, 72, 72) != 0 ||
      FT_Load_Glyph(face, h_index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
    return fail("the font has no usable H");
  const double cap_at_64 = static_cast<double>(face->glyph->metrics.height) / 64.0;
  const FT_F26Dot6 em = std::lround(64.0 * 64.0 * CAP_ROWS / cap_at_64);
  if (FT_Set_Char_Size(face, 0, em, 72, 72) != 0) return fail("the font cannot be scaled");

  // Centre the advance in the 16 ink columns.
  if (FT_Load_Glyph(face, h_index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return fail("H does not load");
  const double advance = static_cast<double>(face->glyph->advance.x) / 64.0;
  const double ink_width = FONT_INK_RIGHT - FONT_INK_LEFT + 1;
  const FT_Vector pen{std::lround(64.0 * (FONT_INK_LEFT + (ink_width - advance) / 2.0)), 0};

  atlas.assign(FONT_ATLAS_BYTES, 0);
  for (uint32_t cell = 0; cell < FONT_CELL_COUNT; ++cell) {
    const char32_t c = font_cell_char(cell);
    if (c == 0) continue;
    const FT_UInt index = FT_Get_Char_Index(face, c);
    if (index == 0) return fail("the font has no glyph for U+" + std::to_string(static_cast<uint32_t>(c)));
    if (!render_glyph(face, index, pen, 1.0)) return fail("a glyph does not render");
    const double y_scale = squeeze_to_ink_box(static_cast<double>(face->glyph->metrics.horiBearingY) / 64.0);
    if (y_scale < 1.0 && !render_glyph(face, index, pen, y_scale)) return fail("a glyph does not render");
    const FT_GlyphSlot g = face->glyph;
    if (g->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return fail("a glyph did not render as grey levels");
    const Canvas placed = fit(render_on_canvas(g), c);
    if (!placed.inked()) return fail("a glyph left its cell empty: U+" + std::to_string(static_cast<uint32_t>(c)));
    const size_t cell_x = (cell % FONT_CELL_COLUMNS) * FONT_CELL_WIDTH;
    const size_t cell_y = (cell / FONT_CELL_COLUMNS) * FONT_CELL_HEIGHT;
    for (int y = 0; y < static_cast<int>(FONT_CELL_HEIGHT); ++y)
      for (int x = 0; x < static_cast<int>(FONT_CELL_WIDTH); ++x)
        atlas[(cell_y + static_cast<size_t>(y)) * FONT_ATLAS_WIDTH + cell_x + static_cast<size_t>(x)] =
            static_cast<uint8_t>(std::min(placed.at(x, y), 255));
  }
  return true;
}

bool write_source(const char* path, const std::vector<uint8_t>& atlas) {
  std::string out =
      "// Generated by tools/bake_font_atlas.cpp from DejaVu Sans Mono; do not edit.\n"
      "#include \"render/font_atlas.h\"\n\nnamespace orvessa::render {\n\n"
      "alignas(4) const std::array<uint8_t, FONT_ATLAS_BYTES> FONT_ATLAS = {\n";
  for (size_t i = 0; i < atlas.size(); ++i) {
    out += std::to_string(atlas[i]);
    out += (i + 1) % 32 == 0 ? ",\n" : ",";
  }
  out += "};\n\n}  // namespace orvessa::render\n";
  const std::string temporary = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return fail(std::string("cannot write ") + temporary);
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), path) != 0) {
    std::remove(temporary.c_str());
    return fail(std::string("cannot write ") + path);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bake_font_atlas <font.ttf> <out.cpp>\n");
    return 2;
  }
  std::vector<uint8_t> atlas;
  if (!bake(argv[1], atlas) || !write_source(argv[2], atlas)) return 1;
  return 0;
}
