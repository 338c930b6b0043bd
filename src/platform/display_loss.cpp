#include "platform/display_loss.h"

#include <poll.h>
#include <time.h>

#include <atomic>
#include <cstring>

#include "platform/quit_signal.h"

// Last: Xlib's macros (Status among them) would break the declarations above.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace orvessa::platform {

namespace {

using IoHandler = int (*)(Display*);
using ErrorHandler = int (*)(Display*, XErrorEvent*);

// Read by the handlers and the lost device on any thread:
// lock-free atomics only.
std::atomic<bool> GONE{false};
std::atomic<uint64_t> WINDOW{0};
std::atomic<int> CONNECTION_FD{-1};
std::atomic<ErrorHandler> PREVIOUS_ERROR{nullptr};

// The Vulkan driver's word for a surface whose window or display went, which
// the GPU library's message of the lost device carries.
constexpr std::string_view SURFACE_LOST = "SURFACE_LOST";
// How long a lost surface waits for the display to be found gone, and for
// the end once it is (the end's save waits for a save under way, then writes
// and flushes its own).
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

}  // namespace

void wait_if_display_gone(std::string_view gpu_message) {
  // The dying server's connections close one by one: the surface's may be
  // the first, a moment before the window's is found gone.
  if (gpu_message.find(SURFACE_LOST) != std::string_view::npos)
    for (long waited = 0; waited < JUDGEMENT_MS && !found_gone(); waited += 5) nap_ms(5);
  if (!found_gone()) return;
  // The thread that found it gone ends the process meanwhile.
  nap_ms(END_MS);
}

bool display_found_gone() { return GONE.load(); }

void display_gone(const char* why) {
  GONE.store(true);
  end_from_outside(why);
}

DisplayLossGuard::DisplayLossGuard() {
  previous_io_ = reinterpret_cast<void*>(XSetIOErrorHandler(on_io_error));
  const ErrorHandler previous_error = XSetErrorHandler(on_x_error);
  previous_error_ = reinterpret_cast<void*>(previous_error);
  PREVIOUS_ERROR.store(previous_error);
}

DisplayLossGuard::~DisplayLossGuard() {
  XSetErrorHandler(reinterpret_cast<ErrorHandler>(previous_error_));
  XSetIOErrorHandler(reinterpret_cast<IoHandler>(previous_io_));
  PREVIOUS_ERROR.store(nullptr);
  WINDOW.store(0);
  CONNECTION_FD.store(-1);
}

void DisplayLossGuard::watch_window(uint64_t window) { WINDOW.store(window); }

void DisplayLossGuard::watch_connection(int fd) { CONNECTION_FD.store(fd); }

}  // namespace orvessa::platform
