#pragma once
// The log's filter and sink for one scope. The logger is process-wide and
// shows neither back, so afterwards it goes back to the state the test
// executables start in and keep between tests: silent, with no sink (they
// never read ORVESSA_LOG). A test that left it on would fill the output of
// every later test, and a sink left behind would take their records.
#include <string_view>

#include "base/log.h"

namespace orvessa::test {

class ScopedLog {
 public:
  // A null sink writes to standard error, as the program does.
  explicit ScopedLog(std::string_view filter, log::Sink sink = nullptr) {
    log::configure(filter, log::Style::Never);
    log::set_sink_for_tests(sink);
  }
  ~ScopedLog() {
    log::set_sink_for_tests(nullptr);
    log::configure("off", log::Style::Never);
  }
  ScopedLog(const ScopedLog&) = delete;
  ScopedLog& operator=(const ScopedLog&) = delete;
};

}  // namespace orvessa::test
