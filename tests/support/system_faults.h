#pragma once
// Faults of the operating system on demand: for one scope the test
// executables refuse new threads, read the wall clock at a chosen instant,
// write files as a full disk or a slow device does, find a folder read-only,
// or run out of memory. The first four stand in for the C library's own
// functions (pthread_create, clock_gettime, write and copy_file_range, mkdir
// and faccessat), so the program's platform layer meets them exactly as it
// would meet the real fault.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>

// Defined where the address sanitizer is built in, which keeps freed memory
// itself and ends the process on a failed allocation instead of throwing.
// GCC says so with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ORV_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace orvessa::test {

// Every thread started while this lives is refused with `error` (EAGAIN:
// "Resource temporarily unavailable", what the system says when it is out
// of threads).
class RefusedThreads {
 public:
  explicit RefusedThreads(int error = EAGAIN);
  ~RefusedThreads();
  RefusedThreads(const RefusedThreads&) = delete;
  RefusedThreads& operator=(const RefusedThreads&) = delete;
};

// The wall clock (CLOCK_REALTIME) reads `reading` while this lives; a
// negative tv_sec is a clock set before 1970.
class WallClockAt {
 public:
  explicit WallClockAt(timespec reading);
  ~WallClockAt();
  WallClockAt(const WallClockAt&) = delete;
  WallClockAt& operator=(const WallClockAt&) = delete;
};

// Writes to regular files inside one folder (nowhere else: not the terminal,
// the log or a pipe), from any thread, while this lives.
class FileWriteFaults {
 public:
  struct Plan {
    // Bytes that fit in the folder, over all its files, before writes fail
    // with `error`: the write that reaches the limit stores what fits and
    // returns that count, the next one fails, as on a full disk (ENOSPC) or
    // a device that fails at a chosen byte (EIO).
    uint64_t room = std::numeric_limits<uint64_t>::max();
    int error = ENOSPC;
    // When not 0, the write with this number (from 1, in the order writes
    // reach the folder) fails at once with `error`, taking no room and never
    // held, while the others go on: one image of several being written fails
    // and the space it gave back lets the others fit.
    uint64_t fail_write = 0;
    // A write never crosses a multiple of this many bytes of its file's
    // offset: it returns fewer bytes than asked there, as writes to a slow
    // device or one cut by a signal do. 0 leaves writes whole.
    uint64_t cut_every = 0;
    // Copies inside the kernel (copy_file_range) are refused as between two
    // file systems, so a copy goes through plain reads and writes.
    bool refuse_kernel_copies = false;
    // Writes wait until `release` (or the end of this scope), as on a device
    // that has stopped answering for a while; at most `hold_seconds`, so a
    // caller that waits for its own write cannot hang the test.
    bool hold = false;
    double hold_seconds = 20.0;
  };
  FileWriteFaults(const std::filesystem::path& folder, Plan plan);
  ~FileWriteFaults();
  FileWriteFaults(const FileWriteFaults&) = delete;
  FileWriteFaults& operator=(const FileWriteFaults&) = delete;

  // Writes into the folder so far, and those that returned fewer bytes than
  // asked, or failed: a test sees that its writes met the fault.
  uint64_t writes() const;
  uint64_t cut_writes() const;
  uint64_t failed_writes() const;
  // Whether a write is waiting on the hold, after waiting up to `seconds` for one.
  bool write_held(double seconds) const;
  // Lets the held writes (and all later ones) go on.
  void release();
};

// Inside one folder (the folder itself and everything below it) no folder
// can be made and the test for write access fails, both with EROFS, as on a
// read-only file system (where root is refused too, unlike a folder's mode
// bits): what the program meets first when it makes a picture's folder or
// judges whether its settings can be saved.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& folder);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
};

// The process's address space and resident memory in bytes, from
// /proc/self/statm; zero where it cannot be read.
struct ProcessMemory {
  size_t size = 0;
  size_t resident = 0;
};
ProcessMemory process_memory();

// Caps this process's address space at its present size plus `headroom`, so
// a larger allocation fails as when memory runs out. For a child process
// only (a death test): other threads of a test process would fail too.
class ScopedAddressSpaceLimit {
 public:
  explicit ScopedAddressSpaceLimit(size_t headroom);
  ~ScopedAddressSpaceLimit();
  ScopedAddressSpaceLimit(const ScopedAddressSpaceLimit&) = delete;
  ScopedAddressSpaceLimit& operator=(const ScopedAddressSpaceLimit&) = delete;

 private:
  unsigned long old_cur_ = 0;
};

}  // namespace orvessa::test
