#pragma once
// Faults of the operating system on demand: for one scope the test
// executables refuse new threads, read the wall clock at a chosen instant, or
// run out of memory. The first two stand in for the C library's own
// functions (pthread_create and clock_gettime), so the program's platform
// layer meets them exactly as it would meet the real fault.
#include <cerrno>
#include <cstddef>
#include <ctime>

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
