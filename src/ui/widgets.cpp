// Sections: frame and button; settings rows; text field and option selector;
// scrolling lists.
#include "ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/format.h"
#include "base/text.h"
#include "ui/text_draw.h"

namespace orvessa {

namespace {

constexpr float LABEL_SIZE = 14.0f;
constexpr float ROW_INSET = 10.0f;  // a row's label from its left edge and from its control
constexpr float VALUE_SIZE = 13.0f;
constexpr Rgba TRACK_COLOUR = {0.14f, 0.16f, 0.22f, 1.0f};
constexpr Rgba SWITCH_OFF = {0.12f, 0.13f, 0.17f, 1.0f};
// A row's stripe in result_list is 40 units high, so this pitch leaves 3 units between one stripe
// and the next.
constexpr float RESULT_PITCH = 43.0f;
constexpr float WRAPPED_PITCH = 18.0f;  // (12 + 6): wrapped text of size 12
constexpr std::string_view NO_RESULTS =
    "No scalar quantities are available. Notes and Plot may contain more information.";

bool clicked(const UiContext& ctx, bool hovered) { return hovered && ctx.input.pressed; }

// The row highlight and the label shared by the settings rows. The label
// keeps a gap from `end`, where the row's control begins.
bool row_start(UiContext& ctx, float x, float y, float w, float h, std::string_view label, float end) {
  const float s = ctx.scale;
  const bool hovered = pointer_in(ctx, {x, y, w, h});
  // Pushed before the label and before the caller's control, so the highlight lies under both.
  if (hovered) push_rect(ctx.list, {x, y, w, h}, HOVER_FILL);
  const float left = x + ROW_INSET * s;
  // The label gets what is left between the two insets: with x 0, scale 1 and end 300 it starts at
  // 10 and may be 280 wide. It is held to one line, so the pitch of 0 has no effect.
  draw_fitted_text(ctx.list, left, band_top(y, h, LABEL_SIZE, s), LABEL_SIZE, TEXT_COLOUR, end - ROW_INSET * s - left,
                   label, 1, 0.0f);
  return hovered;
}

// round(-3 x wheel), halves away from zero, as a signed 64-bit step: NaN is
// 0 and values beyond the range saturate.
int64_t wheel_rows(float wheel) {
  const double d = std::round(-3.0 * static_cast<double>(wheel));
  // Tested before the comparisons, which are false for NaN and would let it through to the cast.
  if (std::isnan(d)) return 0;
  // 9.2e18 lies a little below 2^63, so whatever passes both range tests converts to int64_t
  // without overflow.
  if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

// Moves a list position by a signed step, stopping at 0 and at the largest size_t instead of
// wrapping: 2 with a step of -3 gives 0. The upper end of the list is not known here; scroll_list
// clamps to it afterwards.
size_t add_saturating(size_t first, int64_t d) {
  if (d < 0) {
    // The smallest int64_t has no positive counterpart, so negating it would overflow; its
    // magnitude 2^63 is written out instead.
    const uint64_t back = d == std::numeric_limits<int64_t>::min() ? uint64_t{1} << 63 : static_cast<uint64_t>(-d);
    return first > back ? first - back : 0;
  }
  const auto forward = static_cast<uint64_t>(d);
  // The step is compared with the room left above `first`, because the sum itself could wrap
  // before it was tested.
  return std::numeric_limits<size_t>::max() - first < forward ? std::numeric_limits<size_t>::max() : first + forward;
}

}  // namespace

float band_top(float y, float h, float z, float s) { return y + (h - z * s) / 2 - s; }

// ---- Frame and button ----------------------------------------------------------

void panel(UiContext& ctx, float x, float y, float w, float h, const Rgba& fill) {
  // The flag is only ever raised here, never cleared, so one hovered panel is enough to mark the
  // whole pass.
  if (pointer_in(ctx, {x, y, w, h})) ctx.pointer_over_ui = true;
  if (ctx.panels) ctx.panels->push_back({x, y, w, h});
  const float t = ctx.scale;
  // The fill goes first and the four edges over it. The edges lie inside the rectangle, so the
  // border adds nothing to the size.
  push_rect(ctx.list, {x, y, w, h}, fill);
  push_rect(ctx.list, {x, y, w, t}, BORDER_COLOUR);
  push_rect(ctx.list, {x, y + h - t, w, t}, BORDER_COLOUR);
  push_rect(ctx.list, {x, y, t, h}, BORDER_COLOUR);
  push_rect(ctx.list, {x + w - t, y, t, h}, BORDER_COLOUR);
}

bool button(UiContext& ctx, float x, float y, float w, float h, std::string_view caption, bool active) {
  const float s = ctx.scale;
  const bool hovered = pointer_in(ctx, {x, y, w, h});
  panel(ctx, x, y, w, h, active ? ACTIVE_FILL : hovered ? HOVER_FILL : IDLE_FILL);
  // Inside the border, a scale unit clear of it on either side.
  const std::string shown = fit_text_lines(ctx.list, LABEL_SIZE, w - 4 * s, caption, 1).front();
  // Centred by the width of the fitted text, not of the full caption, so a shortened caption sits
  // in the middle too.
  draw_text(ctx.list, x + (w - text_width(ctx.list, LABEL_SIZE, shown)) / 2, y + (h - LABEL_SIZE * s) / 2 - s,
            LABEL_SIZE, active || hovered ? TEXT_COLOUR : DIM_TEXT_COLOUR, shown);
  if (!clicked(ctx, hovered)) return false;
  ctx.click_consumed = true;
  return true;
}

// ---- Settings rows ---------------------------------------------------------------

bool choice_row(UiContext& ctx, float x, float y, float w, float h, std::string_view label, uint32_t& index,
                std::span<const std::string_view> choices) {
  const float s = ctx.scale;
  const auto count = static_cast<uint32_t>(choices.size());
  const std::string value = fmt::format("<  {}  >", index < count ? choices[index] : std::string_view("?"));
  const float vw = text_width(ctx.list, VALUE_SIZE, value);
  const float vx = x + w - vw - 10 * s;
  const bool hovered = row_start(ctx, x, y, w, h, label, vx);
  draw_text(ctx.list, vx, band_top(y, h, VALUE_SIZE, s), VALUE_SIZE, hovered ? ACCENT_COLOUR : DIM_TEXT_COLOUR, value);
  // The zero test also guards the remainders below. With 4 choices, stepping back from 0 gives (0
  // + 3) % 4 = 3; an index of 7 goes back to 2 or forward to 0, so a click brings a stray index
  // into range.
  if (!clicked(ctx, hovered) || count == 0) return false;
  // 32-bit unsigned arithmetic, wrapping as the stored index does.
  if (ctx.input.x < vx + 0.3f * vw) index = static_cast<uint32_t>(index + count - 1u) % count;
  else index = static_cast<uint32_t>(index + 1u) % count;
  ctx.click_consumed = true;
  return true;
}

// Draws the value as it was on entry and only then applies dragging and the wheel, so a change
// shows in the next frame's drawing. There is no return value: the caller sees the change in
// `value` itself.
void slider_row(UiContext& ctx, float x, float y, float w, float h, std::string_view label, double& value, double min,
                double max, bool logarithmic, SliderFormat format, double steps_per_unit) {
  const float s = ctx.scale;
  // The track takes 38 % of the row and ends 90 units before its right edge, where the value text
  // goes. For w 400 and scale 1 it is 152 long, starting 158 from the left edge.
  const float tl = 0.38f * w;
  const float tx = x + w - tl - 90 * s;
  const bool hovered = row_start(ctx, x, y, w, h, label, tx);
  // On a logarithmic track equal distances are equal ratios: from 1 to 100, the middle is 10.
  const double lo = logarithmic ? std::log(min) : min, hi = logarithmic ? std::log(max) : max;
  auto position = [=](double v) { return ((logarithmic ? std::log(v) : v) - lo) / (hi - lo); };
  auto value_at = [=](double t) {
    const double v = logarithmic ? std::exp(lo + t * (hi - lo)) : lo + t * (hi - lo);
    // Divided, not multiplied by the step: 57 / 100 is the double nearest
    // 0.57, where 57 x 0.01 is not.
    return steps_per_unit > 0.0 ? std::clamp(std::round(v * steps_per_unit) / steps_per_unit, min, max) : v;
  };
  const std::string text = format(value);  // the value as it was on entry
  // Clamped for drawing only: a value outside the range puts the knob at an end of the track but
  // is not itself changed.
  const auto t = static_cast<float>(std::clamp(position(value), 0.0, 1.0));

  const float ty = y + h / 2 - 2 * s;
  push_rect(ctx.list, {tx, ty, tl, 4 * s}, TRACK_COLOUR);
  push_rect(ctx.list, {tx, ty, t * tl, 4 * s}, with_alpha(ACTIVE_FILL, 1.0f));
  const float k = 7 * s;
  // The square is centred on the end of the filled part and on the middle of the track, which is 4
  // units high.
  push_rect(ctx.list, {tx + t * tl - k / 2, ty + 2 * s - k / 2, k, k},
            with_alpha(hovered ? ACCENT_COLOUR : TEXT_COLOUR, 1.0f));
  draw_text(ctx.list, x + w - text_width(ctx.list, VALUE_SIZE, text) - 10 * s, band_top(y, h, VALUE_SIZE, s),
            VALUE_SIZE, DIM_TEXT_COLOUR, text);

  // Dragging: tested afresh every frame, so leaving the zone ends the drag.
  if (ctx.input.held && pointer_in(ctx, {tx - 8 * s, y, tl + 16 * s, h})) {
    // The drag zone reaches 8 units past both ends of the track, and the clamp turns those margins
    // into exactly 0 and 1, which makes the extremes easy to hit.
    const double u = std::clamp(static_cast<double>((ctx.input.x - tx) / tl), 0.0, 1.0);
    const double v = value_at(u);
    // Going through the logarithm and back can alter the last digits, so differences this small
    // leave the stored value alone.
    if (std::fabs(v - value) > 1e-12) value = v;
    ctx.click_consumed = true;
  }
  if (hovered && !ctx.wheel_consumed && ctx.input.wheel != 0.0f) {
    // The position is computed afresh because the drag above may just have changed the value. From
    // 0 to 1 with 100 steps per unit, one positive notch takes 0.57 to 0.59.
    const double u = std::clamp(position(value) + 0.02 * ctx.input.wheel, 0.0, 1.0);
    value = value_at(u);
    ctx.click_consumed = true;
  }
}

void toggle_row(UiContext& ctx, float x, float y, float w, float h, std::string_view label, bool& value) {
  const float s = ctx.scale;
  const float sx = x + w - 54 * s, sy = y + (h - 20 * s) / 2;
  const bool hovered = row_start(ctx, x, y, w, h, label, sx);
  push_rect(ctx.list, {sx, sy, 42 * s, 20 * s}, value ? with_alpha(ACTIVE_FILL, 1.0f) : SWITCH_OFF);
  // The 16-unit knob keeps 2 units from either end of the 42-unit switch: off it starts at 2, on
  // it starts at 24 and ends at 40.
  push_rect(ctx.list, {sx + (value ? 24 : 2) * s, sy + 2 * s, 16 * s, 16 * s},
            with_alpha(value ? ACCENT_COLOUR : DIM_TEXT_COLOUR, 1.0f));
  // A click anywhere in the row counts, not just one on the switch.
  if (!clicked(ctx, hovered)) return;
  value = !value;
  ctx.click_consumed = true;
}

// ---- Text field and option selector --------------------------------------------

bool text_field(UiContext& ctx, const UiRect& r, std::string_view text, bool focused, bool selected) {
  const float s = ctx.scale;
  const bool hovered = pointer_in(ctx, r);
  panel(ctx, r.x, r.y, r.w, r.h, focused ? HOVER_FILL : IDLE_FILL);
  // Between the panel and the text in painting order, so the mark covers the fill and the text
  // stays readable on it.
  if (selected) push_rect(ctx.list, {r.x + 5 * s, r.y + 4 * s, r.w - 10 * s, r.h - 8 * s}, with_alpha(ACTIVE_FILL, 1.0f));
  // Measured 4 units narrower than the label rectangle below, which leaves room for the part of
  // the last cell that the advance does not count.
  const size_t n = whole_steps(r.w - 18 * s, glyph_advance(ctx.list, VALUE_SIZE));
  std::string shown;
  Rgba colour = TEXT_COLOUR;
  if (focused) {
    shown = text_with_caret(text, n);
  } else if (!text.empty()) {
    shown = truncate_chars(text, n);
    colour = DIM_TEXT_COLOUR;
  } else {
    shown = "Click to enter...";
    colour = DIM_TEXT_COLOUR;
  }
  draw_label_clipped(ctx.list, s, {r.x + 7 * s, r.y, r.w - 14 * s, r.h}, VALUE_SIZE, colour, shown);
  if (!clicked(ctx, hovered)) return false;
  ctx.click_consumed = true;
  return true;
}

bool option_selector(UiContext& ctx, const UiRect& r, size_t& index, std::span<const std::string> options) {
  const size_t count = options.size();
  // Returning here leaves `index` untouched, draws nothing and keeps count - 1 from wrapping in
  // the next line.
  if (count == 0) return false;
  index = std::min(index, count - 1);
  const float s = ctx.scale;
  const float b = 27 * s;
  // Both buttons are called before either result is looked at, since the call is also what draws
  // them.
  const bool back = button(ctx, r.x, r.y, b, r.h, "<", false);
  const bool forward = button(ctx, r.x + r.w - b, r.y, b, r.h, ">", false);
  panel(ctx, r.x + b + 3 * s, r.y, r.w - 2 * b - 6 * s, r.h, IDLE_FILL);
  draw_label_clipped(ctx.list, s, {r.x + b + 10 * s, r.y, r.w - 2 * b - 20 * s, r.h}, VALUE_SIZE, TEXT_COLOUR,
                     options[index]);
  if (back) {
    index = (index + count - 1) % count;
    // Should both report a click, the two steps cancel out, yet the result is still true.
    if (forward) index = (index + 1) % count;
    return true;
  }
  if (!forward) return false;
  index = (index + 1) % count;
  return true;
}

// ---- Scrolling lists -------------------------------------------------------------

void scroll_list(UiContext& ctx, const UiRect& r, size_t& first, size_t total, size_t visible) {
  const float s = ctx.scale;
  if (pointer_in(ctx, r) && ctx.input.wheel != 0.0f) {
    first = add_saturating(first, wheel_rows(ctx.input.wheel));
    ctx.click_consumed = true;
  }
  // With no visible rows the limit is still total - 1, so `first` stays a valid index of a list
  // that is not empty.
  const size_t keep = std::max<size_t>(visible, 1);
  // Applied on every call, not just after a scroll, so a list that has become shorter pulls
  // `first` back. With 10 rows and 4 visible it is at most 6.
  first = std::min(first, total > keep ? total - keep : 0);
  // Past this line total - visible is above zero, as the division below needs. The negated
  // comparison also turns away a NaN height.
  if (total <= visible || !(r.h > 0.0f)) return;
  push_rect(ctx.list, {r.x + r.w - 3 * s, r.y, 2 * s, r.h}, BORDER_COLOUR);
  // The thumb's share of the bar is the visible share of the rows, at least 8 units but no taller
  // than the bar: 5 of 20 rows in a height of 200 give 50.
  const float th = std::min(std::max(r.h * static_cast<float>(visible) / static_cast<float>(total), 8 * s), r.h);
  // In that example `first` runs up to 15, which puts the thumb at 150, flush with the bottom.
  const float at = static_cast<float>(first) / static_cast<float>(total - visible) * (r.h - th);
  push_rect(ctx.list, {r.x + r.w - 3 * s, r.y + at, 2 * s, th}, with_alpha(ACTIVE_FILL, 1.0f));
}

void result_list(UiContext& ctx, const UiRect& r, std::span<const ResultRow> rows, size_t& first) {
  const float s = ctx.scale;
  const float pitch = RESULT_PITCH * s;
  const size_t visible = whole_steps(r.h, pitch);
  // Must come before the rows are read, because it brings `first` into range for the current
  // number of rows.
  scroll_list(ctx, r, first, rows.size(), visible);
  if (rows.empty()) {
    draw_wrapped_text(ctx.list, s, r, 13.0f, DIM_TEXT_COLOUR, NO_RESULTS, 0);
    return;
  }
  for (size_t i = 0; i < visible && first + i < rows.size(); ++i) {
    const ResultRow& row = rows[first + i];
    const float ry = r.y + pitch * static_cast<float>(i);
    // The stripes stay on the screen positions while the rows scroll under them.
    if (i % 2 == 0) push_rect(ctx.list, {r.x, ry, r.w - 7 * s, 40 * s}, IDLE_FILL);
    // The text ends 15 units from the right edge and the stripe 7, so both keep clear of the
    // scroll bar in the last 3.
    draw_label_clipped(ctx.list, s, {r.x + 7 * s, ry + 2 * s, r.w - 22 * s, 17 * s}, 12.0f, DIM_TEXT_COLOUR, row.label);
    draw_label_clipped(ctx.list, s, {r.x + 7 * s, ry + 20 * s, r.w - 22 * s, 18 * s}, LABEL_SIZE, ACCENT_COLOUR,
                       fmt::format("{} {}", format_value(row.value), row.unit));
  }
}

void wrapped_text_box(UiContext& ctx, const UiRect& r, std::string_view text, size_t& first) {
  const float s = ctx.scale;
  // This wrap only counts lines; draw_wrapped_text wraps again. Both use the width less 8 units,
  // which also leaves the scroll bar free, and they must stay equal or the scroll limit would not
  // match the lines drawn.
  const size_t n = std::max<size_t>(whole_steps(r.w - 8 * s, glyph_advance(ctx.list, 12.0f)), 1);
  const size_t lines = wrap_text(text, n).size();
  scroll_list(ctx, r, first, lines, whole_steps(r.h, WRAPPED_PITCH * s));
  draw_wrapped_text(ctx.list, s, {r.x, r.y, r.w - 8 * s, r.h}, 12.0f, DIM_TEXT_COLOUR, text, first);
}

}  // namespace orvessa
