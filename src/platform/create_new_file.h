#pragma once
// Files the user asks the program to export: written whole under a new name,
// never over anything that is already there, and never left half written.
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/paths.h"

namespace orvessa::platform {

// Which step failed: the name could not be taken (something is there, the
// folder is missing or closed), or the bytes could not be written and flushed.
enum class CreateNewStep : uint8_t { Create, Write };

struct CreateNewError {
  CreateNewStep step = CreateNewStep::Create;
  std::error_code code;
};

// Writes the bytes to a file without a name in the target's folder (or, where
// the file system has none, to a short temporary name beside the target),
// flushes it to the device and then gives it the target's name without
// replacing anything (a hard link, or a rename that refuses to replace where
// the file system has no links), so a crash never leaves a truncated file
// under the user's name, and any name the system allows can be taken. An
// existing target fails with "file exists" and is not touched; on any failure
// neither the target nor the temporary file is left behind. None on success.
std::optional<CreateNewError> create_new_file(const Path& target, std::string_view bytes);

}  // namespace orvessa::platform
