#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <fmt/format.h>

#include "platform/memory.h"

namespace orvessa::platform {

std::atomic<uint64_t> TEMP_FILE_COUNTER{0};

namespace {
std::error_code last_error() { return {errno, std::system_category()}; }
}  // namespace

std::error_code File::write_all(std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

std::error_code File::write_all(std::string_view text) {
  return write_all(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::error_code File::sync() { return ::fsync(fd_) == 0 ? std::error_code{} : last_error(); }

std::error_code File::close() {
  if (fd_ < 0) return {};
  int fd = std::exchange(fd_, -1);
  return ::close(fd) == 0 ? std::error_code{} : last_error();
}

OpenResult create_new_for_write(const Path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return {File(), last_error()};
  return {File(fd), {}};
}

std::error_code write_file_atomic(const Path& target, std::span<const uint8_t> bytes) {
  const uint64_t n = TEMP_FILE_COUNTER.fetch_add(1);
  Path temp = target;
  temp += fmt::format(".tmp-{}-{}", static_cast<long>(::getpid()), n);

  OpenResult opened = create_new_for_write(temp);
  if (opened.error) return opened.error;
  File& file = opened.file;

  auto discard = [&](std::error_code error) {
    file.close();
    ::unlink(temp.c_str());  // best effort: the step's error is what matters
    return error;
  };
  if (auto e = file.write_all(bytes)) return discard(e);
  if (auto e = file.sync()) return discard(e);
  if (auto e = file.close()) return discard(e);
  if (::rename(temp.c_str(), target.c_str()) != 0) return discard(last_error());
  return {};
}

std::error_code write_file_atomic(const Path& target, std::string_view text) {
  return write_file_atomic(target, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::error_code write_file(const Path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return last_error();
  File file(fd);
  if (auto e = file.write_all(bytes)) return e;
  return file.close();
}

ReadResult read_file(const Path& path) {
  ReadResult r;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    r.error = last_error();
    return r;
  }
  File file(fd);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    r.error = std::make_error_code(std::errc::is_a_directory);
    return r;
  }
  // Read straight into the result at the size the file has now, then go on
  // in pieces in case it grew (or was never a plain file).
  size_t have = 0;
  if (st.st_size > 0) {
    r.bytes.reserve(static_cast<size_t>(st.st_size));
    advise_huge_pages(r.bytes.data(), r.bytes.capacity());
    r.bytes.resize(static_cast<size_t>(st.st_size));
    while (have < r.bytes.size()) {
      ssize_t n = ::read(fd, r.bytes.data() + have, r.bytes.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        r.error = last_error();
        r.bytes.clear();
        return r;
      }
      if (n == 0) break;
      have += static_cast<size_t>(n);
    }
    r.bytes.resize(have);
    if (have < static_cast<size_t>(st.st_size)) return r;  // it shrank: end of file reached
  }
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.error = last_error();
      r.bytes.clear();
      return r;
    }
    if (n == 0) break;
    r.bytes.append(buf, static_cast<size_t>(n));
  }
  return r;
}

}  // namespace orvessa::platform
