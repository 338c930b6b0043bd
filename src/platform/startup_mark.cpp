#include "platform/startup_mark.h"

#include <chrono>

#include "base/log.h"

namespace orvessa::platform {

std::string startup_mark_text(uint64_t elapsed_ms, std::string_view label) {
  return fmt::format("startup +{} ms: {}", elapsed_ms, label);
}

void startup_mark(std::string_view label) {
  using Clock = std::chrono::steady_clock;
  // A function-local static is initialised exactly once, even on a first use from two threads.
  static const Clock::time_point start = Clock::now();
  const auto now = Clock::now();
  const uint64_t ms =
      now <= start ? 0 : static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
  if (log::enabled(log::Level::Info, "orvessa::platform")) {
    log::write(log::Level::Info, "orvessa::platform", startup_mark_text(ms, label));
  }
}

}  // namespace orvessa::platform
