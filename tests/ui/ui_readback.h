#pragma once
// Reads a UI draw list back as what it shows: lines of text (the glyphs of
// consecutive characters on one baseline, shadows left out, spaces restored
// from the pen's advance), solid rectangles and rings, each in drawing order.
// Tests compare these with texts and geometry worked out from the layout
// rules, without a GPU.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "render/font_atlas.h"
#include "ui/draw_list.h"

namespace orvessa::test {

struct ShownText {
  std::string text;
  float x = 0, y = 0;    // the first glyph's top-left corner
  float height = 0;      // of a glyph cell, pixels
  Rgba colour{};
  size_t first = 0;      // index of its first instance (its shadow) in the list
};

struct ShownRect {
  UiRect r;
  Rgba colour{};
  size_t index = 0;
};

struct ShownRing {
  UiRect r;
  float thickness = 0;
  Rgba colour{};
  size_t index = 0;
};

struct Shown {
  std::vector<ShownText> texts;
  std::vector<ShownRect> rects;
  std::vector<ShownRing> rings;

  // The first text that equals `text`; nothing when none does.
  std::optional<ShownText> find(std::string_view text) const {
    for (const ShownText& t : texts)
      if (t.text == text) return t;
    return std::nullopt;
  }
  // The first text that begins with `prefix`.
  std::optional<ShownText> starting(std::string_view prefix) const {
    for (const ShownText& t : texts)
      if (t.text.rfind(prefix, 0) == 0) return t;
    return std::nullopt;
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const ShownText& t : texts) out.push_back(t.text);
    return out;
  }
};

inline bool near(float a, float b, float tolerance = 1e-3f) { return std::fabs(a - b) <= tolerance * std::max(1.0f, std::fabs(b)); }

inline Shown read_back(const UiDrawList& list) {
  Shown out;
  const auto& in = list.instances;
  std::optional<size_t> last;  // the last glyph of the running text
  for (size_t i = 0; i < in.size(); ++i) {
    const render::GIn& g = in[i];
    if (g.glyph[0] == -1.0f) {
      out.rects.push_back({{g.rect[0], g.rect[1], g.rect[2], g.rect[3]}, {g.color[0], g.color[1], g.color[2], g.color[3]}, i});
      last.reset();
      continue;
    }
    if (g.glyph[0] == -2.0f) {
      out.rings.push_back({{g.rect[0], g.rect[1], g.rect[2], g.rect[3]}, g.glyph[1], {g.color[0], g.color[1], g.color[2], g.color[3]}, i});
      last.reset();
      continue;
    }
    // A shadow: black, followed by the same cell up and left of it.
    if (i + 1 < in.size() && g.color[0] == 0 && g.color[1] == 0 && g.color[2] == 0 && in[i + 1].glyph[0] == g.glyph[0] &&
        in[i + 1].rect[0] < g.rect[0] && in[i + 1].rect[1] < g.rect[1] && near(in[i + 1].rect[2], g.rect[2]))
      continue;
    const char32_t c = render::font_cell_char(static_cast<uint32_t>(g.glyph[0]));
    const Rgba colour = {g.color[0], g.color[1], g.color[2], g.color[3]};
    bool joined = false;
    if (last) {
      ShownText& t = out.texts.back();
      const render::GIn& p = in[*last];
      const float advance = 0.92f * p.rect[2];
      const float steps = (g.rect[0] - p.rect[0]) / advance;
      const float whole = std::round(steps);
      if (p.rect[1] == g.rect[1] && p.rect[3] == g.rect[3] && t.colour == colour && whole >= 1 &&
          std::fabs(steps - whole) < 1e-3f) {
        t.text.append(static_cast<size_t>(whole) - 1, ' ');
        utf8_append(t.text, c);
        joined = true;
      }
    }
    if (!joined) {
      ShownText t;
      utf8_append(t.text, c);
      t.x = g.rect[0];
      t.y = g.rect[1];
      t.height = g.rect[3];
      t.colour = colour;
      t.first = i > 0 && in[i - 1].glyph[0] == g.glyph[0] ? i - 1 : i;
      out.texts.push_back(std::move(t));
    }
    last = i;
  }
  return out;
}

}  // namespace orvessa::test
