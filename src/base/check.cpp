/*
 * Both stopping routes work alike: the first caller claims the shared buffer and formats its
 * message there, then every caller logs and aborts. The text is written before the abort so that
 * the crash handler can read it.
 */
#include "base/check.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "base/log.h"

namespace orvessa {
namespace {
// Written once by the first failing check or fatal error; read by the crash handler.
char g_failed_check[512];
std::atomic<bool> g_check_claimed{false};
}  // namespace

void check_failed(const char* file, int line, const char* expression, const char* message) {
  // exchange returns the old value, so just one thread ever sees false and writes; later failures
  // keep the first text.
  if (!g_check_claimed.exchange(true)) {
    std::snprintf(g_failed_check, sizeof g_failed_check, "invariant broken at %s:%d: %s (%s)", file, line,
                  message, expression);
  }
  log::error("orvessa", "invariant broken at {}:{}: {} ({})", file, line, message, expression);
  std::abort();
}

void fatal_error(const char* file, int line, const char* message) {
  if (!g_check_claimed.exchange(true)) {
    std::snprintf(g_failed_check, sizeof g_failed_check, "stopped at %s:%d: %s", file, line, message);
  }
  log::error("orvessa", "stopped at {}:{}: {}", file, line, message);
  std::abort();
}

const char* failed_check_text() { return g_failed_check; }

}  // namespace orvessa
