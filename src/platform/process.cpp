/*
 * Starts programs and detached threads, ends the process, and reads the wall clock as seconds in a
 * double. Both relaunch and open_url go through spawn_program, which undoes for the child what
 * ignore_file_size_signal set for this process. The thread starters funnel into
 * try_spawn_named_thread, which hands a heap-allocated ThreadStart to thread_main. Both paths that
 * end the process call end_helpers_now before _exit.
 */
#include "platform/process.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "base/check.h"
#include "base/units.h"
#include "base/log.h"
#include "platform/crash_log.h"
#include "platform/helper_process.h"
#include "platform/memory.h"
#include "platform/paths.h"

extern char** environ;

namespace orvessa::platform {

int spawn_program(pid_t& pid, const char* program, char* const argv[], bool search_path) {
  posix_spawnattr_t attributes;
  if (const int rc = posix_spawnattr_init(&attributes); rc != 0) return rc;
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  // Each step runs only while rc is 0, so the first failure is what the caller gets. These
  // functions return the error number and do not report through errno. The two sets take effect
  // only through the flags set last.
  int rc = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&attributes, &unblocked);
  if (rc == 0) rc = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (rc == 0) {
    rc = search_path ? posix_spawnp(&pid, program, nullptr, &attributes, argv, environ)
                     : posix_spawn(&pid, program, nullptr, &attributes, argv, environ);
  }
  posix_spawnattr_destroy(&attributes);
  return rc;
}

void relaunch() {
  Result<Path> exe = executable_path();
  if (exe.ok()) {
    std::string path = exe->native();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    (void)spawn_program(pid, path.c_str(), argv, false);
  }
  // No further clean-up: the caller saved the settings before. A helper of
  // this start has nobody left to answer.
  end_helpers_now();
  _exit(0);
}

void open_url(std::string_view url) {
  if (url.empty()) return;
  if (url.substr(0, 8) != "https://") {
    log::warn("orvessa::platform", "could not open browser: refusing an address that is not https: {}", url);
    return;
  }
  std::string program = "xdg-open";
  // A string_view need not end in a zero byte and argv wants mutable characters, hence the owned
  // copies.
  std::string address(url);
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  const int rc = spawn_program(pid, program.c_str(), argv, true);
  if (rc != 0) {
    log::warn("orvessa::platform", "could not open browser: {}", std::strerror(rc));
    return;
  }
  // Nobody waits for the browser; a small reaper keeps it from lingering as a zombie.
  std::thread([pid] {
    // The pid is captured by value because open_url has returned by the time the child exits.
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

void end_process_now(int status) {
  end_helpers_now();
  std::fflush(nullptr);
  _exit(status);
}

void ignore_file_size_signal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

double unix_seconds_from_nanos(long long nanos) {
  if (nanos < 0) return 0.0;
  // Whole seconds and remainder are converted apart, since a present-day nanosecond count exceeds
  // the 53 bits a double holds exactly: 1700000000250000000 gives 1700000000 + 0.25.
  return static_cast<double>(nanos / 1000000000) + static_cast<double>(nanos % 1000000000) / 1e9;
}

namespace {

// The wall clock in nanoseconds since 1970; negative before.
long long wall_clock_nanos() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

double unix_time_now() { return unix_seconds_from_nanos(wall_clock_nanos()); }

double j2000_time_now() {
  const long long nanos = wall_clock_nanos();
  // 0.0 from the clock is also the epoch itself, so the reading decides.
  if (nanos < 0) return 0.0;
  return unix_seconds_from_nanos(nanos) - J2000_UNIX_S;
}

namespace {

struct ThreadStart {
  std::string name;
  std::function<void()> body;
};

void* thread_main(void* arg) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
  if (!start->name.empty()) pthread_setname_np(pthread_self(), start->name.c_str());
  SignalStack signal_stack;
  {
    // The inner block destroys the body and its captures before give_back_pool_end runs, so that
    // memory they free can be given back too.
    std::function<void()> body = std::move(start->body);
    start.reset();
    body();
  }
  // What the thread made and let go of lies at the end of its pool, which
  // stays resident after the thread is gone.
  give_back_pool_end();
  return nullptr;
}

}  // namespace

Status try_spawn_named_thread(std::string_view name, std::function<void()> body) {
  // Linux allows 16 bytes for a thread name with its terminator; pthread_setname_np refuses a
  // longer one, so the name is cut to 15.
  auto start = std::make_unique<ThreadStart>(ThreadStart{std::string(name.substr(0, 15)), std::move(body)});
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 2 * 1024 * 1024);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  // On failure the unique_ptr still owns the start data and frees it with the body. On success
  // thread_main may already have deleted it, so nothing here may read it after this call; release
  // only forgets the pointer.
  const int rc = pthread_create(&thread, &attr, thread_main, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) return fail(std::strerror(rc));
  start.release();  // owned by the thread now
  return {};
}

void spawn_named_thread(std::string_view name, std::function<void()> body, const char* what) {
  const Status started = try_spawn_named_thread(name, std::move(body));
  if (!started.ok()) ORV_FATAL(fmt::format("{}: {}", what, started.error()).c_str());
}

void spawn_worker_thread(std::function<void()> body) {
  spawn_named_thread("", std::move(body), "failed to spawn thread");
}

}  // namespace orvessa::platform
