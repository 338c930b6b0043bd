#include "ui/search_window.h"

#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "data/catalogue_state.h"
#include "sim/autopilot.h"
#include "update/update_config.h"
#include "ui/text_draw.h"
#include "ui/widgets.h"

namespace orvessa {

namespace {

constexpr float BAND = 30.0f;
constexpr size_t MAX_ROWS = 12;
constexpr float ROW_SIZE = 14.0f;
constexpr float HINT_SIZE = 12.0f;
constexpr float NO_MATCH_SIZE = 13.0f;

constexpr std::string_view PLACEHOLDER = "Find a planet, star, moon, galaxy...";
constexpr std::string_view HINT = "Type a name | Up/Down or wheel | Enter/click to fly | Esc closes";
constexpr std::string_view NO_MATCH = "No matching body. Try another name or catalogue ID.";
constexpr std::string_view BUILT_IN_ONLY = "Solar System + built-in stars. Download real catalogues in Esc > Updates.";
// A build without an update host downloads nothing: no offer it cannot keep.
constexpr std::string_view BUILT_IN_ONLY_NO_DOWNLOAD = "Solar System + built-in stars.";

// The top of a text of size z in the band starting at `top`.
float text_top(float top, float z, float s) { return top + (BAND * s - z * s) / 2 - s; }

std::string footer(size_t n) {
  if (universe_seed() != 0 || !star_catalogue())
    return std::string(update_config()->feed_url.empty() ? BUILT_IN_ONLY_NO_DOWNLOAD : BUILT_IN_ONLY);
  return fmt::format("{} result{} | Planets fly directly to the selected world", n, n == 1 ? "" : "s");
}

// The wheel moves the highlight one row a frame, whatever its amount: up
// towards the first row.
void wheel_highlight(Sim& sim, float wheel, size_t n) {
  size_t& h = sim.search_highlight;
  if (wheel > 0) h = h > 0 ? h - 1 : 0;
  else h = h + 1;
  h = std::min(h, n > 0 ? n - 1 : 0);
}

struct Geometry {
  UiRect window;
  size_t rows = 0;   // room for this many result rows
  size_t shown = 0;  // rows drawn
};

Geometry geometry(const Sim& sim, float s, float W, float H) {
  Geometry g;
  const float w = std::min(W - 24 * s, 760 * s);
  // A window too low for any row still shows one.
  g.rows = std::clamp<size_t>(whole_steps(H - 180 * s, BAND * s), 1, MAX_ROWS);
  g.shown = std::min(g.rows, sim.search_results.size());
  g.window = {(W - w) / 2, 64 * s, w, static_cast<float>(g.shown > 0 ? g.shown + 3 : 4) * BAND * s};
  return g;
}

}  // namespace

UiRect search_window_rect(const Sim& sim, float s, float W, float H) { return geometry(sim, s, W, H).window; }

void draw_search_window(Sim& sim, UiContext& ctx, float W, float H) {
  const float s = ctx.scale;
  const size_t n = sim.search_results.size();
  const Geometry g = geometry(sim, s, W, H);
  const auto [x, y, w, h] = g.window;
  const size_t r = g.rows, k = g.shown;
  const size_t c = std::max<size_t>(1, whole_steps(w - 40 * s, glyph_advance(ctx.list, ROW_SIZE)));

  panel(ctx, x, y, w, h, WINDOW_FILL);
  const UiInput& in = ctx.input;
  const bool wheel = in.wheel > 0 || in.wheel < 0;
  if (pointer_in(ctx, {x, y, w, h})) {
    if (in.pressed || in.held || wheel) ctx.click_consumed = true;
    if (wheel) wheel_highlight(sim, in.wheel, n);
  }

  const std::string& query = *sim.search_text;
  const float query_top = y + 3 * s;
  const std::string shown = query.empty() ? std::string(PLACEHOLDER) : text_with_caret(query, c);
  // Selected (Ctrl+A), the query lies on the mark of a selected text field.
  if (sim.search_selected && !query.empty())
    push_rect(ctx.list, {x + 10 * s, query_top + 4 * s, text_width(ctx.list, ROW_SIZE, shown) + 4 * s, BAND * s - 8 * s},
              with_alpha(ACTIVE_FILL, 1.0f));
  draw_text(ctx.list, x + 12 * s, text_top(query_top, ROW_SIZE, s), ROW_SIZE, TEXT_COLOUR, shown);
  draw_text(ctx.list, x + 12 * s, text_top(y + BAND * s, HINT_SIZE, s), HINT_SIZE, DIM_TEXT_COLOUR, HINT);

  // The highlighted row is always shown, at the bottom once past the first page.
  const size_t first = sim.search_highlight > r - 1 ? sim.search_highlight - (r - 1) : 0;
  std::optional<Target> pick;
  for (size_t j = 0; j < k && first + j < n; ++j) {
    const size_t i = first + j;
    const float top = y + static_cast<float>(j + 2) * BAND * s;
    const bool hovered = pointer_in(ctx, {x, top, w, BAND * s});
    if (i == sim.search_highlight) push_rect(ctx.list, {x + 4 * s, top, w - 8 * s, BAND * s}, ACTIVE_FILL);
    else if (hovered) push_rect(ctx.list, {x + 4 * s, top, w - 8 * s, BAND * s}, HOVER_FILL);
    draw_text(ctx.list, x + 14 * s, text_top(top, ROW_SIZE, s), ROW_SIZE, TEXT_COLOUR,
              truncate_chars(sim.search_results[i].text, c));
    if (hovered && in.pressed) {
      pick = sim.search_results[i].target;
      ctx.click_consumed = true;
    }
  }
  if (n == 0)
    draw_text(ctx.list, x + 14 * s, text_top(y + 2 * BAND * s, NO_MATCH_SIZE, s), NO_MATCH_SIZE, DIM_TEXT_COLOUR,
              NO_MATCH);
  draw_text(ctx.list, x + 12 * s, text_top(y + h - BAND * s, HINT_SIZE, s), HINT_SIZE, DIM_TEXT_COLOUR,
            truncate_chars(footer(n), c));

  if (pick) {
    sim.search_text.reset();
    go_to_target(sim, *pick);
  }
}

}  // namespace orvessa
