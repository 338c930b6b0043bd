#pragma once
// Copying and hard-linking files for the downloads: the new name is always
// created new (never through an existing name or link) and flushed to disk.
#include <sys/types.h>

#include <system_error>

#include "platform/paths.h"

namespace orvessa::platform {

// Copies the bytes of `from`, a regular file (else FileRefusal::NotRegularFile
// or "is a directory", as `open_regular_file`), into a new file `to` with the
// permission bits `mode`; on failure nothing is left at `to`.
std::error_code copy_file_new(const Path& from, const Path& to, mode_t mode);

// A second name `to` for the file `from` (a hard link), or a copy with the same
// permission bits where the file system refuses the link.
std::error_code link_or_copy(const Path& from, const Path& to);

// Flushes a folder's entries (a rename or a new name inside it) to disk.
std::error_code sync_folder(const Path& folder);

}  // namespace orvessa::platform
