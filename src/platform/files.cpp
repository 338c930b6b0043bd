#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include <fmt/format.h>

#include "platform/io_error.h"
#include "platform/memory.h"

namespace orvessa::platform {

std::atomic<uint64_t> TEMP_FILE_COUNTER{0};

namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

constexpr std::string_view TEMPORARY_PREFIX = ".orvessa.tmp-";

// The writer's process id in the tail "<pid>-<n>" of a temporary file's
// name; nothing when the tail is not exactly two runs of digits.
std::optional<pid_t> temporary_writer(std::string_view tail) {
  const size_t dash = tail.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == tail.size()) return std::nullopt;
  const std::string_view digits = tail.substr(0, dash), counter = tail.substr(dash + 1);
  auto all_digits = [](std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!all_digits(digits) || !all_digits(counter) || digits.size() > 9) return std::nullopt;
  long pid = 0;
  for (char c : digits) pid = pid * 10 + (c - '0');
  if (pid <= 0) return std::nullopt;
  return static_cast<pid_t>(pid);
}

}  // namespace

bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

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

Path temporary_path_beside(const Path& target, uint64_t n) {
  const std::string name = fmt::format("{}{}-{}", TEMPORARY_PREFIX, static_cast<long>(::getpid()), n);
  return target.has_parent_path() ? target.parent_path() / name : Path(name);
}

// A write killed half-way leaves its temporary file behind; each atomic
// write removes those in its folder whose writer has gone. Files of a
// running process (this one included) and every other name are left alone.
bool is_stale_temporary(std::string_view name) {
  if (!name.starts_with(TEMPORARY_PREFIX)) return false;
  const std::optional<pid_t> writer = temporary_writer(name.substr(TEMPORARY_PREFIX.size()));
  return writer && *writer != ::getpid() && process_gone(*writer);
}

void remove_stale_temporaries(const Path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!is_stale_temporary(it->path().filename().string())) continue;
    ::unlink(it->path().c_str());  // best effort: another writer may have removed it
  }
}

namespace {

// The bytes into a new temporary file beside the target, flushed to disk
// when asked, then renamed over the target; the temporary file is removed
// on failure.
std::error_code replace_through_temporary(const Path& target, std::span<const uint8_t> bytes, bool flush) {
  const Path temp = temporary_path_beside(target, TEMP_FILE_COUNTER.fetch_add(1));

  OpenResult opened = create_new_for_write(temp);
  if (opened.error) return opened.error;
  File& file = opened.file;

  auto discard = [&](std::error_code error) {
    file.close();
    ::unlink(temp.c_str());  // best effort: the step's error is what matters
    return error;
  };
  if (auto e = file.write_all(bytes)) return discard(e);
  if (flush) {
    if (auto e = file.sync()) return discard(e);
  }
  if (auto e = file.close()) return discard(e);
  if (::rename(temp.c_str(), target.c_str()) != 0) return discard(last_error());
  return {};
}

std::span<const uint8_t> as_bytes(std::string_view text) {
  return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

std::error_code write_file_atomic(const Path& target, std::span<const uint8_t> bytes) {
  remove_stale_temporaries(target.has_parent_path() ? target.parent_path() : Path("."));
  return replace_through_temporary(target, bytes, true);
}

std::error_code write_file_atomic(const Path& target, std::string_view text) {
  return write_file_atomic(target, as_bytes(text));
}

std::error_code write_file_replacing(const Path& target, std::string_view bytes) {
  return replace_through_temporary(target, as_bytes(bytes), false);
}

std::error_code write_file(const Path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return last_error();
  File file(fd);
  if (auto e = file.write_all(bytes)) return e;
  return file.close();
}

OpenResult open_regular_file(const Path& path) {
  // O_NONBLOCK: opening a pipe that has no writer returns at once instead of
  // waiting for one; it changes nothing for the reads of a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {File(), last_error()};
  File file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {File(), last_error()};
  if (S_ISDIR(st.st_mode)) return {File(), std::make_error_code(std::errc::is_a_directory)};
  if (!S_ISREG(st.st_mode)) return {File(), make_error_code(FileRefusal::NotRegularFile)};
  return {std::move(file), {}};
}

ReadResult read_file(const Path& path) {
  ReadResult r;
  OpenResult opened = open_regular_file(path);
  if (opened.error) {
    r.error = opened.error;
    return r;
  }
  const int fd = opened.file.fd();
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.error = last_error();
    return r;
  }
  // Read straight into the result at the size the file has now, then go on
  // in pieces in case it grew (files of /proc and /sys say 0).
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
