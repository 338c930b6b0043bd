#include "ui/workspace_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "ui/text_draw.h"

namespace orvessa {

// A width worked out as characters x advance holds exactly those characters,
// whatever the rounding of the float product.
size_t text_box_chars(const UiDrawList& list, float width, float z) {
  const float advance = glyph_advance(list, z);
  return whole_steps(width + advance * 1e-3f, advance);
}

void draw_text_box(UiDrawList& list, float x, float y, float width, float z, const Rgba& colour,
                   std::string_view text) {
  const size_t n = text_box_chars(list, width, z);
  std::string shown;
  size_t cut = 0;  // bytes of the first n - 3 characters
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    if (count == n) {
      // One character more than fits: the rest of the text is never read.
      if (n <= 3) return;
      shown.resize(cut);
      shown += "...";
      break;
    }
    if (count + 3 == n) cut = shown.size();
    char32_t c = 0;
    i += utf8_decode(text, i, c);
    utf8_append(shown, is_control_char(c) ? U' ' : c);
    ++count;
  }
  draw_text(list, x, y, z, colour, shown);
}

float draw_text_panel(UiDrawList& list, const UiRect& r, float z, const Rgba& colour, std::string_view text) {
  const float pitch = z * list.scale * 1.35f;
  const size_t columns = std::max<size_t>(whole_steps(r.w, glyph_advance(list, z)), 1);
  const size_t rows = whole_steps(r.h, pitch);
  // Longer words are cut by draw_text_box anyway; two more characters than a
  // line holds keep its "..." (its fit may round one character up).
  const size_t cap = columns + 2;

  std::vector<std::string> lines;
  std::string line;
  size_t line_chars = 0;
  // Lines are built only until one more than the rectangle shows exists.
  size_t i = 0;
  while (lines.size() <= rows) {
    const TextWord word = next_word(text, i, cap);
    if (word.text.empty()) break;
    if (!line.empty() && line_chars + word.chars + 1 > columns) {
      lines.push_back(std::move(line));
      line.clear();
      line_chars = 0;
    } else if (!line.empty()) {
      line += ' ';
      ++line_chars;
    }
    line.append(word.text);
    line_chars += word.chars;
  }
  if (!line.empty() && lines.size() <= rows) lines.push_back(std::move(line));

  const size_t shown = std::min(lines.size(), rows);
  if (lines.size() > rows && rows > 0) lines[rows - 1] = TEXT_PANEL_MORE;
  for (size_t k = 0; k < shown; ++k)
    draw_text_box(list, r.x, r.y + static_cast<float>(k) * pitch, r.w, z, colour, lines[k]);
  return static_cast<float>(shown) * pitch;
}

}  // namespace orvessa
