#pragma once
// Text of the interface, drawn from the baked monospaced font: one shadow and
// one glyph instance per visible character. Lines, measuring, the dark text
// block of the HUD, cutting a text to a number of characters, fitting a label
// into a rectangle and greedy word wrapping.
//
// A text of size z is drawn with cells z x scale pixels high and 18 / 34 of
// that wide, advancing 0.92 of the width per character; the scale is the draw
// list's. Widths count characters (Unicode scalar values), not bytes.
//
// Every routine here draws, measures, cuts and wraps a Greek letter as its
// name spelled out ("Alpha", "Omega"; base/text.h), so that Bayer names read
// as words. The font holds the other characters of catalogue names (Latin-1,
// Latin Extended-A, superscript and subscript digits, typographic
// punctuation); characters it lacks draw as the question mark.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/text_line.h"
#include "ui/draw_list.h"

namespace orvessa {

// Pixels from one character to the next at size z.
float glyph_advance(const UiDrawList& list, float z);

// The width that callers centre and align with: characters x advance (without
// the last cell's extra 0.08 cell width).
float text_width(const UiDrawList& list, float z, std::string_view text);

// The text with its top-left corner at (x, y). Spaces (the no-break and
// fixed-width ones too) only advance; line feeds are not interpreted (they
// draw the question mark, like every character the font lacks).
void draw_text(UiDrawList& list, float x, float y, float z, const Rgba& colour, std::string_view text);

// What draw_text at (x, y) covers: every cell and its shadow.
UiRect text_box(const UiDrawList& list, float x, float y, float z, std::string_view text);

// The most characters of size z whose text_box is at most `width` wide (0
// when not even one fits).
size_t chars_within(const UiDrawList& list, float z, float width);

// The dark panel behind the HUD's text blocks and lines, which keeps them
// readable over whatever lies under them.
inline constexpr Rgba PANEL_FILL = {0.02f, 0.03f, 0.06f, 0.55f};

// The panel of draw_text_block for these lines: width and height in pixels.
std::array<float, 2> text_block_size(const UiDrawList& list, std::span<const TextLine> lines);

// The lines at size 15 on a dark panel whose top-left corner is (x, y), or
// whose top-right corner is (x, y) when `right_align` is set.
void draw_text_block(UiDrawList& list, float x, float y, std::span<const TextLine> lines, bool right_align);

// The most characters a line of draw_text_block may have for the block to be
// at most `width` wide.
size_t block_chars_within(const UiDrawList& list, float width);

// At most n characters: the whole text when it fits, else its first n - 3
// characters and "..." (just the first n characters when n is below 4).
std::string truncate_chars(std::string_view text, size_t n);

// The text being typed in n characters: its last n - 1 characters and the
// caret "|", so the end where typing happens stays in view ("|" alone for n 0
// or 1).
std::string text_with_caret(std::string_view text, size_t n);

// The text cut to what fits the rectangle's width, vertically centred (one
// scale unit high); nothing when the rectangle is lower than the text. `s` is
// the caller's geometry scale.
void draw_label_clipped(UiDrawList& list, float s, const UiRect& r, float z, const Rgba& colour, std::string_view text);

// A run of characters without Unicode white space.
struct TextWord {
  std::string_view text;  // its first `cap` characters at most
  size_t chars = 0;       // characters in `text`
};
// The next word at or after `pos`, which moves past the whole word; an empty
// text at the end. Only the first `cap` characters are counted and kept (the
// rest is still skipped).
TextWord next_word(std::string_view text, size_t& pos, size_t cap = SIZE_MAX);

// Greedy word wrap to lines of at most n characters (n 0 counts as 1): line
// feeds end paragraphs, runs of white space collapse, longer words are cut.
std::vector<std::string> wrap_text(std::string_view text, size_t n);

// The first of `lines` in n characters, with "..." at its end when any of
// the others (the rest of the same text) would not show: the leftover is
// joined on and cut.
std::string cut_after(std::span<const std::string> lines, size_t n);

// The text in lines whose boxes (text_box) are at most `width` wide: the
// text itself when it fits, else word-wrapped, at most `max_lines` lines (at
// least one), the last ending in "..." when more of the text did not fit.
// Wrapping joins runs of spaces, so a text that fits keeps its own.
std::vector<std::string> fit_text_lines(const UiDrawList& list, float z, float width, std::string_view text,
                                        size_t max_lines);

// fit_text_lines drawn from (x, y), `pitch` apart; returns how many lines.
size_t draw_fitted_text(UiDrawList& list, float x, float y, float z, const Rgba& colour, float width,
                        std::string_view text, size_t max_lines, float pitch);

// The text wrapped to the rectangle's width; the lines from `first_line` on
// that fit its height, (z + 6) s apart, the last shown ending in "..." when
// more lines follow.
void draw_wrapped_text(UiDrawList& list, float s, const UiRect& r, float z, const Rgba& colour, std::string_view text,
                       size_t first_line);

// How many whole steps of `step` fit in `length`: 0 for anything not positive
// or not a number, saturating for huge ratios.
size_t whole_steps(float length, float step);

}  // namespace orvessa
