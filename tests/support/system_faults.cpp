/*
 * Puts replacements for a few C library functions in front of the real ones and lets scope objects
 * decide how they behave. A scope's constructor fills process-wide state and then raises an atomic
 * flag; the replacements read the flag on whichever thread calls them, and pass the call on to the
 * real function when it is down. There is one set of state for each kind of fault, so two scopes
 * of one kind must not overlap: the later overwrites the earlier, and the first to end switches
 * the fault off for both. The address-space limit works through the system's own resource limit
 * instead.
 */
#include "support/system_faults.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace orvessa::test {
namespace {

// Set by the scopes on the test's thread, read by whichever thread starts a
// thread or reads the clock.
std::atomic<int> g_refused_with{0};
std::atomic<bool> g_clock_set{false};
std::atomic<long long> g_clock_seconds{0};
std::atomic<long> g_clock_nanos{0};

template <class Fn>
Fn next_definition(const char* name) {
  // RTLD_NEXT searches after this object; looking the name up in the usual order would find the
  // replacement itself, which would then call itself without end.
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// The write faults: the flag is read by every write of every thread; the
// rest is guarded by the mutex, which only writes into the folder take.
std::atomic<bool> g_writes_faulted{false};
std::atomic<bool> g_kernel_copies_refused{false};
std::mutex g_write_faults_mutex;
std::string g_fault_folder;  // with a final '/'
// A working copy, not just settings: `write` counts `room` down as bytes are stored, and `release`
// clears `hold`.
FileWriteFaults::Plan g_fault_plan;
uint64_t g_writes = 0;
uint64_t g_cut_writes = 0;
uint64_t g_failed_writes = 0;
int g_held_writes = 0;                // writes waiting on the hold now
std::condition_variable g_hold_moved;  // the hold was released, or a write began to wait

// Whether `fd` is a regular file inside the folder (a file without a name
// there included: /proc shows it as "<folder>/#<number> (deleted)").
bool faulted_file(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  // The caller holds g_write_faults_mutex, which guards the folder text. The final '/' keeps
  // neighbours out: "/tmp/a/" matches "/tmp/a/x" but not "/tmp/ab/x".
  return std::string_view(target, static_cast<size_t>(n)).starts_with(g_fault_folder);
}

// The read-only folder, with a final '/': set by the scope, read by any thread.
std::atomic<bool> g_read_only{false};
std::mutex g_read_only_mutex;
std::string g_read_only_folder;

// The path need not exist yet: links are resolved in the part that does, and the rest is only
// normalised. The '/' added at the end lets the folder itself match its own prefix, as well as
// everything below it.
std::string resolved_folder_text(const std::filesystem::path& path) {
  std::error_code e;
  std::string text = std::filesystem::weakly_canonical(std::filesystem::absolute(path, e), e).string();
  if (!text.ends_with('/')) text += '/';
  return text;
}

bool inside_read_only(int dirfd, const char* path) {
  // A relative path is resolved against the working folder, which is right only for AT_FDCWD; one
  // relative to another open folder counts as outside.
  if (!g_read_only.load() || path == nullptr || (dirfd != AT_FDCWD && path[0] != '/')) return false;
  const std::string text = resolved_folder_text(path);
  std::lock_guard lock(g_read_only_mutex);
  return text.starts_with(g_read_only_folder);
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(const std::filesystem::path& folder) {
  std::lock_guard lock(g_read_only_mutex);
  g_read_only_folder = resolved_folder_text(folder);
  g_read_only.store(true);
}
ReadOnlyFolder::~ReadOnlyFolder() { g_read_only.store(false); }

FileWriteFaults::FileWriteFaults(const std::filesystem::path& folder, Plan plan) {
  std::lock_guard lock(g_write_faults_mutex);
  g_fault_folder = std::filesystem::weakly_canonical(std::filesystem::absolute(folder)).string();
  if (!g_fault_folder.ends_with('/')) g_fault_folder += '/';
  g_fault_plan = plan;
  g_writes = g_cut_writes = g_failed_writes = 0;
  g_kernel_copies_refused.store(plan.refuse_kernel_copies);
  // Raised last, so a write that sees the flag finds the folder, plan and counters of this scope
  // once it has the mutex.
  g_writes_faulted.store(true);
}

FileWriteFaults::~FileWriteFaults() {
  // Comes before the lock because `release` takes the same mutex, which cannot be locked twice by
  // one thread.
  release();
  std::unique_lock lock(g_write_faults_mutex);
  g_hold_moved.wait(lock, [] { return g_held_writes == 0; });  // no write still waits on this scope
  g_writes_faulted.store(false);
  g_kernel_copies_refused.store(false);
}

bool FileWriteFaults::write_held(double seconds) const {
  std::unique_lock lock(g_write_faults_mutex);
  // The wait gives up the mutex, so a write can get in and raise the count meanwhile. The answer
  // is false if none is waiting when the time runs out.
  return g_hold_moved.wait_for(lock, std::chrono::duration<double>(seconds), [] { return g_held_writes > 0; });
}

void FileWriteFaults::release() {
  {
    std::lock_guard lock(g_write_faults_mutex);
    g_fault_plan.hold = false;
  }
  g_hold_moved.notify_all();
}

uint64_t FileWriteFaults::writes() const {
  std::lock_guard lock(g_write_faults_mutex);
  return g_writes;
}

uint64_t FileWriteFaults::cut_writes() const {
  std::lock_guard lock(g_write_faults_mutex);
  return g_cut_writes;
}

uint64_t FileWriteFaults::failed_writes() const {
  std::lock_guard lock(g_write_faults_mutex);
  return g_failed_writes;
}

// Zero means "not refused", so `error` has to be a non-zero error number to have an effect.
RefusedThreads::RefusedThreads(int error) { g_refused_with.store(error); }
RefusedThreads::~RefusedThreads() { g_refused_with.store(0); }

WallClockAt::WallClockAt(timespec reading) {
  g_clock_seconds.store(reading.tv_sec);
  g_clock_nanos.store(reading.tv_nsec);
  // The flag goes up after both values, so a thread that sees it set reads this scope's seconds
  // and nanoseconds.
  g_clock_set.store(true);
}
WallClockAt::~WallClockAt() { g_clock_set.store(false); }

ProcessMemory process_memory() {
  unsigned long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return {};
  const int read = std::fscanf(statm, "%lu %lu", &pages, &resident);
  std::fclose(statm);
  if (read != 2) return {};
  // statm counts in pages: 2560 pages of 4096 bytes are 10485760 bytes.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return {pages * page, resident * page};
}

ScopedAddressSpaceLimit::ScopedAddressSpaceLimit(size_t headroom) {
  struct rlimit limit {};
  getrlimit(RLIMIT_AS, &limit);
  old_cur_ = limit.rlim_cur;
  // Only the soft limit moves. The hard limit stays as it was, which is what allows the destructor
  // to raise the soft one again without privileges.
  limit.rlim_cur = process_memory().size + headroom;
  setrlimit(RLIMIT_AS, &limit);
}

ScopedAddressSpaceLimit::~ScopedAddressSpaceLimit() {
  struct rlimit limit {};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = old_cur_;
  setrlimit(RLIMIT_AS, &limit);
}

}  // namespace orvessa::test

using orvessa::test::faulted_file;
using orvessa::test::inside_read_only;
using orvessa::test::g_clock_nanos;
using orvessa::test::g_cut_writes;
using orvessa::test::g_writes;
using orvessa::test::g_failed_writes;
using orvessa::test::g_fault_plan;
using orvessa::test::g_held_writes;
using orvessa::test::g_hold_moved;
using orvessa::test::g_kernel_copies_refused;
using orvessa::test::g_write_faults_mutex;
using orvessa::test::g_writes_faulted;
using orvessa::test::g_clock_seconds;
using orvessa::test::g_clock_set;
using orvessa::test::g_refused_with;
using orvessa::test::next_definition;

// These definitions in the executable come before the C library's (and the
// sanitizer's, which the next definition then is).
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) noexcept {
  // pthread_create hands its error back as the return value and does not use errno.
  if (const int error = g_refused_with.load()) return error;
  using Fn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Fn real = next_definition<Fn>("pthread_create");
  return real(thread, attr, start, arg);
}

extern "C" int clock_gettime(clockid_t clock, timespec* reading) noexcept {
  // Other clocks stay real, so deadlines and waits measured on the monotonic clock still run while
  // the wall clock stands still.
  if (clock == CLOCK_REALTIME && g_clock_set.load()) {
    reading->tv_sec = static_cast<time_t>(g_clock_seconds.load());
    reading->tv_nsec = g_clock_nanos.load();
    return 0;
  }
  using Fn = int (*)(clockid_t, timespec*);
  static const Fn real = next_definition<Fn>("clock_gettime");
  return real(clock, reading);
}

extern "C" ssize_t write(int fd, const void* data, size_t count) {
  using Fn = ssize_t (*)(int, const void*, size_t);
  static const Fn real = next_definition<Fn>("write");
  if (!g_writes_faulted.load() || count == 0) return real(fd, data, count);
  // Held until the real write returns, except while waiting on the hold. Writes into the folder
  // therefore go one at a time, and their numbers and the remaining room stay exact.
  std::unique_lock lock(g_write_faults_mutex);
  if (!faulted_file(fd)) return real(fd, data, count);
  ++g_writes;
  // Numbers start at 1 because the count was just raised, so a `fail_write` of 0 never matches.
  // Returning here, before the hold and the room are looked at, leaves both untouched.
  if (g_writes == g_fault_plan.fail_write) {
    ++g_failed_writes;
    errno = g_fault_plan.error;
    return -1;
  }
  if (g_fault_plan.hold) {
    ++g_held_writes;
    g_hold_moved.notify_all();
    // Waiting releases the mutex, so other writes can arrive and be held too, and `release` can
    // get in. When `hold_seconds` pass first, the write simply goes on.
    g_hold_moved.wait_for(lock, std::chrono::duration<double>(g_fault_plan.hold_seconds),
                          [] { return !g_fault_plan.hold; });
    --g_held_writes;
    // Wakes the scope's destructor, which waits for the number of held writes to fall to 0.
    g_hold_moved.notify_all();
  }
  size_t take = count;
  if (g_fault_plan.cut_every > 0) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at >= 0) {
      // The distance to the next multiple. With cut_every 4096 and offset 5000, 5000 % 4096 is
      // 904, so at most 3192 bytes are written and the write ends at 8192. At an exact multiple a
      // whole 4096 may go.
      const uint64_t to_cut = g_fault_plan.cut_every - static_cast<uint64_t>(at) % g_fault_plan.cut_every;
      take = static_cast<size_t>(std::min<uint64_t>(take, to_cut));
    }
  }
  // With room 100, a write of 150 bytes stores 100 and returns 100, which counts as cut; the next
  // finds room 0 and fails below.
  take = static_cast<size_t>(std::min<uint64_t>(take, g_fault_plan.room));
  if (take == 0) {
    ++g_failed_writes;
    errno = g_fault_plan.error;
    return -1;
  }
  const ssize_t n = real(fd, data, take);
  // Takes off what was really stored, which can be less than `take`; a failed real write costs no
  // room.
  if (n > 0) g_fault_plan.room -= static_cast<uint64_t>(n);
  if (n >= 0 && static_cast<size_t>(n) < count) ++g_cut_writes;
  return n;
}

extern "C" ssize_t copy_file_range(int in, loff_t* in_offset, int out, loff_t* out_offset, size_t count,
                                   unsigned flags) {
  // This looks at the flag alone and not at the folder, so while it is up copies between any two
  // files are refused. EXDEV is the error for two different file systems, on which callers fall
  // back to reading and writing.
  if (g_kernel_copies_refused.load()) {
    errno = EXDEV;
    return -1;
  }
  using Fn = ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned);
  static const Fn real = next_definition<Fn>("copy_file_range");
  return real(in, in_offset, out, out_offset, count, flags);
}

extern "C" int mkdir(const char* path, mode_t mode) noexcept {
  if (inside_read_only(AT_FDCWD, path)) {
    errno = EROFS;
    return -1;
  }
  using Fn = int (*)(const char*, mode_t);
  static const Fn real = next_definition<Fn>("mkdir");
  return real(path, mode);
}

extern "C" int faccessat(int dirfd, const char* path, int mode, int flags) noexcept {
  // Only a question about write access is refused. Asking whether the path exists or can be read
  // gets the real answer, as on a read-only file system.
  if ((mode & W_OK) != 0 && inside_read_only(dirfd, path)) {
    errno = EROFS;
    return -1;
  }
  using Fn = int (*)(int, const char*, int, int);
  static const Fn real = next_definition<Fn>("faccessat");
  return real(dirfd, path, mode, flags);
}
