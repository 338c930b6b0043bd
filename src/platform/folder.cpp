/*
 * Does file work relative to open directory descriptors through the *at system calls, so that
 * renaming the folder meanwhile does not redirect it. A path gives the first Folder, which then
 * yields further ones for its subfolders, and the entry methods act on names below them. Failures
 * travel as error codes taken from errno, which must be read before another system call can change
 * it. The check for a writable place stands apart: it works on paths and opens nothing.
 */
#include "platform/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

#include "platform/file_copy.h"

namespace orvessa::platform {

namespace {

std::error_code last_error() { return {errno, std::system_category()}; }
std::error_code status_of(int result) { return result == 0 ? std::error_code{} : last_error(); }

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Takes ownership of `fd`. Call it directly on the result of the open, since a negative value is
// explained by errno as it stands.
FolderResult folder_from(int fd) {
  if (fd < 0) return {Folder(), last_error()};
  return {Folder(fd), {}};
}

}  // namespace

FolderResult Folder::open(const Path& path, bool follow_last) {
  return folder_from(::open(path.empty() ? "." : path.c_str(), FOLDER_FLAGS | (follow_last ? 0 : O_NOFOLLOW)));
}

FolderResult Folder::sub(const std::string& name) const {
  return folder_from(::openat(fd(), name.c_str(), FOLDER_FLAGS | O_NOFOLLOW));
}

FolderResult Folder::walk(std::string_view relative, bool make, std::string* reached) const {
  // "." opens the folder anew: the result has its own place in the listing.
  FolderResult at = folder_from(::openat(fd(), ".", FOLDER_FLAGS));
  // For "a/b/c" the parts are "a", "b" and "c", with `end` at 1, 3 and 5. A trailing slash adds no
  // part, because `begin` then equals the size; a leading or doubled slash gives an empty name,
  // which the system refuses with ENOENT.
  for (size_t begin = 0; !at.error && begin < relative.size();) {
    const size_t slash = relative.find('/', begin);
    const size_t end = slash == std::string_view::npos ? relative.size() : slash;
    const std::string part(relative.substr(begin, end - begin));
    // Set before the step is tried, so that a failure at "b" in "a/b/c" leaves "a/b" here.
    if (reached) *reached = std::string(relative.substr(0, end));
    // EEXIST is no failure yet: the entry may be a folder already, and if it is a file or a link,
    // sub() refuses it next.
    if (make && ::mkdirat(at.folder.fd(), part.c_str(), 0755) != 0 && errno != EEXIST) return {Folder(), last_error()};
    // sub() has finished with the parent's descriptor before the assignment closes it.
    at = at.folder.sub(part);
    begin = end + 1;
  }
  return at;
}

bool Folder::stat(const std::string& name, struct stat& st) const {
  return ::fstatat(fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Folder::is_folder(const std::string& name) const {
  struct stat st {};
  return stat(name, st) && S_ISDIR(st.st_mode);
}

bool Folder::is_file(const std::string& name) const {
  struct stat st {};
  return stat(name, st) && S_ISREG(st.st_mode);
}

bool Folder::has(const std::string& name) const {
  struct stat st {};
  // Only ENOENT proves absence; with EACCES, for one, the answer is true.
  return stat(name, st) || errno != ENOENT;
}

std::vector<std::string> Folder::names(std::error_code& error) const {
  std::vector<std::string> out;
  error.clear();
  // The listing gets a descriptor of its own because closedir will close it, and a fresh open
  // rather than a dup because a dup would share the read position.
  const int fd_copy = ::openat(fd(), ".", FOLDER_FLAGS);
  if (fd_copy < 0) {
    error = last_error();
    return out;
  }
  // From here the DIR owns fd_copy; only when fdopendir fails is it still ours to close.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd_copy), ::closedir);
  if (!dir) {
    error = last_error();
    ::close(fd_copy);
    return out;
  }
  for (;;) {
    // readdir returns null both at the end and on an error; clearing errno first tells them apart.
    // On an error the names read so far are still returned.
    errno = 0;
    const dirent* d = ::readdir(dir.get());
    if (d == nullptr) {
      if (errno != 0) error = last_error();
      return out;
    }
    const std::string_view name = d->d_name;
    if (name != "." && name != "..") out.emplace_back(name);
  }
}

std::optional<std::string> Folder::link_target(const std::string& name) const {
  std::string target(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(fd(), name.c_str(), target.data(), target.size());
  // readlinkat cuts a long target without saying so, so a completely filled buffer counts as a
  // failure.
  if (n < 0 || static_cast<size_t>(n) >= target.size()) return std::nullopt;
  target.resize(static_cast<size_t>(n));
  return target;
}

OpenResult Folder::open_file(const std::string& name) const {
  OpenResult r;
  const int fd_in = ::openat(fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd_in < 0) {
    r.error = last_error();
    return r;
  }
  r.file = File(fd_in);
  struct stat st {};
  if (::fstat(fd_in, &st) != 0) {
    r.error = last_error();
  } else if (!S_ISREG(st.st_mode)) {
    r.error = std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument);
  } else {
    // Reads of a regular file never wait anyway; the flag only kept the open from it.
    (void)::fcntl(fd_in, F_SETFL, ::fcntl(fd_in, F_GETFL) & ~O_NONBLOCK);
    return r;
  }
  // Both refusals end here: dropping the file closes the descriptor, so an error never comes with
  // an open file.
  r.file = File();
  return r;
}

ReadResult Folder::read_file(const std::string& name, size_t max_bytes) const {
  ReadResult r;
  OpenResult opened = open_file(name);
  if (opened.error) {
    r.error = opened.error;
    return r;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(opened.file.fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) r.error = last_error();
    if (n <= 0) break;
    // Checked before appending, so the result never outgrows the limit, and a file of exactly
    // `max_bytes` passes.
    if (r.bytes.size() + static_cast<size_t>(n) > max_bytes) {
      r.error = std::make_error_code(std::errc::file_too_large);
      break;
    }
    r.bytes.append(buffer, static_cast<size_t>(n));
  }
  if (r.error) r.bytes.clear();
  return r;
}

OpenResult Folder::create_file(const std::string& name, mode_t mode) const {
  OpenResult r;
  const int fd_out = ::openat(fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd_out < 0) r.error = last_error();
  else r.file = File(fd_out);
  return r;
}

std::error_code Folder::make_folder(const std::string& name, mode_t mode) const {
  return status_of(::mkdirat(fd(), name.c_str(), mode));
}

std::error_code Folder::remove(const std::string& name) const { return status_of(::unlinkat(fd(), name.c_str(), 0)); }

std::error_code Folder::remove_folder(const std::string& name) const {
  return status_of(::unlinkat(fd(), name.c_str(), AT_REMOVEDIR));
}

std::error_code Folder::remove_tree(const std::string& name) const {
  // is_folder() does not follow links, so a link to a folder is removed as a link and its target's
  // contents stay.
  if (!is_folder(name)) return remove(name);
  const FolderResult inner = sub(name);
  if (inner.error) return inner.error;
  std::error_code error;
  // The names are all collected before the first removal, so deleting does not disturb the
  // listing. A failure does not stop the loop; the first error is kept, a listing error included.
  for (const std::string& entry : inner.folder.names(error)) {
    const std::error_code e = inner.folder.remove_tree(entry);
    if (!error) error = e;
  }
  const std::error_code e = remove_folder(name);
  // An entry that could not be removed also makes remove_folder() fail as not empty; the earlier
  // error names the cause.
  return error ? error : e;
}

// Replaces a file already at `to_name`. A move to another file system fails with EXDEV; no copy is
// tried.
std::error_code Folder::rename(const std::string& name, const Folder& to, const std::string& to_name) const {
  return status_of(::renameat(fd(), name.c_str(), to.fd(), to_name.c_str()));
}

std::error_code Folder::link_or_copy(const std::string& name, const Folder& to, const std::string& to_name) const {
  // Without AT_SYMLINK_FOLLOW the new name is the entry's own: a link gets a second name as a link.
  if (::linkat(fd(), name.c_str(), to.fd(), to_name.c_str(), 0) == 0) return {};
  // Saved now, because the stat below may overwrite errno.
  const std::error_code refused = last_error();
  struct stat st {};
  if (!stat(name, st)) return last_error();
  if (S_ISLNK(st.st_mode)) {
    const std::optional<std::string> target = link_target(name);
    if (!target) return last_error();
    // The target's text is copied as it is, so a relative one is resolved from the new folder.
    return status_of(::symlinkat(target->c_str(), to.fd(), to_name.c_str()));
  }
  // A refusal such as EEXIST is returned unchanged; EXDEV or EPERM leads to the copy.
  if (!S_ISREG(st.st_mode) || !links_refused(refused.value())) return refused;
  OpenResult in = open_file(name);
  if (in.error) return in.error;
  OpenResult out = to.create_file(to_name, st.st_mode & 07777);
  if (out.error) return out.error;
  const std::error_code e = fill_new_file(in.file.fd(), out.file, st.st_mode & 07777);
  // The removal can only hit the file made above, since create_file() fails when the name is
  // taken.
  if (e) {
    out.file.close();
    (void)to.remove(to_name);
  }
  return e;
}

// Makes new, renamed or removed entries last through a crash; flushing a file's contents does not
// cover its name.
std::error_code Folder::sync() const { return status_of(::fsync(fd())); }

WritableCheck writable_on_the_way(const Path& path) {
  Path at = path.empty() ? Path(".") : path;
  for (;;) {
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return {at, std::make_error_code(std::errc::not_a_directory)};
      // The effective ids, as the writes will have them; a read-only file
      // system refuses even root here.
      return {at, status_of(::faccessat(AT_FDCWD, at.c_str(), W_OK | X_OK, AT_EACCESS))};
    }
    // Missing, or below a file: the part above it says why.
    if (errno != ENOENT && errno != ENOTDIR) return {at, last_error()};
    // With only "/data" present, "/data/a/b" is tried, then "/data/a", then "/data". A relative
    // "a/b" goes through "a" to ".".
    const Path parent = at.has_relative_path() && at.has_parent_path() ? at.parent_path() : Path(".");
    if (parent == at) return {at, last_error()};  // the root or "." itself is missing
    at = parent;
  }
}

}  // namespace orvessa::platform
