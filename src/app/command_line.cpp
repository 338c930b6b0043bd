/*
 * Fills the record by searching the whole argument list for each flag, so their order and repeats
 * do not matter.
 */
#include "app/command_line.h"

#include <algorithm>

namespace orvessa::app {

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine c;
  auto has = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
  c.self_test = has("--self-test");
  c.require_data = has("--require-data");
  c.render_test = has("--render-test");
  // A trailing --report has no value and leaves report unset.
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--report") {
      c.report = args[i + 1];
      break;
    }
  }
  return c;
}

}  // namespace orvessa::app
