#include "settings/user_text_file.h"

#include <filesystem>

#include "base/text.h"
#include "platform/files.h"

namespace orvessa {

UserTextFile read_user_text_file(const platform::Path& path) {
  UserTextFile out;
  platform::ReadResult read = platform::read_file(path);
  if (!read.error) {
    if (!is_valid_utf8(read.bytes)) {
      out.state = UserFileState::Unreadable;
      out.error = std::make_error_code(std::errc::illegal_byte_sequence);
      return out;
    }
    out.state = UserFileState::Read;
    out.text = std::move(read.bytes);
    return out;
  }
  if (read.error == std::errc::no_such_file_or_directory) {
    // A link whose target is missing also reads as "not found"; look at the
    // path itself before calling the file absent.
    std::error_code look;
    if (std::filesystem::symlink_status(path, look).type() == std::filesystem::file_type::not_found) {
      out.state = UserFileState::Absent;
      return out;
    }
  }
  out.state = UserFileState::Unreadable;
  out.error = read.error;
  return out;
}

}  // namespace orvessa
