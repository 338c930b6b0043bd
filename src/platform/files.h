#pragma once
// File writes of the program's own files: create-new, atomic replacement and
// plain whole-file reads and writes. Errors are the system's error values;
// callers turn them into their own sentences.
#include <sys/types.h>

#include <atomic>
#include <utility>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/paths.h"

namespace orvessa::platform {

// An open file descriptor, closed when dropped.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  File& operator=(File&& o) noexcept {
    if (this != &o) {
      close();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  int fd() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  std::error_code write_all(std::span<const uint8_t> bytes);
  std::error_code write_all(std::string_view text);
  std::error_code sync();
  std::error_code close();

 private:
  int fd_ = -1;
};

struct OpenResult {
  File file;
  std::error_code error;
};

// Whether the process certainly no longer exists; one that may not be
// signalled still runs. For files named after the process that writes them.
bool process_gone(pid_t pid);

// Raised by one on every `write_file_atomic` call, failed ones included.
extern std::atomic<uint64_t> TEMP_FILE_COUNTER;

// Opens a new file for writing; fails with "file exists" and touches nothing
// when the path is already there.
OpenResult create_new_for_write(const Path& path);

// The temporary name ".orvessa.tmp-<pid>-<n>" in the target's folder. Its
// length does not depend on the target's, so a target whose name is as long
// as the system allows can still be written through it.
Path temporary_path_beside(const Path& target, uint64_t n);

// Writes the temporary file (above), flushes it to disk and renames it over
// the target. On failure the target is untouched and the temporary file is
// removed. First removes the temporary files in the same folder whose writing
// process no longer runs (a save killed half-way), never those of a running
// process.
std::error_code write_file_atomic(const Path& target, std::span<const uint8_t> bytes);
std::error_code write_file_atomic(const Path& target, std::string_view text);

// The same replacement without the flush to disk and without the clean-up,
// for cache files whose readers check what they read: a file cut short by a
// crash reads as damaged, never as a half-written entry.
std::error_code write_file_replacing(const Path& target, std::string_view bytes);

// Removes the temporary files (above) in `folder` whose writing process no
// longer runs, never those of a running process nor any other name.
void remove_stale_temporaries(const Path& folder);
// Whether a file name is such a temporary file of a writer that has gone.
bool is_stale_temporary(std::string_view name);

// A plain write: create or truncate, then write everything.
std::error_code write_file(const Path& path, std::string_view bytes);

// Opens a file to read without waiting on it, and only when it is a regular
// file: a pipe without a writer (or a device) at a file's name would hold the
// thread in `open` or in the reads for good. A folder fails with "is a
// directory", any other kind with FileRefusal::NotRegularFile (io_error.h).
OpenResult open_regular_file(const Path& path);

struct ReadResult {
  std::string bytes;
  std::error_code error;
};
// The whole of a regular file (as `open_regular_file`).
ReadResult read_file(const Path& path);

}  // namespace orvessa::platform
