// Sections: fitting texts to the window; the message column; the two blocks;
// the texts of the status block; the overlay: where each part goes, from the
// most important, then drawing them in their own order.
#include "ui/hud_overlay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/format.h"
#include "base/text.h"
#include "data/download_status.h"
#include "sim/camera_queries.h"
#include "sim/frame_update.h"
#include "sim/object_info.h"
#include "sim/targets.h"
#include "ui/bottom_bar.h"
#include "ui/hud_layout.h"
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
// A message too long for the window's width is wrapped to at most this many
// lines, the last shortened: a path or a warning stays readable without
// pushing the other messages off the window.
constexpr size_t MESSAGE_LINES = 3;
constexpr float WRAPPED_PITCH = 1.25f;  // of the text size, as in the text blocks
constexpr float HINT_BAR_SIZE = 12.0f;
constexpr float HINT_BAR_Y = 64.0f;       // above the window's bottom edge
constexpr float HINT_BAR_PITCH = 18.0f;  // the pitch of wrapped text of size 12
constexpr std::string_view HINT_BAR_TEXT =
    "Drag: look | Right drag: orbit | Middle drag: pan | Wheel: zoom | F1: help | F6: science";
constexpr std::string_view HINT_BAR_SEPARATOR = " | ";
constexpr float DOWNLOAD_SIZE = 13.0f;
constexpr float DOWNLOAD_Y = 44.0f;
constexpr float GALAXY_NOTICE_Y = 40.0f;  // below the window's middle
// Between a part that gave way and the one it moved past.
constexpr float GIVE_WAY_GAP = 6.0f;

// Lines of one text, each drawn on its own, `pitch` pixels apart.
struct Lines {
  std::vector<std::string> lines;
  float z = 0.0f;
  float pitch = 0.0f;
};

// The text as one line when it fits `width`, else wrapped to what fits, at
// most `max_lines` lines with the last shortened.
Lines fit_lines(const UiDrawList& list, float z, float width, std::string_view text, size_t max_lines) {
  return {fit_text_lines(list, z, width, text, max_lines), z, WRAPPED_PITCH * z * list.scale};
}

// The hint bar as one line when it fits `width`, else broken between its
// hints, a line never wider than `width`.
Lines hint_lines(const UiDrawList& list, float width) {
  const size_t n = std::max<size_t>(chars_within(list, HINT_BAR_SIZE, width), 1);
  Lines out{{}, HINT_BAR_SIZE, HINT_BAR_PITCH * list.scale};
  std::string line;
  for (size_t at = 0; at <= HINT_BAR_TEXT.size();) {
    const size_t end = std::min(HINT_BAR_TEXT.find(HINT_BAR_SEPARATOR, at), HINT_BAR_TEXT.size());
    const std::string_view hint = HINT_BAR_TEXT.substr(at, end - at);
    if (!line.empty() && utf8_char_count(line) + HINT_BAR_SEPARATOR.size() + utf8_char_count(hint) > n) {
      out.lines.push_back(truncate_chars(line, n));
      line.clear();
    }
    if (!line.empty()) line += HINT_BAR_SEPARATOR;
    line += hint;
    at = end + HINT_BAR_SEPARATOR.size();
  }
  out.lines.push_back(truncate_chars(line, n));
  return out;
}

// Its first line alone.
Lines first_line(Lines l) {
  l.lines.resize(1);
  return l;
}

// The x at which a line of text is centred on the window's middle.
float centred_x(const UiDrawList& list, float W, float z, std::string_view text) {
  return W / 2 - text_width(list, z, text) / 2;
}

// Lines where they stand: the first one's top at y, each centred on the
// window's middle, or starting at x when `x` is given.
struct PlacedLines {
  Lines lines;
  float y = 0.0f;
  std::optional<float> x;
};

// What line i covers.
UiRect line_box(const UiDrawList& list, float W, const PlacedLines& p, size_t i) {
  const std::string& text = p.lines.lines[i];
  const float x = p.x ? *p.x : centred_x(list, W, p.lines.z, text);
  return text_box(list, x, p.y + static_cast<float>(i) * p.lines.pitch, p.lines.z, text);
}

// What all the lines cover.
UiRect lines_box(const UiDrawList& list, float W, const PlacedLines& p) {
  UiRect box = line_box(list, W, p, 0);
  for (size_t i = 1; i < p.lines.lines.size(); ++i) {
    const UiRect b = line_box(list, W, p, i);
    const float right = std::max(box.x + box.w, b.x + b.w), bottom = std::max(box.y + box.h, b.y + b.h);
    box.x = std::min(box.x, b.x);
    box.w = right - box.x;
    box.h = bottom - box.y;
  }
  return box;
}

UiRect grown(const UiRect& r, float m) { return {r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m}; }

// Draws the lines, each line's area added to `covered` when that is given.
void draw_lines(UiDrawList& list, float W, const PlacedLines& p, const Rgba& colour, std::vector<UiRect>* covered) {
  for (size_t i = 0; i < p.lines.lines.size(); ++i) {
    const UiRect box = line_box(list, W, p, i);
    draw_text(list, box.x, box.y, p.lines.z, colour, p.lines.lines[i]);
    if (covered) covered->push_back(box);
  }
}

// A message of the status line or an announcement: its centred lines on one
// panel, so that nothing under it (the selection ring) runs through its
// text; both fade out over its last second.
void draw_message(UiDrawList& list, float W, float s, const PlacedLines& p, double seconds_left,
                  std::vector<UiRect>& covered) {
  const auto a = static_cast<float>(std::clamp(seconds_left, 0.0, 1.0));
  const UiRect panel = grown(lines_box(list, W, p), PANEL_MARGIN * s);
  push_rect(list, panel, {MESSAGE_PANEL[0], MESSAGE_PANEL[1], MESSAGE_PANEL[2], MESSAGE_PANEL[3] * a});
  draw_lines(list, W, p, {STATUS_TEXT[0], STATUS_TEXT[1], STATUS_TEXT[2], a}, nullptr);
  covered.push_back(panel);
}

// The object block's first n lines (n at least 1). Folded, it says so: its
// last shown line ends in " ...", in at most `chars` characters, the column
// the block keeps while folded.
std::vector<TextLine> folded(std::span<const TextLine> lines, size_t n, size_t chars) {
  std::vector<TextLine> out(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(n));
  if (n < lines.size()) out.back().text = truncate_chars(out.back().text + " ...", chars);
  return out;
}

// The most characters of any of the lines.
size_t widest(std::span<const TextLine> lines) {
  size_t n = 0;
  for (const TextLine& line : lines) n = std::max(n, utf8_char_count(line.text));
  return n;
}

// The block's panel with its top-left corner at (x, y).
UiRect block_rect(const UiDrawList& list, float x, float y, std::span<const TextLine> lines) {
  const std::array<float, 2> size = text_block_size(list, lines);
  return {x, y, size[0], size[1]};
}

// The block with its top-left corner at (x, y), its panel added to `covered`.
void draw_block(UiDrawList& list, float x, float y, std::span<const TextLine> lines, std::vector<UiRect>& covered) {
  draw_text_block(list, x, y, lines, false);
  covered.push_back(block_rect(list, x, y, lines));
}

// The lines cut to n characters each.
std::vector<TextLine> shortened(std::vector<TextLine> lines, size_t n) {
  for (TextLine& line : lines) line.text = truncate_chars(line.text, n);
  return lines;
}

// A centred message, the status line, the banner or an announcement, before
// its place is found: its text, the top of its first line where it stands
// alone (above the window's bottom edge, times the scale), whether it lies
// on a panel and, if so, the seconds it still shows.
struct Message {
  std::string_view text;
  float y;
  bool on_panel;
  double seconds_left = 0.0;
};

// The messages from the status line upwards, each where it belongs or moved
// up above those under it. A message too long for one line grows upwards,
// so a wrapped status line pushes the banner and the announcements up
// rather than covering them. Where they do not all fit, they close up into
// a column over the status line's place, and then over the hint bar's too
// (the hint bar then gives way), down to `floor`; then every message folds
// to fewer lines; a message with no room even then is left out.
std::vector<std::optional<PlacedLines>> place_messages(HudPlacer& placer, const UiDrawList& list, float W, float H,
                                                       float s, float floor, std::span<const Message> messages) {
  const float width = W - 2 * MARGIN * s;
  const float gap = GIVE_WAY_GAP * s;
  auto lay = [&](const Message& m, size_t cap) {
    const float margin = m.on_panel ? PANEL_MARGIN * s : 0.0f;
    const Lines lines = fit_lines(list, BANNER_SIZE, width - 2 * margin, m.text, cap);
    const float y = H - m.y * s - static_cast<float>(lines.lines.size() - 1) * lines.pitch;
    return std::pair{lines, grown(lines_box(list, W, {lines, y, std::nullopt}), margin)};
  };
  float lowest = 0.0f;
  if (!messages.empty()) {
    const UiRect foot = lay(messages.front(), 1).second;
    lowest = std::max(0.0f, floor - (foot.y + foot.h));
  }
  struct Column {
    bool closed;  // each message right above the one under it
    float drop;   // the lowest message's fall from its place
  };
  std::vector<std::optional<PlacedLines>> placed;
  HudPlacer trial = placer;
  for (size_t cap = MESSAGE_LINES; cap >= 1; --cap) {
    for (const Column column : {Column{false, 0.0f}, Column{true, 0.0f}, Column{true, lowest}}) {
      trial = placer;
      placed.clear();
      bool all = true;
      std::optional<float> under;  // the top of the message placed last
      for (const Message& m : messages) {
        auto [lines, want] = lay(m, cap);
        std::optional<UiRect> at;
        if (!column.closed) {
          at = trial.find(want, Slide::Up);
        } else {
          want.y = under ? *under - gap - want.h : want.y + column.drop;
          if (trial.free(want)) at = want;
        }
        all = all && at;
        placed.emplace_back();
        if (!at) continue;
        trial.take(*at);
        under = at->y;
        placed.back() = PlacedLines{lines, at->y + (m.on_panel ? PANEL_MARGIN * s : 0.0f), std::nullopt};
      }
      if (all) {
        placer = std::move(trial);
        return placed;
      }
    }
  }
  // The last try, closed up as low as it goes in single lines, keeps what it placed.
  placer = std::move(trial);
  return placed;
}

// The status block (top left) and the selected object's block (top right,
// right-aligned), their lines cut to the window's width: where each stands
// and how many of its lines show.
struct Blocks {
  std::vector<TextLine> status, info;  // info: empty with nothing to show
  float margin = 0.0f, right = 0.0f, gap = 0.0f;
  // Folded, the object's block keeps the column of its widest line, so that
  // it finds room to unfold.
  float info_width = 0.0f;
  size_t status_part = 0;
  std::optional<size_t> info_part;
  std::optional<UiRect> info_at;  // the object block's first line
  size_t status_shown = 1, info_shown = 0;

  // Folded, the block says so as the object block does, in the room it takes.
  std::vector<TextLine> status_lines(size_t n) const { return folded(status, n, widest(status)); }
  UiRect status_rect(const UiDrawList& list, size_t n) const {
    return block_rect(list, margin, margin, status_lines(n));
  }
  UiRect info_rect(const UiDrawList& list, size_t n) const {
    return {right - info_width, margin, info_width, block_rect(list, 0.0f, 0.0f, std::span(info).first(n)).h};
  }
  // The object block's first line in its corner, or right below the status
  // block's first n lines.
  std::optional<UiRect> info_title_place(const UiDrawList& list, const HudPlacer& placer, size_t n) const {
    UiRect r = info_rect(list, 1);
    if (placer.free(r)) return r;
    const UiRect above = status_rect(list, n);
    r.y = above.y + above.h + gap;
    return placer.free(r) ? std::optional(r) : std::nullopt;
  }
};

// The two blocks take their first lines first: the status block's in the
// top-left corner, the object's in the top-right one, or right below the
// other where they do not fit side by side.
Blocks take_block_titles(const Sim& sim, const UiDrawList& list, HudPlacer& placer, float W, float s) {
  Blocks b;
  b.margin = MARGIN * s;
  b.right = W - b.margin;
  b.gap = GIVE_WAY_GAP * s;
  const size_t chars = block_chars_within(list, W - 2 * b.margin);
  b.status = shortened(status_lines(sim), chars);
  b.status_part = placer.take(b.status_rect(list, 1));
  if (sim.selection) b.info = object_info_text(sim, *sim.selection);
  if (b.info.empty()) return b;
  b.info.push_back({"G: go to   C: center   L: follow", KEY_HINT});
  b.info = shortened(std::move(b.info), chars);
  b.info_width = block_rect(list, 0.0f, 0.0f, b.info).w;
  if ((b.info_at = b.info_title_place(list, placer, 1))) {
    b.info_part = placer.take(*b.info_at);
    b.info_shown = 1;
  }
  return b;
}

// Then each block unfolds downwards to as many of its lines as find room,
// the status block first; the object block's first line moves below it
// where need be.
void unfold_blocks(Blocks& b, const UiDrawList& list, HudPlacer& placer) {
  for (size_t n = b.status.size(); n > 1; --n) {
    HudPlacer trial = placer;
    std::optional<UiRect> moved = b.info_at;
    if (b.info_part) trial.release(*b.info_part);
    if (!trial.grow(b.status_part, b.status_rect(list, n))) continue;
    if (b.info_part && !((moved = b.info_title_place(list, trial, n)) && trial.grow(*b.info_part, *moved))) continue;
    placer = std::move(trial);
    b.info_at = moved;
    b.status_shown = n;
    break;
  }
  for (size_t n = b.info.size(); b.info_part && n > 1; --n) {
    UiRect r = b.info_rect(list, n);
    r.y = b.info_at->y;
    if (placer.grow(*b.info_part, r)) {
      b.info_shown = n;
      break;
    }
  }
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
  // Each part has its place. Where that would put it over a part that
  // matters more, it moves or folds (ui/hud_layout.h); from the most
  // important: the first lines of the two blocks, the messages (status
  // line, banner, announcements), the rest of the status block, the rest of
  // the selected object's block, the download's progress, the notice while
  // no stars are loaded and the hint bar. Every text is cut or wrapped to
  // the window's width. They are drawn afterwards in their own order.
  const float margin = MARGIN * s;
  const float width = W - 2 * margin;
  HudPlacer placer(W, H, GIVE_WAY_GAP * s);
  const float bar_top = bottom_bar_top(H, widget_scale(s, W, H));
  placer.take({0.0f, bar_top, W, H - bar_top});

  Blocks blocks = take_block_titles(sim, list, placer, W, s);

  std::string banner;
  if (const std::optional<Target>& target = sim.autopilot.target) {
    const double left = std::max(sim.autopilot.duration - sim.autopilot.elapsed, 0.0);
    banner = fmt::format("AUTOPILOT -> {}  ({:.1f} s)", target_name(sim, *target), left);
  }
  std::vector<Message> messages;
  if (sim.status.text) messages.push_back({*sim.status.text, STATUS_Y, true, sim.status.seconds_left});
  if (!banner.empty()) messages.push_back({banner, BANNER_Y, false});
  for (size_t i = 0; i < sim.status.announcements.size(); ++i) {
    const StatusMessage::Announcement& a = sim.status.announcements[i];
    messages.push_back({a.text, ANNOUNCEMENT_Y + static_cast<float>(i) * MESSAGE_PITCH, true, a.seconds_left});
  }
  const std::vector<std::optional<PlacedLines>> placed =
      place_messages(placer, list, W, H, s, bar_top - GIVE_WAY_GAP * s, messages);

  unfold_blocks(blocks, list, placer);

  // The lines with the first one's top at y, moved as `slide` allows where
  // their place is taken.
  auto place = [&](const Lines& l, float y, Slide slide, std::optional<float> x) -> std::optional<PlacedLines> {
    PlacedLines p{l, y, x};
    const std::optional<UiRect> at = placer.find(lines_box(list, W, p), slide);
    if (!at) return std::nullopt;
    placer.take(*at);
    p.y = at->y;
    return p;
  };
  std::optional<PlacedLines> download;
  const DownloadStatus download_state = download_status();
  if (const auto* d = std::get_if<DownloadStatus::Downloading>(&download_state.state)) {
    const std::string text =
        d->total > 0 ? fmt::format("Downloading real-universe data: {:.0f}% of {:.0f} MB",
                                   100.0 * static_cast<double>(d->done) / static_cast<double>(d->total),
                                   static_cast<double>(d->total) / 1e6)
                     : std::string("Downloading real-universe data...");
    download = place(fit_lines(list, DOWNLOAD_SIZE, width, text, 1), DOWNLOAD_Y * s, Slide::Down, std::nullopt);
  }
  std::optional<PlacedLines> galaxy_notice;
  if (sim.resolved_stars->empty())
    galaxy_notice = place(fit_lines(list, BANNER_SIZE, width, "Generating the galaxy...", 1),
                          H / 2 + GALAXY_NOTICE_Y * s, Slide::Either, std::nullopt);

  std::optional<PlacedLines> hint;
  const Lines hints = hint_lines(list, width);
  for (const Lines& l : {hints, first_line(hints)})
    if ((hint = place(l, H - HINT_BAR_Y * s, Slide::Down, margin))) break;

  std::vector<UiRect> covered;
  draw_block(list, margin, margin, blocks.status_lines(blocks.status_shown), covered);
  if (blocks.info_part) {
    const std::vector<TextLine> shown = folded(blocks.info, blocks.info_shown, widest(blocks.info));
    draw_block(list, W - margin - block_rect(list, 0.0f, 0.0f, shown).w, blocks.info_at->y, shown, covered);
  }
  for (size_t i = 0; i < messages.size(); ++i) {
    if (!placed[i] || messages[i].on_panel) continue;  // the banner, drawn before the messages on their panels
    draw_lines(list, W, *placed[i], AUTOPILOT, &covered);
  }
  for (size_t i = 0; i < messages.size(); ++i)
    if (placed[i] && messages[i].on_panel) draw_message(list, W, s, *placed[i], messages[i].seconds_left, covered);
  if (galaxy_notice) draw_lines(list, W, *galaxy_notice, DETAIL, &covered);
  if (download) draw_lines(list, W, *download, DETAIL, &covered);
  if (hint) draw_lines(list, W, *hint, HINT_BAR, &covered);

  if (sim.help_shown) {
    const std::array<float, 2> size = text_block_size(list, CONTROLS_HELP_ROWS);
    draw_block(list, (W - size[0]) / 2, (H - size[1]) / 2, CONTROLS_HELP_ROWS, covered);
  }
  return covered;
}

}  // namespace orvessa
