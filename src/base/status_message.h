#pragma once
// The status line. A message replaces the one shown; an announcement (an
// achievement) waits its turn instead, and is never lost to a message that
// comes after it: each is shown for its time, one after the other.
#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace orvessa {

inline constexpr double STATUS_SECONDS_DEFAULT = 3.0;
// An announcement on the line this long has been read: a message that
// replaces it then ends it. Shown for less, it comes back later; without
// this a tour, whose captions take the line every few seconds, would bring
// one achievement back after each caption and keep those behind it waiting.
inline constexpr double STATUS_SECONDS_TO_READ = 2.0;

struct StatusMessage {
  std::optional<std::string> text;  // absent: nothing shown
  double seconds_left = 0.0;        // counted down by tick

  struct Queued {
    std::string text;
    double seconds = 0.0;
  };
  bool announcing = false;     // the message shown is an announcement
  double announced_for = 0.0;  // seconds the announcement shown has been on the line
  std::deque<Queued> waiting;  // announcements still to show, in order

  // Shows the message at once for `seconds`. An announcement it replaces
  // that has not been on the line for STATUS_SECONDS_TO_READ comes back
  // after it, for the time it had left; the announcements waiting stay in
  // turn behind it.
  void show(std::string message, double seconds = STATUS_SECONDS_DEFAULT) {
    if (text && announcing && announced_for < STATUS_SECONDS_TO_READ && seconds_left > 0.0)
      waiting.push_front({std::move(*text), seconds_left});
    text = std::move(message);
    seconds_left = seconds;
    announcing = false;
  }

  // Shows the announcement when the line is free: at once, or once the
  // message shown and the announcements before it have had their time.
  void announce(std::string message, double seconds) {
    if (text) {
      waiting.push_back({std::move(message), seconds});
      return;
    }
    text = std::move(message);
    seconds_left = seconds;
    announcing = true;
    announced_for = 0.0;
  }

  // Counts the message shown down by `dt` seconds; at the end of its time
  // the next announcement waiting takes its place.
  void tick(double dt) {
    if (!text) return;
    seconds_left -= dt;
    if (announcing) announced_for += dt;
    if (seconds_left > 0.0) return;
    text.reset();
    announcing = false;
    if (waiting.empty()) return;
    Queued next = std::move(waiting.front());
    waiting.pop_front();
    text = std::move(next.text);
    seconds_left = next.seconds;
    announcing = true;
    announced_for = 0.0;
  }
};

}  // namespace orvessa
