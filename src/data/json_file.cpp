/*
 * Joins folder and name, reads the file whole, then checks its encoding before handing the text
 * over.
 */
#include "data/json_file.h"

#include <fmt/format.h>

#include "base/text.h"
#include "platform/files.h"

namespace orvessa {

Result<std::string> read_utf8_file(const platform::Path& folder, std::string_view file_name) {
  platform::ReadResult r = platform::read_file(platform::join_path(folder, file_name));
  if (r.error) return fail(fmt::format("{}: {}", file_name, r.error.message()));
  if (!is_valid_utf8(r.bytes)) return fail(fmt::format("{}: stream did not contain valid UTF-8", file_name));
  // A member of a local is not moved implicitly, so std::move spares a copy.
  return std::move(r.bytes);
}

}  // namespace orvessa
