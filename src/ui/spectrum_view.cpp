// Sections: the tab's buttons and labels; the plot (zoom, ranges, grid,
// guides, curve, hover readout).
#include "ui/spectrum_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "base/format.h"
#include "base/text.h"
#include "science/atmosphere_tables.h"
#include "ui/text_draw.h"
#include "ui/widgets.h"
#include "ui/workspace_text.h"

namespace orvessa {

namespace {

constexpr Rgba PLOT_FILL = {0.018f, 0.025f, 0.043f, 1.0f};
constexpr Rgba GRID_COLOUR = {0.1f, 0.14f, 0.2f, 1.0f};
constexpr Rgba GUIDE_COLOUR = {0.47f, 0.35f, 0.12f, 0.6f};
constexpr Rgba CURSOR_COLOUR = {0.65f, 0.76f, 0.88f, 0.6f};
constexpr size_t MAX_JOIN_STEPS = 1024;

constexpr std::string_view NO_SPECTRUM =
    "No atmospheric spectrum is available for this body. Its atmosphere is unknown or too tenuous for this "
    "illustrative model. Import an observed spectrum in Data & sources. Rendered planet appearance does not "
    "establish composition.";
constexpr std::string_view SYNTHETIC_BANNER =
    "SYNTHETIC ILLUSTRATION - approximate molecular bands, not a measured spectrum or retrieval.";
constexpr std::string_view OBSERVED_BANNER =
    "USER-SUPPLIED OBSERVATIONS - source and instrument calibration are not independently verified.";
constexpr std::string_view PLOT_HELP =
    "Wheel over plot to zoom; Reset view shows the full range. Hover for sample and uncertainty. Band guides mark "
    "approximate candidate wavelengths; coincidence alone is not a molecular detection or abundance estimate.";

float clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

// How many samples lie below, and at or below, a wavelength.
size_t count_below(std::span<const SpectrumSample> samples, double wavelength) {
  return static_cast<size_t>(
      std::partition_point(samples.begin(), samples.end(),
                           [wavelength](const SpectrumSample& s) { return s.wavelength_um < wavelength; }) -
      samples.begin());
}
size_t count_up_to(std::span<const SpectrumSample> samples, double wavelength) {
  return static_cast<size_t>(
      std::partition_point(samples.begin(), samples.end(),
                           [wavelength](const SpectrumSample& s) { return s.wavelength_um <= wavelength; }) -
      samples.begin());
}

// The plot rectangle and the ranges of one pass.
struct Plot {
  float px = 0, py = 0, gw = 0, gh = 0, s = 1;
  double a = 0, b = 1;    // wavelengths at the left and right edges
  double y0 = 0, y1 = 1;  // values at the bottom and top edges

  float x_of(double wavelength) const { return px + gw * clamp01((wavelength - a) / (b - a)); }
  float y_of(double value) const { return py + gh - gh * clamp01((value - y0) / (y1 - y0)); }
};

// Column of a position n x (fraction of the range); NaN goes to the first.
size_t column_of(double position, size_t n) {
  if (!(position >= 0.0)) return 0;
  if (position >= static_cast<double>(n - 1)) return n - 1;
  return static_cast<size_t>(position);
}

// What the one pass over the visible slice finds: the values' range with
// their uncertainties, and the smallest and largest value in each of n
// columns of the range (a, b). A spectrum of 100,000 samples is megabytes,
// so it is read once, not once for each.
struct SliceScan {
  double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
  std::vector<std::array<double, 2>> columns;  // min, max; (+inf, -inf) while empty
};

SliceScan scan_slice(std::span<const SpectrumSample> slice, double a, double b, size_t n) {
  SliceScan scan;
  scan.columns.assign(n, {scan.lo, scan.hi});
  const double width = b - a, count = static_cast<double>(n);
  // The samples are sorted, so each column's run is kept in registers until
  // the next column starts: no store waits on the previous one.
  size_t column = 0;
  std::array<double, 2> run = scan.columns[0];
  for (const SpectrumSample& sample : slice) {
    const double v = sample.value;
    const double u = sample.uncertainty ? *sample.uncertainty : 0.0;
    // std::min and std::max keep their first operand against a NaN, so such
    // values take no part; and they need no branch, which noisy data would
    // mispredict half the time.
    scan.lo = std::min(scan.lo, v - u);
    scan.hi = std::max(scan.hi, v + u);
    if (!(sample.wavelength_um >= a && sample.wavelength_um <= b)) continue;
    const size_t c = column_of(count * (sample.wavelength_um - a) / width, n);
    if (c != column) {
      scan.columns[column] = run;
      column = c;
      run = scan.columns[c];
    }
    run[0] = std::min(run[0], v);
    run[1] = std::max(run[1], v);
  }
  scan.columns[column] = run;
  return scan;
}

// Bottom and top of the value axis: the range padded by 7 % (2 % of the
// value for a flat slice).
std::array<double, 2> value_axis(double lo, double hi) {
  if (!(lo <= hi)) lo = hi = 0.0;  // nothing but NaN
  const double pad = hi - lo > 0.0 ? (hi - lo) * 0.07 : std::max(std::fabs(hi), 1e-30) * 0.02;
  return {lo - pad, hi + pad};
}

void draw_grid(UiDrawList& list, const Plot& p) {
  const float s = p.s;
  const int x_decimals = axis_decimals(p.b - p.a), y_decimals = axis_decimals(p.y1 - p.y0);
  for (int j = 0; j <= 4; ++j) {
    const double f = j * 0.25;
    const auto ff = static_cast<float>(f);
    push_rect(list, {p.px, p.py + ff * p.gh, p.gw, s}, GRID_COLOUR);
    push_rect(list, {p.px + ff * p.gw, p.py, s, p.gh}, GRID_COLOUR);
    const std::string y_label = axis_label(p.y1 - f * (p.y1 - p.y0), y_decimals);
    draw_text(list, p.px - 8 * s - text_width(list, 10, y_label), p.py + ff * p.gh - 5 * s, 10, DIM_TEXT_COLOUR,
              y_label);
    const std::string x_label = axis_label(p.a + f * (p.b - p.a), x_decimals);
    draw_text(list, p.px + ff * p.gw - text_width(list, 10, x_label) / 2, p.py + p.gh + 8 * s, 10, DIM_TEXT_COLOUR,
              x_label);
  }
  constexpr std::string_view title = "Wavelength (micrometres / um)";
  draw_text(list, p.px + p.gw / 2 - text_width(list, 11, title) / 2, p.py + p.gh + 27 * s, 11, TEXT_COLOUR, title);
}

// In table order: a label is placed only clear of the last labelled line,
// so an earlier row can hide the label of a shorter wavelength.
void draw_band_guides(UiDrawList& list, const Plot& p) {
  const float s = p.s;
  std::optional<float> last_label;
  for (const MolecularBand& band : MOLECULAR_BANDS) {
    if (!(band.centre_um >= p.a && band.centre_um <= p.b)) continue;
    const float x = p.x_of(band.centre_um);
    push_rect(list, {x, p.py, s, p.gh}, GUIDE_COLOUR);
    if (last_label && !(x > *last_label + 42 * s)) continue;
    draw_text_box(list, x + 3 * s, p.py + 4 * s, std::max(p.px + p.gw - x - 5 * s, 0.0f), 10, AMBER_COLOUR,
                  band.molecule);
    last_label = x;
  }
}

// The smallest and largest value in each column of two pixels, one bar per
// column that has any, joined to the previous bar by a line of dots.
void draw_curve(UiDrawList& list, const Plot& p, const std::vector<std::array<double, 2>>& columns) {
  const float s = p.s;
  const size_t n = columns.size();
  const float dot = 1.5f * s;
  std::optional<std::array<float, 2>> previous;
  for (size_t c = 0; c < n; ++c) {
    if (!std::isfinite(columns[c][0])) continue;
    const float x = p.px + p.gw * static_cast<float>((static_cast<double>(c) + 0.5) / static_cast<double>(n));
    const float top = p.y_of(columns[c][1]), bottom = p.y_of(columns[c][0]);
    push_rect(list, {x, top, dot, std::max(bottom - top, dot)}, ACCENT_COLOUR);
    const float middle = (top + bottom) / 2;
    if (previous) {
      const float dx = x - (*previous)[0], dy = middle - (*previous)[1];
      const double steps = std::ceil(std::max(std::fabs(dx), std::fabs(dy)) * 0.5);
      const auto k = static_cast<size_t>(std::clamp(steps, 1.0, static_cast<double>(MAX_JOIN_STEPS)));
      for (size_t i = 0; i <= k; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(k);
        push_rect(list, {(*previous)[0] + dx * f - dot / 2, (*previous)[1] + dy * f - dot / 2, dot, dot},
                  ACCENT_COLOUR);
      }
    }
    previous = {x, middle};
  }
}

void draw_hover(UiContext& ctx, const Plot& p, std::span<const SpectrumSample> samples) {
  UiDrawList& list = ctx.list;
  const float s = p.s;
  const double wavelength = p.a + (p.b - p.a) * (ctx.input.x - p.px) / p.gw;
  const SpectrumSample& sample = samples[nearest_sample(samples, wavelength)];
  const float xs = p.x_of(sample.wavelength_um), ys = p.y_of(sample.value);
  push_rect(list, {xs, p.py, s, p.gh}, CURSOR_COLOUR);
  push_rect(list, {xs - 3 * s, ys - 3 * s, 6 * s, 6 * s}, TEXT_COLOUR);
  if (sample.uncertainty) {
    const float top = p.y_of(sample.value + *sample.uncertainty), bottom = p.y_of(sample.value - *sample.uncertainty);
    push_rect(list, {xs, top, 2 * s, std::max(bottom - top, s)}, TEXT_COLOUR);
    push_rect(list, {xs - 4 * s, bottom, 8 * s, s}, TEXT_COLOUR);
    push_rect(list, {xs - 4 * s, top, 8 * s, s}, TEXT_COLOUR);
  }
  const std::string text = sample_readout(sample);
  const float bw = std::min(text_width(list, 11, text), p.gw - 12 * s);
  const float tx = std::max(std::min(xs + 10 * s, p.px + p.gw - bw - 12 * s), p.px + 4 * s);
  push_rect(list, {tx - 4 * s, p.py + p.gh - 25 * s, bw + 8 * s, 22 * s}, WORKSPACE_FILL);
  draw_text_box(list, tx, p.py + p.gh - 20 * s, bw, 11, TEXT_COLOUR, text);
}

void draw_plot(SpectroscopyWorkspace& ws, UiContext& ctx, std::span<const SpectrumSample> samples, Plot p) {
  const double lo = samples.front().wavelength_um, hi = samples.back().wavelength_um;
  const std::array<double, 2> shown = ws.view.value_or(std::array<double, 2>{lo, hi});
  p.a = shown[0];
  p.b = shown[1];
  const bool over = pointer_in(ctx, {p.px, p.py, p.gw, p.gh});
  const float wheel = ctx.input.wheel;
  if (over && wheel != 0.0f && !std::isnan(wheel)) {
    const double t = std::clamp(static_cast<double>((ctx.input.x - p.px) / p.gw), 0.0, 1.0);
    ws.view = zoomed_view(shown, lo, hi, wheel, t);
    p.a = (*ws.view)[0];
    p.b = (*ws.view)[1];
  }
  // One sample beyond each end, so the curve runs on to the frame's edges.
  const size_t below = count_below(samples, p.a);
  const size_t start = below > 0 ? below - 1 : 0;
  const size_t end = std::min(count_up_to(samples, p.b) + 1, samples.size());
  const std::span<const SpectrumSample> slice = samples.subspan(start, end - start);
  const size_t columns = std::max<size_t>(whole_steps(p.gw * 0.5f, 1.0f), 1);  // one per two pixels
  const SliceScan scan = scan_slice(slice, p.a, p.b, columns);
  const std::array<double, 2> axis = value_axis(scan.lo, scan.hi);
  p.y0 = axis[0];
  p.y1 = axis[1];

  draw_grid(ctx.list, p);
  if (ws.band_guides) draw_band_guides(ctx.list, p);
  draw_curve(ctx.list, p, scan.columns);
  if (over) draw_hover(ctx, p, samples);
}

}  // namespace

// ---- The tab ----------------------------------------------------------------------

void draw_spectrum_tab(SpectroscopyWorkspace& ws, UiContext& ctx, const UiRect& area, float s) {
  UiDrawList& list = ctx.list;
  const float cx = area.x, cy = area.y, cw = area.w, ch = area.h;
  if (ws.synthetic && button(ctx, cx, cy, 186 * s, 28 * s, "Synthetic illustration", !ws.show_imported)) {
    ws.show_imported = false;
    ws.view.reset();
  }
  if (ws.imported && button(ctx, cx + 194 * s, cy, 184 * s, 28 * s, "Imported CSV", ws.show_imported)) {
    ws.show_imported = true;
    ws.view.reset();
  }
  if (button(ctx, cx + cw - 138 * s, cy, 138 * s, 28 * s, ws.band_guides ? "Band guides: on" : "Band guides: off",
             ws.band_guides))
    ws.band_guides = !ws.band_guides;

  const std::optional<Spectrum>& shown = ws.show_imported ? ws.imported : ws.synthetic;
  if (!shown) {
    draw_text_panel(list, {cx, cy + 56 * s, cw, ch - 56 * s}, 14, TEXT_COLOUR, NO_SPECTRUM);
    return;
  }
  const bool synthetic = shown->origin == SpectrumOrigin::Illustrative;
  draw_text_box(list, cx, cy + 38 * s, cw, 12, synthetic ? AMBER_COLOUR : ACCENT_COLOUR,
                synthetic ? SYNTHETIC_BANNER : OBSERVED_BANNER);
  // A source may be megabytes long: only what the line can show is copied.
  const float info_width = cw - 110 * s;
  const std::string info = fmt::format("{}  |  {} samples  |  {}", quantity_label(shown->quantity),
                                       shown->samples.size(),
                                       first_chars(shown->source, text_box_chars(list, info_width, 12) + 1));
  draw_text_box(list, cx, cy + 58 * s, info_width, 12, DIM_TEXT_COLOUR, info);
  if (button(ctx, cx + cw - 94 * s, cy + 56 * s, 94 * s, 24 * s, "Reset view", false)) ws.view.reset();

  Plot plot;
  plot.px = cx + 72 * s;
  plot.py = cy + 102 * s;
  plot.gw = cw - 92 * s;
  // 20 units shorter than the axis labels and title below it need: at 174
  // the title's line fell on the help text's first line.
  plot.gh = std::max(ch - 194 * s, 64 * s);
  plot.s = s;
  push_rect(list, {plot.px, plot.py, plot.gw, plot.gh}, PLOT_FILL);
  const std::vector<SpectrumSample>& samples = shown->samples;
  if (samples.size() >= 2 && samples.back().wavelength_um > samples.front().wavelength_um)
    draw_plot(ws, ctx, samples, plot);
  draw_text_panel(list, {cx, cy + ch - 51 * s, cw, 48 * s}, 11, DIM_TEXT_COLOUR, PLOT_HELP);
}

// ---- The plot's pieces ---------------------------------------------------------------

std::array<double, 2> zoomed_view(std::array<double, 2> shown, double lo, double hi, double d, double t) {
  const double full = hi - lo;
  const double smallest =
      std::min(full, std::max(full * 1e-4, 4 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(hi), 1.0)));
  const double span = std::clamp((shown[1] - shown[0]) * std::exp(-0.18 * d), smallest, full);
  if (!(span < full)) return {lo, hi};
  const double a = std::clamp(shown[0] + (shown[1] - shown[0]) * t - span * t, lo, std::max(hi - span, lo));
  return {a, std::min(a + span, hi)};
}

int axis_decimals(double span) {
  if (!(span > 0.0)) return 4;
  return static_cast<int>(std::clamp(2.0 - std::floor(std::log10(span)), 0.0, 10.0));
}

std::string axis_label(double v, int decimals) {
  const double m = std::fabs(v);
  if (v != 0.0 && (m < 0.001 || m >= 1e6)) return format_sci(v, 5);
  return format_fixed(v, decimals);
}

size_t nearest_sample(std::span<const SpectrumSample> samples, double wavelength_um) {
  const size_t i = std::min(count_below(samples, wavelength_um), samples.size() - 1);
  if (i == 0) return 0;
  const double above = std::fabs(samples[i].wavelength_um - wavelength_um);
  const double below = std::fabs(wavelength_um - samples[i - 1].wavelength_um);
  return above < below ? i : i - 1;
}

std::string sample_readout(const SpectrumSample& sample) {
  if (!sample.uncertainty)
    return fmt::format("{} um  {}  (no uncertainty)", format_fixed(sample.wavelength_um, 8), format_sci(sample.value, 8));
  return fmt::format("{} um  {} +/- {}", format_fixed(sample.wavelength_um, 8), format_sci(sample.value, 8),
                     format_sci(*sample.uncertainty, 6));
}

}  // namespace orvessa
