#pragma once
// Reading a data-pack JSON file whole: "{file}: {system text}" when it cannot
// be read or is not UTF-8, the JSON reader's message when it does not parse.
#include <string_view>

#include "base/json.h"
#include "platform/paths.h"

namespace orvessa {

// The file's bytes as text; fails with "{file_name}: {reason}".
Result<std::string> read_utf8_file(const platform::Path& folder, std::string_view file_name);

}  // namespace orvessa
