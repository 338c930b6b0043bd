#pragma once
// Reading one of the program's own text files in the per-user folder, with
// the one distinction both the settings and the achievements depend on: only
// a truly absent path is "no file". Anything that is there but cannot be read
// as UTF-8 text (a folder, a dangling link, refused access, foreign bytes) is
// "unreadable", and the caller must then leave it alone.
#include <string>
#include <system_error>

#include "platform/paths.h"

namespace orvessa {

enum class UserFileState { Read, Absent, Unreadable };

struct UserTextFile {
  UserFileState state = UserFileState::Absent;
  std::string text;      // the whole file, valid UTF-8, when Read
  std::error_code error; // why it is Unreadable
};

UserTextFile read_user_text_file(const platform::Path& path);

}  // namespace orvessa
