#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files.h"

namespace orvessa::platform {

namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

std::error_code copy_bytes(int in, int out) {
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n > 0) continue;
    if (n == 0) return {};
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return last_error();
    break;  // not between these two: plain reads and writes from where it stopped
  }
  std::vector<uint8_t> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    if (n == 0) return {};
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return last_error();
      done += w;
    }
  }
}

}  // namespace

bool links_refused(int error) {
  return error == EXDEV || error == EPERM || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP ||
         error == ENOSYS;
}

std::error_code fill_new_file(int in, File& out, mode_t mode) {
  std::error_code e = copy_bytes(in, out.fd());
  if (!e) e = ::fchmod(out.fd(), mode) == 0 ? std::error_code{} : last_error();  // the umask may have taken bits
  if (!e) e = out.sync();
  if (!e) e = out.close();
  return e;
}

std::error_code copy_file_new(const Path& from, const Path& to, mode_t mode) {
  // A pipe or a device at the name would hold the copy for good, or fill the disk.
  OpenResult reader = open_regular_file(from);
  if (reader.error) return reader.error;
  const int in = reader.file.fd();
  // O_EXCL: a name that is already there (a link included) is never written through.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (out < 0) return last_error();
  File writer(out);
  const std::error_code e = fill_new_file(in, writer, mode);
  if (e) {
    writer.close();
    ::unlink(to.c_str());
  }
  return e;
}

std::error_code link_or_copy(const Path& from, const Path& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return {};
  if (!links_refused(errno)) return last_error();
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0) return last_error();
  return copy_file_new(from, to, st.st_mode & 07777);
}

std::error_code sync_folder(const Path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  File dir(fd);
  return dir.sync();
}

}  // namespace orvessa::platform
