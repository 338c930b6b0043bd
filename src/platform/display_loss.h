#pragma once
// The display going away under the running program: the X server ends (a
// session that ends without a termination signal first, a lost remote
// display) or another program destroys the window. Left to the libraries,
// Xlib ends the process with status 1 from whichever thread meets the dead
// connection first (its exit handlers running under the threads still
// drawing, and a second thread's exit under the first's), and the GPU library
// takes the surface that went with it for a lost device, which ends through
// the crash log. Either is a close here: the quit watcher's end
// (quit_signal.h), made at once from the thread that found the display gone.
//
// Whichever thread finds it gone ends the program; every other thread that
// meets the dead connection or the lost surface meanwhile waits inside the
// library for that end, so none of them goes on with the connection.
#include <cstdint>
#include <string_view>

namespace orvessa::platform {

// The log lines of the two ways the display goes.
inline constexpr const char* DISPLAY_LOST =
    "The display was lost (its X server ended or the connection to it broke): the program ends as a close does";
inline constexpr const char* WINDOW_DESTROYED =
    "The window was destroyed by another program: the program ends as a close does";

// The display is gone: the program ends as a close (end_from_outside with
// `why`). Never returns.
[[noreturn]] void display_gone(const char* why);

// Whether the display was found gone (display_gone has been called).
bool display_found_gone();

// For a GPU device lost with `gpu_message`: when the display is found gone
// (for a surface lost, within two seconds), waits for the end that the
// thread which found it makes, so that the loss is a close and not a crash.
// Returns at once, or after those two seconds, when the display is there.
void wait_if_display_gone(std::string_view gpu_message);

// While it lives: Xlib's I/O error (a dead connection, on any connection and
// thread) is the display lost; an X error that says the watched window no
// longer exists is the window destroyed. What was installed before comes
// back when it goes. One at a time.
class DisplayLossGuard {
 public:
  DisplayLossGuard();
  ~DisplayLossGuard();
  DisplayLossGuard(const DisplayLossGuard&) = delete;
  DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;

  // The program's window on the display (0 for none).
  static void watch_window(uint64_t window);
  // A connection to the display whose hang-up means that the display is gone.
  static void watch_connection(int fd);

 private:
  void* previous_io_ = nullptr;
  void* previous_error_ = nullptr;
};

}  // namespace orvessa::platform
