#pragma once
// The status line, and the announcements (achievements) above it. A message
// replaces the one on the status line. An announcement has a line of its
// own, shown at once for its time, whatever the status line shows: a tour's
// captions and the autopilot's messages, which follow one another there
// without a pause, neither hold it back nor are cut short by it, and
// announcements that come together are shown together, a line each.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvessa {

inline constexpr double STATUS_SECONDS_DEFAULT = 3.0;

struct StatusMessage {
  std::optional<std::string> text;  // absent: nothing shown
  double seconds_left = 0.0;        // counted down by tick

  struct Announcement {
    std::string text;
    double seconds_left = 0.0;  // counted down by tick
  };
  std::vector<Announcement> announcements;  // on screen, the earliest first

  // Shows the message on the status line at once for `seconds`.
  void show(std::string message, double seconds = STATUS_SECONDS_DEFAULT) {
    text = std::move(message);
    seconds_left = seconds;
  }

  // Shows the announcement on a line of its own at once for `seconds`.
  void announce(std::string message, double seconds) { announcements.push_back({std::move(message), seconds}); }

  // Counts the message and the announcements down by `dt` seconds; each goes
  // at the end of its time.
  void tick(double dt) {
    if (text) {
      seconds_left -= dt;
      if (seconds_left <= 0.0) text.reset();
    }
    for (Announcement& a : announcements) a.seconds_left -= dt;
    std::erase_if(announcements, [](const Announcement& a) { return a.seconds_left <= 0.0; });
  }
};

}  // namespace orvessa
