#pragma once
// The status line: whoever shows a message replaces both fields at once.
#include <optional>
#include <string>

namespace orvessa {

inline constexpr double STATUS_SECONDS_DEFAULT = 3.0;

struct StatusMessage {
  std::optional<std::string> text;  // absent: nothing shown
  double seconds_left = 0.0;        // counted down by the frame update

  void show(std::string message, double seconds = STATUS_SECONDS_DEFAULT) {
    text = std::move(message);
    seconds_left = seconds;
  }
};

}  // namespace orvessa
