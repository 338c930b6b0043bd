#pragma once
// The crash log "orvessa-error.log": one small file, replaced on every write,
// left behind when the program cannot start or crashes in any thread.
#include <string_view>

#include "platform/paths.h"

namespace orvessa::platform {

inline constexpr const char* CRASH_LOG_NAME = "orvessa-error.log";

// Writes the header line and the message beside the executable, or in the
// per-user folder when that fails. Never fails towards its caller.
void write_error_log(std::string_view message);

// Installs the process-wide crash handler (uncaught exceptions and fatal
// signals). It writes "Orvessa crashed:" and the crash information once, then
// runs the handler that was installed before it.
void install_panic_hook();

// The same with explicit places, for tests that crash in a child process.
void install_panic_hook_at(const Path& preferred, const Path& fallback);

// An alternate signal stack for the calling thread while the object lives, so
// that a stack overflow still reaches the crash handler. Worker threads hold
// one for their whole run; the main thread gets one that is never released.
class SignalStack {
 public:
  SignalStack();
  ~SignalStack();
  SignalStack(const SignalStack&) = delete;
  SignalStack& operator=(const SignalStack&) = delete;

 private:
  void* memory_ = nullptr;
};

// "Orvessa 0.8.0 (linux x86_64) at unix time N"
std::string crash_log_header(long long unix_seconds);

}  // namespace orvessa::platform
