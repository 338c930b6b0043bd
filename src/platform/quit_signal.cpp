#include "platform/quit_signal.h"

#include <signal.h>

#include <atomic>

namespace orvessa::platform {

namespace {

// Set by the handler, on whichever thread the signal lands; read by the main
// thread. Lock-free, so the handler may touch it.
std::atomic<bool> QUIT_SIGNALLED{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void on_quit_signal(int) { QUIT_SIGNALLED.store(true, std::memory_order_relaxed); }

}  // namespace

void catch_quit_signals() {
  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  // A read or write under way goes on: no library sees EINTR on our account.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool quit_signalled() { return QUIT_SIGNALLED.load(std::memory_order_relaxed); }

}  // namespace orvessa::platform
