#pragma once
// Files the user asks the program to make (exports, screenshots, video
// frames): written whole under a new name, never over anything that is
// already there, and never left half written.
#include <sys/types.h>

#include <cstdint>
#include <functional>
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

// Which file was made: a name looked up again later may hold another one by
// then, put there by someone else.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;  // 0: unknown
  bool operator==(const FileIdentity&) const = default;
};

// The path a file was given and the file's identity, taken from the open
// file written; or why it was not written.
struct CreatedFile {
  Path path;
  std::optional<CreateNewError> error;
  FileIdentity identity = {};
};

// Names to try in turn, from attempt 0; nothing when there are no more. All
// lie in one folder.
using NameCandidates = std::function<std::optional<Path>(unsigned attempt)>;

// As `create_new_file`, with the path and the file's identity.
CreatedFile create_new_file_at(const Path& target, std::string_view bytes);

// As `create_new_file`, under the first of the names that is free: a name
// taken before or while the bytes are written is passed over, never replaced.
CreatedFile create_new_named(const NameCandidates& names, std::string_view bytes);

// How many names `create_new_file_numbered` tries.
inline constexpr unsigned NUMBERED_NAMES_MAX = 10000;

// The target itself for n < 2, else its name with "-n" before the extension:
// "orvessa-1700000000.png", then "orvessa-1700000000-2.png".
Path numbered_name(const Path& target, unsigned n);

// As `create_new_file`, under the target's name when it is free, else the
// first free numbered name (above).
CreatedFile create_new_file_numbered(const Path& target, std::string_view bytes);

struct CreatedFolder {
  Path path;
  std::error_code error;
};

// A new, empty folder under the target's name when nothing is there, else
// under the first free numbered name; the target's parents are created as
// needed. The folder made, or the system's error.
CreatedFolder create_new_folder_numbered(const Path& target);

}  // namespace orvessa::platform
