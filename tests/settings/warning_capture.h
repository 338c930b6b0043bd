#pragma once
// Collects the warnings logged while it lives, as "target: message".
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "support/scoped_log.h"

namespace orvessa::test {

class WarningCapture {
 public:
  WarningCapture() { lines().clear(); }
  WarningCapture(const WarningCapture&) = delete;
  WarningCapture& operator=(const WarningCapture&) = delete;

  // The sink is a plain function, so the lines live in one place per process.
  static std::vector<std::string>& lines() {
    static std::vector<std::string> captured;
    return captured;
  }

 private:
  static void record(log::Level level, std::string_view target, std::string_view message) {
    if (level == log::Level::Warn) lines().push_back(std::string(target) + ": " + std::string(message));
  }

  ScopedLog scoped_{"warn,orvessa=info", &record};
};

}  // namespace orvessa::test
