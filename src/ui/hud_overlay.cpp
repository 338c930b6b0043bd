// Sections: the texts of the status block; the overlay's parts in drawing order.
#include "ui/hud_overlay.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "base/format.h"
#include "data/download_status.h"
#include "sim/camera_queries.h"
#include "sim/frame_update.h"
#include "sim/object_info.h"
#include "sim/targets.h"
#include "ui/text_draw.h"

namespace orvessa {

namespace {

constexpr Rgba TITLE = {0.45f, 0.78f, 1.0f, 1.0f};
constexpr Rgba BRIGHT = {0.92f, 0.95f, 1.0f, 1.0f};  // time and speed
constexpr Rgba DETAIL = {0.62f, 0.68f, 0.78f, 1.0f};
constexpr Rgba KEY_HINT = {0.5f, 0.6f, 0.7f, 1.0f};
constexpr Rgba AUTOPILOT = {1.0f, 0.78f, 0.35f, 1.0f};
constexpr Rgba HINT_BAR = {0.55f, 0.62f, 0.72f, 0.9f};

constexpr double LIGHT_SPEED = 299792458.0;     // m/s
constexpr double LIGHT_YEAR = 9.4607304725808e15;  // m
constexpr double MPH_PER_MPS = 2.236936;

constexpr float MARGIN = 12.0f;
constexpr float BANNER_SIZE = 16.0f;
// Heights of the centred lines above the window's bottom edge (times the
// scale): the autopilot banner, the status line, and the first announcement,
// one line above the banner; further announcements go up a line each.
constexpr float BANNER_Y = 118.0f;
constexpr float STATUS_Y = 92.0f;
constexpr float MESSAGE_PITCH = BANNER_Y - STATUS_Y;
constexpr float ANNOUNCEMENT_Y = BANNER_Y + MESSAGE_PITCH;
constexpr Rgba STATUS_TEXT = {0.9f, 0.95f, 1.0f, 1.0f};
constexpr float PANEL_MARGIN = 4.0f;  // around a line on its panel
// A message's panel is opaque: the blocks' see-through panel let the
// selection ring still show as a line through the letters.
constexpr Rgba MESSAGE_PANEL = {PANEL_FILL[0], PANEL_FILL[1], PANEL_FILL[2], 1.0f};

// The text at (x, y), its area added to `covered`.
void draw_line(UiDrawList& list, float x, float y, float z, const Rgba& colour, std::string_view text,
               std::vector<UiRect>& covered) {
  draw_text(list, x, y, z, colour, text);
  covered.push_back(text_box(list, x, y, z, text));
}

// The text of size z centred on the window's middle at height y.
void draw_centred(UiDrawList& list, float W, float y, float z, const Rgba& colour, std::string_view text,
                  std::vector<UiRect>& covered) {
  draw_line(list, W / 2 - text_width(list, z, text) / 2, y, z, colour, text, covered);
}

// A message of the status line or an announcement: centred at height y on
// a panel, so that nothing under it (the selection ring) runs through its
// text; both fade out over its last second.
void draw_message(UiDrawList& list, float W, float y, float s, const std::string& text, double seconds_left,
                  std::vector<UiRect>& covered) {
  const auto a = static_cast<float>(std::clamp(seconds_left, 0.0, 1.0));
  const float x = W / 2 - text_width(list, BANNER_SIZE, text) / 2;
  const UiRect box = text_box(list, x, y, BANNER_SIZE, text);
  const float m = PANEL_MARGIN * s;
  const UiRect panel{box.x - m, box.y - m, box.w + 2 * m, box.h + 2 * m};
  push_rect(list, panel, {MESSAGE_PANEL[0], MESSAGE_PANEL[1], MESSAGE_PANEL[2], MESSAGE_PANEL[3] * a});
  draw_text(list, x, y, BANNER_SIZE, {STATUS_TEXT[0], STATUS_TEXT[1], STATUS_TEXT[2], a}, text);
  covered.push_back(panel);
}

// The block with its top-left corner at (x, y), its panel added to `covered`.
void draw_block(UiDrawList& list, float x, float y, std::span<const TextLine> lines, std::vector<UiRect>& covered) {
  const std::array<float, 2> size = text_block_size(list, lines);
  draw_text_block(list, x, y, lines, false);
  covered.push_back({x, y, size[0], size[1]});
}

}  // namespace

// ---- The texts of the status block ----------------------------------------------

std::string rate_text(bool paused, double time_rate, bool wall_clock) {
  if (paused) return "PAUSED";
  if (std::fabs(time_rate - 1.0) < 1e-9 && wall_clock) return "real time";
  // The shortest digits that read back as the same number, never with an
  // exponent (up to 309 digits before the point, 767 after).
  char digits[1100];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, time_rate, std::chars_format::fixed);
  return "x" + std::string(digits, r.ec == std::errc() ? r.ptr : digits);
}

std::string speed_text(double v, bool imperial) {
  const double a = std::fabs(v);
  if (imperial && a < 0.01 * LIGHT_SPEED) return fmt::format("{:.1f} mph", v * MPH_PER_MPS);
  if (a < 1000.0) return fmt::format("{:.1f} m/s", v);
  if (a < 0.01 * LIGHT_SPEED) return fmt::format("{:.1f} km/s", v / 1000.0);
  if (a < 1000.0 * LIGHT_SPEED) return fmt::format("{:.3f} c", v / LIGHT_SPEED);
  // A trip between the stars runs at 1000 c (3e-5 ly/s) to some ly/s: light-
  // years a second keep three significant digits, where two decimals read
  // "0.00", and give way to thousands only at 1000 ly/s.
  const double ly = v / LIGHT_YEAR;
  if (std::fabs(ly) < 1000.0) {
    const int decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(std::fabs(ly)))));
    return fmt::format("{:.{}f} ly/s", ly, decimals);
  }
  return fmt::format("{:.2f} kly/s", ly / 1000.0);
}

std::vector<TextLine> status_lines(const Sim& sim) {
  const Settings& settings = sim.settings;
  const Vec3d ly = camera_position_ly(sim);
  const std::string following =
      sim.follow_target ? fmt::format("   following {}", target_name(sim, *sim.follow_target)) : std::string();
  std::vector<TextLine> lines = {
      {"ORVESSA", TITLE},
      {fmt::format("{}   [{}]", format_utc(sim.time), rate_text(sim.paused, sim.time_rate, clock_is_real_time(sim))), BRIGHT},
      {fmt::format("Speed {}   (cruise x{:.2f})", speed_text(sim.speed, settings.imperial), sim.cruise_factor), BRIGHT},
      {location_name(sim), DETAIL},
      {fmt::format("Galactic position  {}, {}, {} ly", format_fixed(ly[0], 0), format_fixed(ly[1], 0),
                   format_fixed(ly[2], 0)),
       DETAIL},
      {fmt::format("Stars loaded {}   exposure {}{}", sim.resolved_stars->size(),
                   format_slider_ev(settings.exposure_bias), following),
       DETAIL},
  };
  if (settings.show_fps)
    lines.push_back({fmt::format("{:.0f} fps ({:.1f} ms)   {}", sim.fps, 1000.0 / std::max(sim.fps, 0.001), sim.gpu_name),
                     DETAIL});
  return lines;
}

// ---- The overlay -------------------------------------------------------------------

UiRect status_block_rect(const Sim& sim, const UiDrawList& list, float s) {
  const std::array<float, 2> size = text_block_size(list, status_lines(sim));
  return {MARGIN * s, MARGIN * s, size[0], size[1]};
}

std::vector<UiRect> draw_hud_overlay(const Sim& sim, UiDrawList& list, float W, float H, float s) {
  std::vector<UiRect> covered;
  draw_block(list, MARGIN * s, MARGIN * s, status_lines(sim), covered);

  if (sim.selection) {
    std::vector<TextLine> info = object_info_text(sim, *sim.selection);
    if (!info.empty()) {
      info.push_back({"G: go to   C: center   L: follow", KEY_HINT});
      // Right-aligned: its right edge 12 s from the window's.
      draw_block(list, W - MARGIN * s - text_block_size(list, info)[0], MARGIN * s, info, covered);
    }
  }

  if (const std::optional<Target>& target = sim.autopilot.target) {
    const double left = std::max(sim.autopilot.duration - sim.autopilot.elapsed, 0.0);
    draw_centred(list, W, H - BANNER_Y * s, BANNER_SIZE, AUTOPILOT,
                 fmt::format("AUTOPILOT -> {}  ({:.1f} s)", target_name(sim, *target), left), covered);
  }

  if (sim.status.text) draw_message(list, W, H - STATUS_Y * s, s, *sim.status.text, sim.status.seconds_left, covered);
  for (size_t i = 0; i < sim.status.announcements.size(); ++i) {
    const StatusMessage::Announcement& a = sim.status.announcements[i];
    draw_message(list, W, H - (ANNOUNCEMENT_Y + static_cast<float>(i) * MESSAGE_PITCH) * s, s, a.text, a.seconds_left,
                 covered);
  }

  if (sim.resolved_stars->empty())
    draw_centred(list, W, H / 2 + 40 * s, BANNER_SIZE, DETAIL, "Generating the galaxy...", covered);

  const DownloadStatus download = download_status();
  if (const auto* d = std::get_if<DownloadStatus::Downloading>(&download.state)) {
    const std::string text =
        d->total > 0 ? fmt::format("Downloading real-universe data: {:.0f}% of {:.0f} MB",
                                   100.0 * static_cast<double>(d->done) / static_cast<double>(d->total),
                                   static_cast<double>(d->total) / 1e6)
                     : std::string("Downloading real-universe data...");
    draw_centred(list, W, 44 * s, 13.0f, DETAIL, text, covered);
  }

  draw_line(list, MARGIN * s, H - 64 * s, 12.0f, HINT_BAR,
            "Drag: look | Right drag: orbit | Middle drag: pan | Wheel: zoom | F1: help | F6: science", covered);

  if (sim.help_shown) {
    const std::array<float, 2> size = text_block_size(list, CONTROLS_HELP_ROWS);
    draw_block(list, (W - size[0]) / 2, (H - size[1]) / 2, CONTROLS_HELP_ROWS, covered);
  }
  return covered;
}

}  // namespace orvessa
