#pragma once
#include <optional>
#include <string>

#include "base/result.h"
#include "settings/settings.h"

namespace orvessa::app {

// The start-up sequence and the event loop of the window modes. Returns when
// the window closes; a failure is the sentence that ends start-up.
Status run(const std::optional<std::string>& render_test_report);

// The settings as the program starts with them, changed in memory only: the
// window opens as `start_fullscreen` asks, and the render test runs on cheap
// graphics with no update check.
void adjust_start_settings(Settings& settings, bool render_test);

}  // namespace orvessa::app
