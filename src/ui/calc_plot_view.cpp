#include "ui/calc_plot_view.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/format.h"
#include "ui/text_draw.h"
#include "ui/widgets.h"

namespace orvessa {

namespace {

// The plot's palette is the interface's own; rectangles take the list's opacity.
constexpr Rgba FRAME_FILL = IDLE_FILL;
constexpr Rgba GRID_COLOUR = BORDER_COLOUR;
constexpr Rgba CURVE_COLOUR = ACCENT_COLOUR;
constexpr Rgba CURSOR_COLOUR = ACTIVE_FILL;

constexpr double MAX_COLUMNS = 512.0;
constexpr float LABEL_SIZE = 11.0f;
constexpr float VALUE_SIZE = 10.0f;

bool is_kept(const PlotPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

struct Range {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void add(double a) {
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  bool empty() const { return lo > hi; }
};

// `a` in [0, 1] over the range. A range wider than the largest double (from
// -1e308 to 1e308, say) is scaled down first so that nothing divides by
// infinity; a range of one value puts everything in the middle.
double normalise(double a, const Range& r) {
  if (r.lo == r.hi) return 0.5;
  double u = 0.0;
  if (const double span = r.hi - r.lo; std::isfinite(span)) {
    u = (a - r.lo) / span;
  } else {
    const double m = std::max({std::fabs(r.lo), std::fabs(r.hi), DBL_MIN});
    u = (a / m - r.lo / m) / (r.hi / m - r.lo / m);
  }
  return std::clamp(u, 0.0, 1.0);
}

// The label's right end at `right`, in a box as wide as the text but at most
// `max_w`. A box of exactly the text's width, measured again in floats, can
// come out a hair short of the last character, so a text that fits is drawn
// whole rather than through the cutting routine.
void draw_label_right(UiDrawList& list, float s, float right, float y, float max_w, float h, float z,
                      const Rgba& colour, const std::string& text) {
  const float natural = text_width(list, z, text);
  if (natural <= max_w) {
    draw_text(list, right - natural, y + (h - s * z) / 2 - s, z, colour, text);
    return;
  }
  draw_label_clipped(list, s, {right - max_w, y, max_w, h}, z, colour, text);
}

// The number of pixel columns the curve is reduced to: one per whole pixel of
// the frame's width, 1 to 512.
size_t column_count(float frame_width) {
  const double w = std::floor(static_cast<double>(frame_width));
  if (!(w >= 1.0)) return 1;
  return static_cast<size_t>(std::min(w, MAX_COLUMNS));
}

// The kept points reduced to one column a pixel (at most 512): each column a
// bar over the extent of its normalised y values, neighbouring columns joined
// by short steps between their middles. `t` is one pixel at scale 1.
void draw_curve(UiDrawList& list, std::span<const PlotPoint> points, const Range& xr, const Range& yr,
                const UiRect& frame, float t) {
  const float fx = frame.x, fy = frame.y, fw = frame.w, fh = frame.h;
  const float fb = fy + fh, fr = fx + fw;
  const size_t n_cols = column_count(fw);
  std::vector<Range> columns(n_cols);
  const double last_col = static_cast<double>(n_cols - 1);
  for (const PlotPoint& p : points) {
    if (!is_kept(p)) continue;
    const double c = std::min(std::round(normalise(p.x, xr) * last_col), last_col);
    columns[static_cast<size_t>(c)].add(normalise(p.y, yr));
  }

  const double ix = fx + t, iy = fy + t;
  const double iw = std::max(0.0f, fw - 2 * t), ih = std::max(0.0f, fh - 2 * t);
  const double col_step = iw / std::max(last_col, 1.0);
  auto y_of = [iy, ih](double v) { return iy + (1.0 - v) * ih; };
  auto rect = [&list](double x, double y, double w, double h) {
    push_rect(list, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)},
              CURVE_COLOUR);
  };

  bool have_prev = false;
  size_t prev_col = 0;
  double prev_x = 0.0, prev_mid_y = 0.0;
  for (size_t c = 0; c < n_cols; ++c) {
    const Range& col = columns[c];
    if (col.empty()) continue;
    const double x = ix + static_cast<double>(c) * col_step;
    const double top = y_of(col.hi);
    const double height = std::max<double>((col.hi - col.lo) * ih, t);
    rect(std::min<double>(x, fr - t), top, std::min(t, fw), std::min<double>(height, fb - top));
    const double mid_y = y_of((col.lo + col.hi) / 2);
    if (have_prev) {
      // Never more than 511 steps: there are at most 512 columns.
      const size_t n = c - prev_col;
      const double dx = x - prev_x, dy = mid_y - prev_mid_y;
      for (size_t k = 0; k < n; ++k) {
        const double f = static_cast<double>(k) / static_cast<double>(n);
        const double jx = prev_x + f * dx, jy = prev_mid_y + f * dy;
        rect(jx, jy, std::min<double>(std::max<double>(dx / static_cast<double>(n), t), fr - jx),
             std::min<double>(t, fb - jy));
      }
    }
    have_prev = true;
    prev_col = c;
    prev_x = x;
    prev_mid_y = mid_y;
  }
}

}  // namespace

void draw_calc_plot(UiContext& ctx, const CalcPlot& plot, const UiRect& area) {
  UiDrawList& list = ctx.list;
  const float s = ctx.scale;
  const float t = s;  // one pixel at scale 1

  Range xr, yr;
  size_t kept = 0;
  for (const PlotPoint& p : plot.points) {
    if (!is_kept(p)) continue;
    xr.add(p.x);
    yr.add(p.y);
    ++kept;
  }
  if (kept == 0) {
    draw_label_clipped(list, s, area, 13.0f, DIM_TEXT_COLOUR, "No finite plot samples.");
    return;
  }

  const float px = area.x, py = area.y, pw = area.w, ph = area.h;
  draw_label_clipped(list, s, {px, py, pw, 20 * s}, LABEL_SIZE, DIM_TEXT_COLOUR, plot.y_label);

  const UiRect frame{px + 68 * s, py + 29 * s, pw - 79 * s, ph - 95 * s};
  const float fx = frame.x, fy = frame.y, fw = frame.w, fh = frame.h;
  const float fb = fy + fh, fr = fx + fw;
  panel(ctx, fx, fy, fw, fh, FRAME_FILL);
  for (int k = 1; k <= 3; ++k)
    push_rect(list, {fx, fy + static_cast<float>(k) * fh * 0.25f, fw, 0.6f * s}, GRID_COLOUR);

  draw_label_clipped(list, s, {px, fy, 62 * s, 18 * s}, VALUE_SIZE, DIM_TEXT_COLOUR, format_value(yr.hi));
  draw_label_clipped(list, s, {px, fb - 18 * s, 62 * s, 18 * s}, VALUE_SIZE, DIM_TEXT_COLOUR, format_value(yr.lo));
  draw_label_clipped(list, s, {fx, fb + 7 * s, 0.5f * fw, 17 * s}, VALUE_SIZE, DIM_TEXT_COLOUR, format_value(xr.lo));
  draw_label_right(list, s, fr, fb + 7 * s, 0.5f * fw, 17 * s, VALUE_SIZE, DIM_TEXT_COLOUR, format_value(xr.hi));
  draw_label_clipped(list, s, {fx, fb + 27 * s, fw, 18 * s}, LABEL_SIZE, DIM_TEXT_COLOUR, plot.x_label);

  draw_curve(list, plot.points, xr, yr, frame, t);

  const UiRect footer{px, py + ph - 17 * s, pw, 17 * s};
  if (pointer_in(ctx, frame)) {
    const double u = std::clamp((static_cast<double>(ctx.input.x) - fx) / fw, 0.0, 1.0);
    // The nearest point itself, never a value between points; the earlier of equals.
    const PlotPoint* best = nullptr;
    double best_ux = 0.0, best_d = std::numeric_limits<double>::infinity();
    for (const PlotPoint& p : plot.points) {
      if (!is_kept(p)) continue;
      const double ux = normalise(p.x, xr);
      if (const double d = std::fabs(ux - u); d < best_d) {
        best = &p;
        best_ux = ux;
        best_d = d;
      }
    }
    push_rect(list, {std::min(fx + fw * static_cast<float>(best_ux), fr - t), fy, t, fh}, CURSOR_COLOUR);
    draw_label_clipped(list, s, footer, LABEL_SIZE, TEXT_COLOUR,
                       fmt::format("x = {}   y = {}", format_value(best->x), format_value(best->y)));
  } else {
    draw_label_clipped(list, s, footer, VALUE_SIZE, DIM_TEXT_COLOUR,
                       fmt::format("{} samples | Hover for x / y | Linear axes", kept));
  }
}

}  // namespace orvessa
