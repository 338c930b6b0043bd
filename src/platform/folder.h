#pragma once
// Working inside a folder through its open descriptor. Every name given to a
// member is one entry of that folder, and a link there is never followed:
// what is read, made, moved or removed is always inside the folder that was
// opened, whatever its entries are or become meanwhile (a subfolder replaced
// by a link to another disk included). A path names only the folder first
// opened; below it the walk goes one folder at a time.
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"

namespace orvessa::platform {

struct FolderResult;

class Folder {
 public:
  Folder() = default;
  explicit Folder(int fd) : file_(fd) {}

  // The folder at `path`. Links on the way there are followed (the path is
  // where the caller says the folder is); the last part only when `follow_last`.
  static FolderResult open(const Path& path, bool follow_last);
  // The subfolder `name`; a link there fails (ELOOP), so does a file (ENOTDIR).
  FolderResult sub(const std::string& name) const;
  // The folder at the '/'-separated `relative` path below this one, one
  // subfolder at a time; with `make`, missing ones are made (0755). On
  // failure `reached` holds the path up to the part that failed. An empty
  // path gives this folder again.
  FolderResult walk(std::string_view relative, bool make, std::string* reached = nullptr) const;

  // The entry's own metadata (a link's, not its target's); false with errno set.
  bool stat(const std::string& name, struct stat& st) const;
  bool is_folder(const std::string& name) const;
  bool is_file(const std::string& name) const;  // a regular file
  // Something is there, or it cannot be told that nothing is.
  bool has(const std::string& name) const;
  std::vector<std::string> names(std::error_code& error) const;
  std::optional<std::string> link_target(const std::string& name) const;

  // A regular file, opened for reading without waiting (a FIFO or a device
  // is refused, never opened for good).
  OpenResult open_file(const std::string& name) const;
  // A regular file read whole; fails (EFBIG) past `max_bytes`.
  ReadResult read_file(const std::string& name, size_t max_bytes) const;
  // A new file for writing; fails when anything is there, a link included.
  OpenResult create_file(const std::string& name, mode_t mode) const;
  std::error_code make_folder(const std::string& name, mode_t mode) const;

  std::error_code remove(const std::string& name) const;         // anything but a folder
  std::error_code remove_folder(const std::string& name) const;  // an empty folder
  // The entry and, for a folder, everything in it; links are removed, never followed.
  std::error_code remove_tree(const std::string& name) const;
  std::error_code rename(const std::string& name, const Folder& to, const std::string& to_name) const;
  // A second name in `to` for the entry itself (a link stays a link), or,
  // for a regular file where the file system refuses that, a copy with the
  // same permission bits, flushed to disk.
  std::error_code link_or_copy(const std::string& name, const Folder& to, const std::string& to_name) const;
  std::error_code sync() const;

  int fd() const { return file_.fd(); }

 private:
  File file_;
};

struct FolderResult {
  Folder folder;
  std::error_code error;
};

// Whether new files can be made at `path` (a folder, or one to be made with
// its parents): the nearest part of it that exists is a folder this process
// may write in. Where it stopped and the system's reason when not: a
// read-only file system, a folder closed to the process, a file in the way.
struct WritableCheck {
  Path checked;  // the part of `path` that was looked at
  std::error_code error;
};
WritableCheck writable_on_the_way(const Path& path);

}  // namespace orvessa::platform
