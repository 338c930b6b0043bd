#include "platform/create_new_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "platform/files.h"

namespace orvessa::platform {

namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

CreateNewError at_create(std::error_code code) { return {CreateNewStep::Create, code}; }

// Tries a few names, since a temporary file left by a crashed run may hold one.
OpenResult create_temporary(const Path& target, Path& temp) {
  OpenResult opened;
  for (int attempt = 0; attempt < 8; ++attempt) {
    temp = temporary_path_beside(target, TEMP_FILE_COUNTER.fetch_add(1));
    opened = create_new_for_write(temp);
    if (opened.error != std::errc::file_exists) break;
  }
  return opened;
}

// A file without a name in the target's folder: nothing is left behind when
// the write fails or the program dies, and no second name has to fit beside
// the target's. Not open when the file system (or kernel) has no such files,
// or when /proc, through which it is named, is missing.
File create_unnamed(const Path& target) {
  if (::access("/proc/self/fd", X_OK) != 0) return File();
  const Path folder = target.has_parent_path() ? target.parent_path() : Path(".");
  return File(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
}

// Gives the written unnamed file the target's name; a link never replaces
// anything that appeared there meanwhile.
std::error_code name_unnamed(const File& file, const Path& target) {
  const std::string self = fmt::format("/proc/self/fd/{}", file.fd());
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return {};
  return last_error();
}

// Gives the written temporary file the target's name, never replacing a file
// that appeared there meanwhile.
std::error_code take_name(const Path& temp, const Path& target) {
  if (::link(temp.c_str(), target.c_str()) == 0) return {};
  const int link_error = errno;
  // File systems without hard links (FAT, some network shares) say so with
  // one of these; a rename that refuses to replace does the same job there.
  if (link_error != EPERM && link_error != EOPNOTSUPP && link_error != EMLINK && link_error != ENOSYS)
    return {link_error, std::system_category()};
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno == EINVAL || errno == ENOSYS) return {link_error, std::system_category()};
  return last_error();
}

// The bytes into an open file, flushed to the device.
std::optional<CreateNewError> write_out(File& file, std::string_view bytes) {
  if (auto e = file.write_all(bytes)) return CreateNewError{CreateNewStep::Write, e};
  if (auto e = file.sync()) return CreateNewError{CreateNewStep::Write, e};
  return std::nullopt;
}

}  // namespace

std::optional<CreateNewError> create_new_file(const Path& target, std::string_view bytes) {
  // Something already at the name is refused before anything is written;
  // the link below still refuses one that appears while the bytes go out.
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) return at_create(std::make_error_code(std::errc::file_exists));
  if (errno != ENOENT) return at_create(last_error());

  if (File unnamed = create_unnamed(target); unnamed.is_open()) {
    if (auto e = write_out(unnamed, bytes)) return e;
    if (auto e = name_unnamed(unnamed, target)) return at_create(e);
    if (auto e = unnamed.close()) {
      ::unlink(target.c_str());  // the name was ours a moment ago
      return CreateNewError{CreateNewStep::Write, e};
    }
    return std::nullopt;
  }

  Path temp;
  OpenResult opened = create_temporary(target, temp);
  if (opened.error) return at_create(opened.error);
  File& file = opened.file;

  auto discard = [&](CreateNewError error) {
    file.close();
    ::unlink(temp.c_str());  // best effort: the step's error is what matters
    return error;
  };
  if (auto e = write_out(file, bytes)) return discard(*e);
  if (auto e = file.close()) return discard({CreateNewStep::Write, e});
  if (auto e = take_name(temp, target)) return discard(at_create(e));
  ::unlink(temp.c_str());  // after a link the target keeps the data; after a rename it is gone already
  return std::nullopt;
}

}  // namespace orvessa::platform
