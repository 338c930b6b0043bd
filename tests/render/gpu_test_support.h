#pragma once
// Helpers of the GPU tests: skipping without an adapter (a failure in CI),
// loading the library the build placed beside the program, and catching log
// records.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/result.h"
#include "platform/paths.h"
#include "render/gpu/library.h"
#include "support/scoped_log.h"
#include "support/test_support.h"

// A missing GPU skips the test on a developer's machine and fails it in CI.
#define ORV_NEED(result, what)                                                \
  do {                                                                        \
    if (!(result).ok()) {                                                     \
      if (::orvessa::test::in_ci()) FAIL() << what << ": " << (result).error(); \
      GTEST_SKIP() << what << " is not available here: " << (result).error(); \
    }                                                                         \
  } while (false)

namespace orvessa::test {

// The test executables have no copy of the library beside them: they name
// the one the build copies beside the program.
inline Status load_gpu_library() {
  Result<const render::gpu::Procs*> loaded = render::gpu::load_procs({ORV_GPU_LIBRARY});
  if (!loaded.ok()) return std::move(loaded).take_error();
  return {};
}

// An X server for the tests that open a real window (the GPU tests run under
// Xvfb in CI, where a missing one fails).
inline Status x_display() {
  const char* display = platform::env("DISPLAY");
  if (!display || !*display) return fail("DISPLAY is not set: no X server for the window");
  return {};
}

// The SDL shell names its windows' class through the environment, which it
// sets for the whole process: a test that starts a shell holds one of these,
// so that the variable goes again when the test ends.
struct ShellEnvironment : ScopedEnv {
  ShellEnvironment() : ScopedEnv("SDL_VIDEO_X11_WMCLASS", std::nullopt) {}
};

// Catches every log record ("target message") while it lives.
class LogCapture {
 public:
  LogCapture() {
    std::lock_guard lock(mutex());
    lines().clear();
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> records() const {
    std::lock_guard lock(mutex());
    return lines();
  }
  // Records that start with `prefix`.
  std::vector<std::string> starting_with(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : records()) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
  }

 private:
  // Guards lines(); the test thread and the GPU library's threads log.
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }
  static void sink(log::Level, std::string_view target, std::string_view message) {
    std::lock_guard lock(mutex());
    lines().push_back(std::string(target) + " " + std::string(message));
  }

  ScopedLog scoped_{"orvessa=info", &LogCapture::sink};
};

}  // namespace orvessa::test
