#include "support/system_faults.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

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
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

RefusedThreads::RefusedThreads(int error) { g_refused_with.store(error); }
RefusedThreads::~RefusedThreads() { g_refused_with.store(0); }

WallClockAt::WallClockAt(timespec reading) {
  g_clock_seconds.store(reading.tv_sec);
  g_clock_nanos.store(reading.tv_nsec);
  g_clock_set.store(true);
}
WallClockAt::~WallClockAt() { g_clock_set.store(false); }

ScopedAddressSpaceLimit::ScopedAddressSpaceLimit(size_t headroom) {
  unsigned long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  struct rlimit limit {};
  getrlimit(RLIMIT_AS, &limit);
  old_cur_ = limit.rlim_cur;
  limit.rlim_cur = pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) + headroom;
  setrlimit(RLIMIT_AS, &limit);
}

ScopedAddressSpaceLimit::~ScopedAddressSpaceLimit() {
  struct rlimit limit {};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = old_cur_;
  setrlimit(RLIMIT_AS, &limit);
}

}  // namespace orvessa::test

using orvessa::test::g_clock_nanos;
using orvessa::test::g_clock_seconds;
using orvessa::test::g_clock_set;
using orvessa::test::g_refused_with;
using orvessa::test::next_definition;

// These definitions in the executable come before the C library's (and the
// sanitizer's, which the next definition then is).
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) noexcept {
  if (const int error = g_refused_with.load()) return error;
  using Fn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Fn real = next_definition<Fn>("pthread_create");
  return real(thread, attr, start, arg);
}

extern "C" int clock_gettime(clockid_t clock, timespec* reading) noexcept {
  if (clock == CLOCK_REALTIME && g_clock_set.load()) {
    reading->tv_sec = static_cast<time_t>(g_clock_seconds.load());
    reading->tv_nsec = g_clock_nanos.load();
    return 0;
  }
  using Fn = int (*)(clockid_t, timespec*);
  static const Fn real = next_definition<Fn>("clock_gettime");
  return real(clock, reading);
}
