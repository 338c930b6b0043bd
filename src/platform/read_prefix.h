#pragma once
// Reading a file the user named, which may be anything: only a regular file is
// read, and never more than the caller can use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

#include "platform/paths.h"

namespace orvessa::platform {

enum class ReadPrefixStep : uint8_t { Done, Open, NotRegular, Read };

struct ReadPrefixResult {
  std::string bytes;  // at most `limit` bytes from the start of the file
  ReadPrefixStep step = ReadPrefixStep::Done;  // what failed, Done when nothing did
  std::error_code error;  // the system's error for Open and Read
};

// Opens the path without waiting (a pipe with no writer or a device would
// otherwise hold the thread for good), refuses anything that is not a regular
// file, and reads at most `limit` bytes.
ReadPrefixResult read_regular_file_prefix(const Path& path, size_t limit);

}  // namespace orvessa::platform
