#include "platform/quit_signal.h"

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "base/log.h"
#include "platform/process.h"

namespace orvessa::platform {

namespace {

// Set by the handler, on whichever thread the signal lands; read by the main
// thread and the watcher. Lock-free, so the handler may touch it.
std::atomic<bool> QUIT_SIGNALLED{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Posted by the handler (sem_post is safe in a signal handler), waited on by
// the watcher alone. Initialised before the handler is installed and never
// destroyed: the watcher waits on it until the process ends.
sem_t WAKE_WATCHER;

// Set once by catch_quit_signals on the main thread, before the handler is
// installed; read by the main thread.
std::atomic<bool> WATCHED{false};

// Who ends the program: set once, by the first of the main thread and the
// watcher to claim it.
enum Ender : int { NOBODY, MAIN_THREAD, WATCHER };
std::atomic<int> ENDER{NOBODY};
// The exit status of a watcher's end that takes beyond all reason, for the
// main thread's last resort; set before the watcher starts.
std::atomic<int> WATCHER_STATUS{0};

// What the watcher does to end the program, for an end from outside; set
// once before the watcher starts, never destroyed.
std::atomic<const QuitDeadlineEnd*> OUTSIDE_END{nullptr};
// The thread that called catch_quit_signals, whose claim claim_the_end is.
pthread_t MAIN_THREAD_ID{};

// Beyond this the main thread stops waiting for the watcher's end: its act
// waits at most a fraction of it, but a save to a disk that stopped answering
// would never return.
constexpr std::chrono::seconds WATCHER_END_LIMIT{5};

void on_quit_signal(int) {
  const int saved = errno;  // sem_post may change it under the interrupted code
  QUIT_SIGNALLED.store(true, std::memory_order_relaxed);
  (void)sem_post(&WAKE_WATCHER);
  errno = saved;
}

void watch(const QuitDeadlineEnd& end) {
  // EINTR or a post that came before the flag was visible: look again.
  while (!QUIT_SIGNALLED.load()) (void)sem_wait(&WAKE_WATCHER);
  std::this_thread::sleep_for(QUIT_GRACE);
  int nobody = NOBODY;
  if (!ENDER.compare_exchange_strong(nobody, WATCHER)) return;  // the main thread's end goes on
  log::info("orvessa::platform",
            "the main thread did not begin the program's end within {} ms of the quit signal: the quit watcher ends it",
            QUIT_GRACE.count());
  end_process_now(end.act ? end.act() : end.status);
}

// The end that another thread makes: what this thread would do now, it does.
[[noreturn]] void wait_for_the_end() {
  const auto give_up = std::chrono::steady_clock::now() + WATCHER_END_LIMIT;
  while (std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  end_process_now(WATCHER_STATUS.load());
}

}  // namespace

void catch_quit_signals(QuitDeadlineEnd end) {
  static std::atomic<bool> caught{false};
  if (caught.exchange(true)) return;
  (void)sem_init(&WAKE_WATCHER, 0, 0);  // fails only for a start count beyond the limit
  WATCHER_STATUS.store(end.status);
  MAIN_THREAD_ID = pthread_self();
  OUTSIDE_END.store(new QuitDeadlineEnd(end));
  const Status started = try_spawn_named_thread("quit-watcher", [end = std::move(end)] { watch(end); });
  if (started) WATCHED.store(true);
  else log::warn("orvessa::platform", "the quit watcher could not start: {}", started.error());
  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  // A read or write under way goes on: no library sees EINTR on our account.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool quit_signalled() { return QUIT_SIGNALLED.load(std::memory_order_relaxed); }

void claim_the_end() {
  if (!WATCHED.load()) return;
  int nobody = NOBODY;
  if (ENDER.compare_exchange_strong(nobody, MAIN_THREAD) || nobody == MAIN_THREAD) return;
  wait_for_the_end();
}

void end_from_outside(std::string_view why) {
  int ender = NOBODY;
  const bool mine = ENDER.compare_exchange_strong(ender, WATCHER) ||
                    (ender == MAIN_THREAD && pthread_equal(pthread_self(), MAIN_THREAD_ID));
  if (!mine) wait_for_the_end();
  log::warn("orvessa::platform", "{}", why);
  const QuitDeadlineEnd* end = OUTSIDE_END.load();
  if (!end) end_process_now(0);
  end_process_now(end->act ? end->act() : end->status);
}

}  // namespace orvessa::platform
