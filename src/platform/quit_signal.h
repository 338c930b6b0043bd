#pragma once
// A request from outside to end the program: SIGTERM, which a session's
// logout sends before it kills what is left, and SIGINT (Ctrl+C in a
// terminal). The program takes it as a close of its window, at any moment of
// its start too, when the main thread may be waiting for the GPU's set-up:
// a flag that the main thread reads, set by a handler that does nothing else
// but wake the quit watcher.
//
// The main thread cannot always look at the flag in time: on the software
// driver a frame is drawn inside the driver's submit and present, and the
// first frames of a first start take seconds on a busy machine. The watcher,
// a thread started with the handler and asleep until a signal comes, ends the
// program itself when the main thread has not begun its end within
// QUIT_GRACE. Exactly one of the two ends it: each claims the end before it
// saves or says anything, and the one that comes second does nothing more.
#include <chrono>
#include <functional>
#include <string_view>

namespace orvessa::platform {

// How long the main thread has after a quit signal to begin the program's
// end. A frame under way usually ends within it; with the save and the
// process's end after it, a signal ends the program well within 1.5 s on two
// busy cores.
inline constexpr std::chrono::milliseconds QUIT_GRACE{500};

// How the watcher ends the program when the main thread missed the grace.
struct QuitDeadlineEnd {
  int status = 0;            // the exit status when `act` is not done in time (claim_the_end)
  std::function<int()> act;  // what the main thread's end would have saved or said; the exit status
};

// Installs the handler for both signals (once, before the window library,
// which would otherwise turn them into its own quit event, read only when its
// event loop runs; before this, they end the process at once) and starts the
// watcher that ends the program as `end` says. When the system refuses the
// watcher's thread, the signals are still caught, and only the main thread
// ends the program.
void catch_quit_signals(QuitDeadlineEnd end);

// Whether one of the signals has arrived since catch_quit_signals.
bool quit_signalled();

// The main thread's claim to end the program, made before its end's first
// lasting effect (a save, a report, a message). Returns when this thread
// ends it: the watcher will then do nothing. When the watcher ends it
// already, never returns: the process ends on the watcher's thread (or here,
// with the watcher's status, should its end take beyond all reason). Without
// a watcher it returns at once.
void claim_the_end();

// The end of the program when something outside it leaves nothing to go on
// with (its display gone): made on the calling thread as the watcher makes
// it, after the log line `why`, unless the watcher's end or another such end
// is under way, or the main thread's is and this is another thread; that end
// is then waited for. Never returns. Before catch_quit_signals: status 0 and
// nothing saved.
[[noreturn]] void end_from_outside(std::string_view why);

}  // namespace orvessa::platform
