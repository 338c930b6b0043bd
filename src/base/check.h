#pragma once
// Broken invariants are not results: they are logged and stop the process
// through the crash handler, which writes the crash log.

namespace orvessa {

[[noreturn]] void check_failed(const char* file, int line, const char* expression, const char* message);

// The text of the last failed check (empty when none failed). The crash handler
// reads it from a signal handler, so it lives in a fixed buffer.
const char* failed_check_text();

}  // namespace orvessa

#define ORV_CHECK(condition, message)                                  \
  do {                                                                 \
    if (!(condition)) [[unlikely]]                                     \
      ::orvessa::check_failed(__FILE__, __LINE__, #condition, message); \
  } while (false)
