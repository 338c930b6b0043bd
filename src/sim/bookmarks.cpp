#include "sim/bookmarks.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/format.h"
#include "base/text.h"
#include "settings/settings_store.h"
#include "sim/targets.h"

namespace orvessa {

namespace {

constexpr double SESSION_ONLY_SECONDS = 5.0;
constexpr size_t DATE_BYTES = 10;  // "YYYY-MM-DD" of the UTC text

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The place part of a location text: up to its first " - ".
std::string_view place_of(std::string_view location) { return location.substr(0, location.find(" - ")); }

// q / |q| computed on q scaled by its largest component, so that neither
// tiny nor huge components lose the direction; the identity when nothing is
// left to normalise.
Quat unit_orientation(const std::array<double, 4>& q) {
  double largest = 0.0;
  for (double c : q) largest = std::max(largest, std::fabs(c));
  if (!(largest > 0.0) || !std::isfinite(largest)) return QUAT_IDENTITY;
  Quat scaled{};
  for (int k = 0; k < 4; ++k) scaled[k] = q[k] / largest;
  return quat_normalise(scaled);
}

}  // namespace

std::string bookmark_name(const Sim& sim) {
  const std::string place =
      sim.selection ? target_name(sim, *sim.selection) : std::string(place_of(location_name(sim)));
  const std::string utc = format_utc(sim.time);
  std::string_view date;
  if (utc.size() >= DATE_BYTES && (utc.size() == DATE_BYTES || !is_continuation_byte(utc[DATE_BYTES])))
    date = std::string_view(utc).substr(0, DATE_BYTES);
  return first_chars(fmt::format("{} - {}", place, date), BOOKMARK_NAME_MAX_CHARS);
}

void add_bookmark(Sim& sim) {
  Bookmark bookmark;
  bookmark.name = bookmark_name(sim);
  bookmark.position = sim.camera;
  bookmark.orientation = sim.orientation;
  bookmark.time = sim.time;
  sim.bookmarks.push_back(bookmark);
  // The status line says how the save ended once it has.
  SaveNote note;
  note.saved = fmt::format("Bookmarked: {}", bookmark.name);
  note.failed = fmt::format(
      "Bookmarked {} for this session only - settings could not be saved, so it will not survive a restart.",
      bookmark.name);
  note.failed_seconds = SESSION_ONLY_SECONDS;
  request_settings_save(sim, std::move(note));
}

BookmarkPlace bookmark_place(const Bookmark& bookmark) {
  BookmarkPlace place;
  place.position = bookmark.position;
  normalise(place.position);
  place.orientation = unit_orientation(bookmark.orientation);
  place.time = bookmark.time;
  return place;
}

}  // namespace orvessa
