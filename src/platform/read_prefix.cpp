#include "platform/read_prefix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files.h"

namespace orvessa::platform {

ReadPrefixResult read_regular_file_prefix(const Path& path, size_t limit) {
  ReadPrefixResult r;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    r.step = ReadPrefixStep::Open;
    r.error = {errno, std::system_category()};
    return r;
  }
  File file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.step = ReadPrefixStep::Open;
    r.error = {errno, std::system_category()};
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.step = ReadPrefixStep::NotRegular;
    return r;
  }
  // The size is a hint only: the file may grow or shrink while it is read.
  r.bytes.resize(std::min(limit, static_cast<size_t>(std::max<off_t>(st.st_size, 0)) + 1));
  size_t have = 0;
  for (;;) {
    if (have == r.bytes.size()) {
      if (have == limit) break;
      r.bytes.resize(std::min(limit, have + (have >> 1) + 4096));
    }
    const ssize_t n = ::read(fd, r.bytes.data() + have, r.bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.step = ReadPrefixStep::Read;
      r.error = {errno, std::system_category()};
      r.bytes.clear();
      return r;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  r.bytes.resize(have);
  return r;
}

}  // namespace orvessa::platform
