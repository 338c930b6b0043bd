#include "platform/create_new_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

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

// The bytes into an open file, flushed to the device; the file's identity,
// which every name it is given keeps.
std::optional<CreateNewError> write_out(File& file, std::string_view bytes, FileIdentity& identity) {
  if (auto e = file.write_all(bytes)) return CreateNewError{CreateNewStep::Write, e};
  if (auto e = file.sync()) return CreateNewError{CreateNewStep::Write, e};
  struct stat st {};
  if (::fstat(file.fd(), &st) == 0) identity = {st.st_dev, st.st_ino};
  return std::nullopt;
}


// The first name from `attempt` on that nothing occupies (a link to nothing
// included); "file exists" when the names run out.
std::optional<CreateNewError> find_free(const NameCandidates& names, unsigned& attempt, Path& name) {
  for (;; ++attempt) {
    std::optional<Path> candidate = names(attempt);
    if (!candidate) return at_create(std::make_error_code(std::errc::file_exists));
    struct stat st {};
    if (::lstat(candidate->c_str(), &st) == 0) continue;
    if (errno != ENOENT) return at_create(last_error());
    name = std::move(*candidate);
    return std::nullopt;
  }
}

}  // namespace

CreatedFile create_new_named(const NameCandidates& names, std::string_view bytes) {
  // Names already taken are passed over before anything is written; the link
  // below still refuses one taken while the bytes go out, and the next free
  // name is tried then.
  unsigned attempt = 0;
  Path name;
  if (auto e = find_free(names, attempt, name)) return {{}, e};
  FileIdentity identity;

  if (File unnamed = create_unnamed(name); unnamed.is_open()) {
    if (auto e = write_out(unnamed, bytes, identity)) return {{}, e};
    for (std::error_code e; (e = name_unnamed(unnamed, name));) {
      if (e != std::errc::file_exists) return {{}, at_create(e)};
      ++attempt;
      if (auto f = find_free(names, attempt, name)) return {{}, f};
    }
    if (auto e = unnamed.close()) {
      ::unlink(name.c_str());  // the name was ours a moment ago
      return {{}, CreateNewError{CreateNewStep::Write, e}};
    }
    return {std::move(name), std::nullopt, identity};
  }

  Path temp;
  OpenResult opened = create_temporary(name, temp);
  if (opened.error) return {{}, at_create(opened.error)};
  File& file = opened.file;

  auto discard = [&](CreateNewError error) {
    file.close();
    ::unlink(temp.c_str());  // best effort: the step's error is what matters
    return CreatedFile{{}, error};
  };
  if (auto e = write_out(file, bytes, identity)) return discard(*e);
  if (auto e = file.close()) return discard({CreateNewStep::Write, e});
  for (std::error_code e; (e = take_name(temp, name));) {
    if (e != std::errc::file_exists) return discard(at_create(e));
    ++attempt;
    if (auto f = find_free(names, attempt, name)) return discard(*f);
  }
  ::unlink(temp.c_str());  // after a link the target keeps the data; after a rename it is gone already
  return {std::move(name), std::nullopt, identity};
}

CreatedFile create_new_file_at(const Path& target, std::string_view bytes) {
  return create_new_named([&](unsigned attempt) { return attempt == 0 ? std::optional(target) : std::nullopt; },
                          bytes);
}

std::optional<CreateNewError> create_new_file(const Path& target, std::string_view bytes) {
  return create_new_file_at(target, bytes).error;
}

Path numbered_name(const Path& target, unsigned n) {
  if (n < 2) return target;
  Path named = target;
  named.replace_filename(fmt::format("{}-{}{}", target.stem().string(), n, target.extension().string()));
  return named;
}

CreatedFile create_new_file_numbered(const Path& target, std::string_view bytes) {
  return create_new_named(
      [&](unsigned attempt) {
        // Attempt 0 is the name itself, attempt 1 its "-2".
        return attempt < NUMBERED_NAMES_MAX ? std::optional(numbered_name(target, attempt + 1)) : std::nullopt;
      },
      bytes);
}

CreatedFolder create_new_folder_numbered(const Path& target) {
  if (target.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) return {{}, error};
  }
  for (unsigned n = 1; n <= NUMBERED_NAMES_MAX; ++n) {
    Path name = numbered_name(target, n);
    if (::mkdir(name.c_str(), 0755) == 0) return {std::move(name), {}};
    if (errno != EEXIST) return {{}, last_error()};
  }
  return {{}, std::make_error_code(std::errc::file_exists)};
}

}  // namespace orvessa::platform
