#pragma once
#include <optional>
#include <string>

#include "base/result.h"

namespace orvessa::app {

// The start-up sequence and the event loop of the window modes. Returns when
// the window closes; a failure is the sentence that ends start-up.
Status run(const std::optional<std::string>& render_test_report);

}  // namespace orvessa::app
