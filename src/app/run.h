#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "settings/settings.h"

namespace orvessa::app {

// What the user can do about a failed start, said after its sentence.
enum class StartAdvice : uint8_t {
  Gpu,      // the GPU requirement: the window, the renderer or the render test's picture failed
  Display,  // there is no display to open a window on, and scripts/run.sh starts one
  None,     // nothing: the run was stopped from outside
};

// The sentence that ends start-up, and the advice that goes with it.
struct StartFailure {
  std::string error;
  StartAdvice advice = StartAdvice::Gpu;
};

// The start-up sequence and the event loop of the window modes. Returns when
// the window closes (a normal end does not return: the process ends once
// the settings are saved), with the failure that ended start-up.
[[nodiscard]] std::optional<StartFailure> run(const std::optional<std::string>& render_test_report);

// The settings as the program starts with them, changed in memory only: the
// window opens as `start_fullscreen` asks, and the render test runs on cheap
// graphics with no update check.
void adjust_start_settings(Settings& settings, bool render_test);

}  // namespace orvessa::app
