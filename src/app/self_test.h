#pragma once
#include <optional>
#include <string>

namespace orvessa::app {

// The self-test mode: checks the settings and the installed data pack and
// writes a compact JSON report. Returns the process's exit status.
int run_self_test(const std::optional<std::string>& report, bool require_data);

}  // namespace orvessa::app
