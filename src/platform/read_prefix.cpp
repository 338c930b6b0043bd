/*
 * Reads the start of a regular file into memory, up to a limit, and reports which step failed. The
 * descriptor from open_regular_file is sized with fstat to choose a first buffer, then read until
 * the end of the file or the limit. A directory or other non-regular file gives NotRegular with no
 * error code.
 */
#include "platform/read_prefix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files.h"
#include "platform/io_error.h"

namespace orvessa::platform {

ReadPrefixResult read_regular_file_prefix(const Path& path, size_t limit) {
  ReadPrefixResult r;
  OpenResult opened = open_regular_file(path);
  if (opened.error == std::errc::is_a_directory || opened.error == FileRefusal::NotRegularFile) {
    r.step = ReadPrefixStep::NotRegular;
    return r;
  }
  if (opened.error) {
    r.step = ReadPrefixStep::Open;
    r.error = opened.error;
    return r;
  }
  const int fd = opened.file.fd();
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.step = ReadPrefixStep::Open;
    r.error = {errno, std::system_category()};
    return r;
  }
  // The size is a hint only: the file may grow or shrink while it is read.
  r.bytes.resize(std::min(limit, static_cast<size_t>(std::max<off_t>(st.st_size, 0)) + 1));
  size_t have = 0;
  for (;;) {
    // For a 100-byte file and limit 1000 the buffer starts at 101 bytes: one read can fill 100,
    // the next asks for the spare byte and gets 0, the end, without growing. Limit 0 stops here
    // before any read.
    if (have == r.bytes.size()) {
      if (have == limit) break;
      // Here have is below limit, so the buffer always grows: from 101 it would become 4247,
      // capped to the limit.
      r.bytes.resize(std::min(limit, have + (have >> 1) + 4096));
    }
    const ssize_t n = ::read(fd, r.bytes.data() + have, r.bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.step = ReadPrefixStep::Read;
      r.error = {errno, std::system_category()};
      // Bytes read before the failure are dropped, so a failed result never carries a partial
      // prefix.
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
