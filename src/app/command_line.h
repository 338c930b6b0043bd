#pragma once
// The command line: options are whole arguments compared byte for byte; there
// is no "=" form and unknown arguments are ignored.
#include <optional>
#include <string>
#include <vector>

namespace orvessa::app {

struct CommandLine {
  bool self_test = false;
  bool require_data = false;
  bool render_test = false;
  // The argument after the first "--report", whatever it is.
  std::optional<std::string> report;
};

CommandLine parse_command_line(const std::vector<std::string>& args);

}  // namespace orvessa::app
