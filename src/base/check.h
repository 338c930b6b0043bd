#pragma once
// Broken invariants are not results: they are logged and stop the process
// through the crash handler, which writes the crash log.

namespace orvessa {

[[noreturn]] void check_failed(const char* file, int line, const char* expression, const char* message);

// A failure the program cannot go on from without any invariant being broken
// (the system refused something the program must have): logged, then the
// process stops through the crash handler with `message`.
[[noreturn]] void fatal_error(const char* file, int line, const char* message);

// The text of the first failed check or fatal error (empty when none). The crash handler
// reads it from a signal handler, so it lives in a fixed buffer.
const char* failed_check_text();

}  // namespace orvessa

#define ORV_FATAL(message) ::orvessa::fatal_error(__FILE__, __LINE__, message)

#define ORV_CHECK(condition, message)                                  \
  do {                                                                 \
    if (!(condition)) [[unlikely]]                                     \
      ::orvessa::check_failed(__FILE__, __LINE__, #condition, message); \
  } while (false)
