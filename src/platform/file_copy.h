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

class File;

// Copies what is left to read of `in` into the new file `out`, gives it the
// permission bits `mode`, flushes it to disk and closes it.
std::error_code fill_new_file(int in, File& out, mode_t mode);

// The file system holds only one name per file here, or no link crosses its
// boundary: a copy has to do instead.
bool links_refused(int error);

// Flushes a folder's entries (a rename or a new name inside it) to disk.
std::error_code sync_folder(const Path& folder);

}  // namespace orvessa::platform
