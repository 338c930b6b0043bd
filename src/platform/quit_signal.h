#pragma once
// A request from outside to end the program: SIGTERM, which a session's
// logout sends before it kills what is left, and SIGINT (Ctrl+C in a
// terminal). The program takes it as a close of its window, at any moment of
// its start too, when the main thread may be waiting for the GPU's set-up:
// a flag that the main thread reads, set by a handler that does nothing else.
namespace orvessa::platform {

// Installs the handler for both signals (once, before the window library,
// which would otherwise turn them into its own quit event, read only when its
// event loop runs; before this, they end the process at once).
void catch_quit_signals();

// Whether one of the signals has arrived since catch_quit_signals.
bool quit_signalled();

}  // namespace orvessa::platform
