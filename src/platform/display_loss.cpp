#include "platform/display_loss.h"

#include <poll.h>
#include <time.h>

#include <atomic>
#include <cstring>

#include "base/check.h"
#include "platform/quit_signal.h"

// Last: Xlib's macros (Status among them) would break the declarations above.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace orvessa::platform {

namespace {

using IoHandler = int (*)(Display*);
using ErrorHandler = int (*)(Display*, XErrorEvent*);

// Read by the handlers on any thread, the abort's from a signal handler:
// lock-free atomics only.
std::atomic<bool> GONE{false};
std::atomic<uint64_t> WINDOW{0};
std::atomic<int> CONNECTION_FD{-1};
std::atomic<ErrorHandler> PREVIOUS_ERROR{nullptr};
struct sigaction PREVIOUS_ABORT {};

// The Vulkan driver's word for a surface whose window or display went, which
// the GPU library's message of the lost device carries.
constexpr const char* SURFACE_LOST = "SURFACE_LOST";
// How long an abort for a lost surface waits for the display to be found
// gone, and for the end once it is (the end's save waits for a save under
// way, then writes and flushes its own).
constexpr long JUDGEMENT_MS = 2000;
constexpr long END_MS = 10000;

void nap_ms(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000};
  while (nanosleep(&t, &t) != 0) {
  }
}

// poll's events on `fd` now; 0 for none or no connection.
short polled(int fd) {
  if (fd < 0) return 0;
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 ? p.revents : 0;
}

bool hung_up(int fd) { return (polled(fd) & (POLLHUP | POLLERR)) != 0; }

bool found_gone() { return GONE.load() || hung_up(CONNECTION_FD.load()); }

int on_io_error(Display*) { display_gone(DISPLAY_LOST); }

int on_x_error(Display* display, XErrorEvent* error) {
  const uint64_t window = WINDOW.load();
  if (window != 0 && error->resourceid == window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable))
    display_gone(WINDOW_DESTROYED);
  const ErrorHandler previous = PREVIOUS_ERROR.load();
  return previous ? previous(display, error) : 0;
}

// An abort after the display went: the GPU library's answer to the surface
// that went with it, a lost device (render/gpu/device.h). The surface can be
// lost a moment before the display is found gone: the dying server's
// connections close one by one, the surface's may be the first. Such an
// abort waits that moment. Async-signal-safe: atomics, poll and nanosleep.
void on_abort(int sig, siginfo_t* info, void* context) {
  if (std::strstr(failed_check_text(), SURFACE_LOST) != nullptr) {
    for (long waited = 0; waited < JUDGEMENT_MS && !found_gone(); waited += 5) nap_ms(5);
  }
  // The thread that found it gone ends the process meanwhile.
  if (found_gone()) nap_ms(END_MS);
  // A crash: the handler that was there before (the crash log's).
  struct sigaction previous = PREVIOUS_ABORT;
  sigaction(sig, &previous, nullptr);
  if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
  else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) previous.sa_handler(sig);
  // With the default action, abort raises the signal again once this returns.
}

}  // namespace

void display_gone(const char* why) {
  GONE.store(true);
  end_from_outside(why);
}

DisplayLossGuard::DisplayLossGuard() {
  previous_io_ = reinterpret_cast<void*>(XSetIOErrorHandler(on_io_error));
  const ErrorHandler previous_error = XSetErrorHandler(on_x_error);
  previous_error_ = reinterpret_cast<void*>(previous_error);
  PREVIOUS_ERROR.store(previous_error);
  struct sigaction action {};
  action.sa_sigaction = on_abort;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigaction(SIGABRT, &action, &previous_abort_);
  PREVIOUS_ABORT = previous_abort_;
}

DisplayLossGuard::~DisplayLossGuard() {
  sigaction(SIGABRT, &previous_abort_, nullptr);
  XSetErrorHandler(reinterpret_cast<ErrorHandler>(previous_error_));
  XSetIOErrorHandler(reinterpret_cast<IoHandler>(previous_io_));
  PREVIOUS_ERROR.store(nullptr);
  WINDOW.store(0);
  CONNECTION_FD.store(-1);
}

void DisplayLossGuard::watch_window(uint64_t window) { WINDOW.store(window); }

void DisplayLossGuard::watch_connection(int fd) { CONNECTION_FD.store(fd); }

}  // namespace orvessa::platform
