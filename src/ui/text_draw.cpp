/*
 * Turns UTF-8 text into glyph instances on a draw list, and works out how much room a text takes
 * or how many characters fit a width. Every cell has the same width, so measuring is counting
 * characters times one advance. Wrapping and cutting first replace Greek letters by their names,
 * as drawing does, so that counts agree with what appears. Text then flows from a character limit
 * through wrapping into lines, the last visible one absorbs whatever is left over, and draw_text
 * emits the glyphs. Sizes are in unscaled units and are multiplied by the list's scale; positions
 * and widths are in pixels.
 */
#include "ui/text_draw.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/text.h"
#include "render/font_atlas.h"

namespace orvessa {

namespace {

constexpr float CELL_ASPECT = static_cast<float>(render::FONT_CELL_WIDTH) / render::FONT_CELL_HEIGHT;  // 18 / 34
constexpr float ADVANCE_OF_CELL = 0.92f;
constexpr float BLOCK_TEXT_SIZE = 15.0f;
constexpr float BLOCK_PITCH = 1.25f;  // of the text size
constexpr float BLOCK_MARGIN = 8.0f;
constexpr float SHADOW_ALPHA = 0.7f;

// The characters the text is drawn with.
size_t drawn_chars(std::string_view text) {
  size_t n = 0;
  char32_t c = 0;
  for (size_t i = 0; i < text.size();) {
    i += utf8_decode(text, i, c);
    const std::string_view name = greek_letter_name(c);
    // Must count exactly as draw_text steps: a Greek letter takes one advance for each letter of
    // its name.
    n += name.empty() ? 1 : name.size();
  }
  return n;
}

// The byte length of the first n characters.
size_t prefix_bytes(std::string_view text, size_t n) {
  size_t i = 0;
  char32_t c = 0;
  // Stepping by whole characters keeps a cut from splitting a multi-byte one; an n past the end
  // gives the full length.
  for (size_t k = 0; k < n && i < text.size(); ++k) i += utf8_decode(text, i, c);
  return i;
}

// Cuts a word too long for a line into pieces of n characters: 23 characters at n = 10 give 10, 10
// and 3. Needs n of at least 1, or the loop would not end.
void emit_word_pieces(std::string_view word, size_t chars, size_t n, std::vector<std::string>& lines) {
  size_t at = 0;
  for (size_t done = 0; done < chars; done += n) {
    const size_t bytes = prefix_bytes(word.substr(at), n);
    lines.emplace_back(word.substr(at, bytes));
    at += bytes;
  }
}

void wrap_paragraph(std::string_view para, size_t n, std::vector<std::string>& lines) {
  std::string line;
  size_t line_chars = 0;
  size_t i = 0;
  for (TextWord word = next_word(para, i); !word.text.empty(); word = next_word(para, i)) {
    // The 1 is the joining space: with n = 10, "hello" and "world" need 5 + 5 + 1 = 11, so the
    // line is emitted first.
    if (!line.empty() && line_chars + word.chars + 1 > n) {
      lines.push_back(std::move(line));
      line.clear();
      line_chars = 0;
    }
    if (word.chars > n) {
      // The line is empty here: the rule above emitted it.
      emit_word_pieces(word.text, word.chars, n, lines);
      // The last piece is already emitted, so the next word starts a new line even if that piece
      // was short.
      continue;
    }
    if (!line.empty()) {
      line += ' ';
      ++line_chars;
    }
    line.append(word.text);
    line_chars += word.chars;
  }
  // An empty paragraph keeps its blank line, while one of nothing but white space adds no line.
  if (!line.empty() || para.empty()) lines.push_back(std::move(line));
}

// The last n characters of a text.
std::string_view last_chars(std::string_view text, size_t n) {
  const size_t count = utf8_char_count(text);
  if (n >= count) return text;
  size_t i = 0;
  char32_t c = 0;
  for (size_t k = 0; k < count - n; ++k) i += utf8_decode(text, i, c);
  return text.substr(i);
}

}  // namespace

std::string text_with_caret(std::string_view text, size_t n) {
  // The caret takes one of the n characters, so n = 10 shows the last 9; n = 0 still shows the
  // caret. The copy into a string is made in this statement because last_chars only views the
  // spelled-out text.
  std::string shown(last_chars(spell_out_greek(text), n > 0 ? n - 1 : 0));
  shown += '|';
  return shown;
}

// Empty text in the result means the end was reached, so cap has to be at least 1 for callers that
// loop on it.
TextWord next_word(std::string_view text, size_t& pos, size_t cap) {
  char32_t c = 0;
  while (pos < text.size()) {
    const size_t len = utf8_decode(text, pos, c);
    if (!is_unicode_white_space(c)) break;
    pos += len;
  }
  const size_t start = pos;
  size_t kept_end = pos, chars = 0;
  while (pos < text.size()) {
    const size_t len = utf8_decode(text, pos, c);
    if (is_unicode_white_space(c)) break;
    // pos passes the whole word even beyond cap, so the next call does not return its tail as
    // another word.
    pos += len;
    if (chars < cap) {
      ++chars;
      kept_end = pos;
    }
  }
  return {text.substr(start, kept_end - start), chars};
}

size_t whole_steps(float length, float step) {
  const double n = std::floor(static_cast<double>(length) / static_cast<double>(step));
  // Written so that NaN, as well as a negative length, gives 0.
  if (!(n > 0.0)) return 0;
  // Converting a double too large for size_t is undefined, and a step of 0 gives infinity here.
  if (n >= 1e18) return static_cast<size_t>(1e18);
  return static_cast<size_t>(n);
}

float glyph_advance(const UiDrawList& list, float z) { return z * list.scale * CELL_ASPECT * ADVANCE_OF_CELL; }

float text_width(const UiDrawList& list, float z, std::string_view text) {
  return static_cast<float>(drawn_chars(text)) * glyph_advance(list, z);
}

void draw_text(UiDrawList& list, float x, float y, float z, const Rgba& colour, std::string_view text) {
  const float h = z * list.scale;
  const float w = CELL_ASPECT * h;
  const float advance = ADVANCE_OF_CELL * w;
  const float a = colour[3] * list.opacity;
  const float shadow = SHADOW_ALPHA * a;
  const float offset = list.scale;
  auto put = [&](char32_t c) {
    // The space and the other blanks only advance.
    if (const uint32_t k = render::font_cell(c); k != 0) {
      const float cell = static_cast<float>(k);
      // The shadow goes in before its glyph, so the glyph lies on top; it reaches one scaled unit
      // further right and down, which text_box allows for.
      list.instances.push_back(render::GIn{{x + offset, y + offset, w, h}, {cell, 0, 0, 0}, {0, 0, 0, shadow}});
      list.instances.push_back(render::GIn{{x, y, w, h}, {cell, 0, 0, 0}, {colour[0], colour[1], colour[2], a}});
    }
    x += advance;
  };
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    i += utf8_decode(text, i, c);
    const std::string_view name = greek_letter_name(c);
    if (name.empty()) put(c);
    for (const char letter : name) put(static_cast<char32_t>(letter));
  }
}

UiRect text_box(const UiDrawList& list, float x, float y, float z, std::string_view text) {
  const float h = z * list.scale;
  const float w = CELL_ASPECT * h;
  // The last character counts with its full cell and shadow, not its advance. At size 10 and scale
  // 1, three characters take 2 x 4.87 + 5.29 + 1 = 16.04 pixels.
  const float width = text.empty() ? 0.0f : text_width(list, z, text) - ADVANCE_OF_CELL * w + w + list.scale;
  return {x, y, width, text.empty() ? 0.0f : h + list.scale};
}

size_t chars_within(const UiDrawList& list, float z, float width) {
  // A box of n characters is n advances and what the last cell and its
  // shadow reach past their advance.
  const float advance = glyph_advance(list, z);
  const float beyond = CELL_ASPECT * z * list.scale + list.scale - advance;
  // At size 10 and scale 1 a width of 50 gives (50 - 1.42) / 4.87, so 9 characters, where dividing
  // by the advance alone would give 10.
  return whole_steps(width - beyond, advance);
}

std::array<float, 2> text_block_size(const UiDrawList& list, std::span<const TextLine> lines) {
  const float s = list.scale;
  float tw = 0.0f;
  for (const TextLine& line : lines) tw = std::max(tw, text_width(list, BLOCK_TEXT_SIZE, line.text));
  // Two lines at scale 1 are 2 x 18.75 + 16 = 53.5 high; no lines still leave the margins, 16 x
  // 16.
  return {tw + 2 * BLOCK_MARGIN * s, static_cast<float>(lines.size()) * BLOCK_PITCH * BLOCK_TEXT_SIZE * s + 2 * BLOCK_MARGIN * s};
}

void draw_text_block(UiDrawList& list, float x, float y, std::span<const TextLine> lines, bool right_align) {
  const float s = list.scale;
  const float pitch = BLOCK_PITCH * BLOCK_TEXT_SIZE * s;
  const float margin = BLOCK_MARGIN * s;
  const std::array<float, 2> size = text_block_size(list, lines);
  // With right_align, x is the block's right edge.
  if (right_align) x -= size[0];
  push_rect(list, {x, y, size[0], size[1]}, PANEL_FILL);
  for (size_t i = 0; i < lines.size(); ++i)
    draw_text(list, x + margin, y + margin + static_cast<float>(i) * pitch, BLOCK_TEXT_SIZE, lines[i].colour,
              lines[i].text);
}

size_t block_chars_within(const UiDrawList& list, float width) {
  // The overhang of the last cell and its shadow needs no allowance here, since it falls within
  // the margin.
  return whole_steps(width - 2 * BLOCK_MARGIN * list.scale, glyph_advance(list, BLOCK_TEXT_SIZE));
}

std::string truncate_chars(std::string_view whole, size_t n) {
  const std::string drawn = spell_out_greek(whole);
  const std::string_view text = drawn;
  const size_t count = utf8_char_count(text);
  if (count <= n) return std::string(text);
  // Below 4 there is no room for a character and the dots, so the text is cut without them; at n =
  // 10, a longer text keeps 7 characters and "...".
  if (n < 4) return std::string(text.substr(0, prefix_bytes(text, n)));
  return std::string(text.substr(0, prefix_bytes(text, n - 3))) + "...";
}

void draw_label_clipped(UiDrawList& list, float s, const UiRect& r, float z, const Rgba& colour,
                        std::string_view text) {
  // Text taller than the rectangle is left out entirely rather than cut.
  if (!(r.w > 0.0f) || !(s * z <= r.h)) return;
  const size_t n = whole_steps(r.w, glyph_advance(list, z));
  draw_text(list, r.x, r.y + (r.h - s * z) / 2 - s, z, colour, truncate_chars(text, n));
}

std::vector<std::string> wrap_text(std::string_view whole, size_t n) {
  const std::string drawn = spell_out_greek(whole);
  // The views below point into drawn, which must outlive them.
  const std::string_view text = drawn;
  n = std::max<size_t>(n, 1);
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    wrap_paragraph(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), n,
                   lines);
    if (end == std::string_view::npos) return lines;
    // A newline at the very end makes start equal the size, which substr accepts, so "a\n" yields
    // "a" and a blank line.
    start = end + 1;
  }
}

// Joins the lines with spaces before cutting, so the dots appear only when the joined text exceeds
// n characters.
std::string cut_after(std::span<const std::string> lines, size_t n) {
  if (lines.empty()) return {};
  std::string rest = lines[0];
  for (const std::string& line : lines.subspan(1)) rest += " " + line;
  return truncate_chars(rest, n);
}

std::vector<std::string> fit_text_lines(const UiDrawList& list, float z, float width, std::string_view text,
                                        size_t max_lines) {
  if (text_box(list, 0.0f, 0.0f, z, text).w <= width) return {std::string(text)};
  const size_t n = std::max<size_t>(chars_within(list, z, width), 1);
  std::vector<std::string> lines = wrap_text(text, n);
  max_lines = std::max<size_t>(max_lines, 1);
  if (lines.size() > max_lines) {
    // The last allowed line takes in all the lines after it, so this has to come before the resize
    // drops them.
    lines[max_lines - 1] = cut_after(std::span(lines).subspan(max_lines - 1), n);
    lines.resize(max_lines);
  }
  return lines;
}

// Returns the number of lines drawn; pitch is used as pixels and is not scaled here.
size_t draw_fitted_text(UiDrawList& list, float x, float y, float z, const Rgba& colour, float width,
                        std::string_view text, size_t max_lines, float pitch) {
  const std::vector<std::string> lines = fit_text_lines(list, z, width, text, max_lines);
  for (size_t i = 0; i < lines.size(); ++i) draw_text(list, x, y + static_cast<float>(i) * pitch, z, colour, lines[i]);
  return lines.size();
}

void draw_wrapped_text(UiDrawList& list, float s, const UiRect& r, float z, const Rgba& colour, std::string_view text,
                       size_t first_line) {
  const size_t n = std::max<size_t>(whole_steps(r.w, glyph_advance(list, z)), 1);
  std::vector<std::string> lines = wrap_text(text, n);
  const float pitch = (z + 6.0f) * s;
  const size_t visible = whole_steps(r.h, pitch);
  // Also keeps shown at 1 or more, without which last could wrap below zero.
  if (first_line >= lines.size() || visible == 0) return;
  const size_t shown = std::min(visible, lines.size() - first_line);
  const size_t last = first_line + shown - 1;
  lines[last] = cut_after(std::span(lines).subspan(last), n);
  for (size_t i = 0; i < shown; ++i)
    draw_label_clipped(list, s, {r.x, r.y + static_cast<float>(i) * pitch, r.w, pitch}, z, colour,
                       lines[first_line + i]);
}

}  // namespace orvessa
