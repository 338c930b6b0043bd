#pragma once
// Processes, threads and the wall clock.
#include <sys/types.h>

#include <functional>
#include <string_view>

#include "base/result.h"

namespace orvessa::platform {

// Starts the running executable again with no arguments and ends this process
// with exit status 0, whether or not the start succeeded. Never returns.
[[noreturn]] void relaunch();

// Opens an https:// address in the user's browser (xdg-open, started with an
// argument vector, no shell). Other schemes are refused with a warning, since a
// handed-in address must never choose what program runs. Failures are logged.
void open_url(std::string_view url);

// Starts `program` (looked up on PATH when `search_path`) with `argv`, with
// this process's environment, folder and standard handles. An ignored signal
// stays ignored across exec: the child gets SIGXFSZ back at its default,
// which this process ignores only for its own writes
// (ignore_file_size_signal), and blocks no signal. Returns 0 or the system's
// error number.
int spawn_program(pid_t& pid, const char* program, char* const argv[], bool search_path);

// Ends the process at once with `status`: the standard streams are flushed,
// but no exit handler or static destructor runs, so that a detached worker
// still inside a library cannot meet that library's teardown. The helper
// processes still running end with it (helper_process.h).
[[noreturn]] void end_process_now(int status);

// A write beyond the file-size limit (ulimit -f) then fails with EFBIG, which
// every writer reports like a full disk, instead of the signal ending the
// program and leaving half-written files. Called once at start-up.
void ignore_file_size_signal();

// Seconds since 1970-01-01 00:00:00 UTC with the fraction; 0.0 before 1970.
double unix_time_now();
// Seconds since J2000 (946728000 s after 1970) by the wall clock, with the
// fraction; 0, J2000 itself, when the clock reads before 1970.
double j2000_time_now();
// The same rule applied to a clock reading in nanoseconds since 1970.
double unix_seconds_from_nanos(long long nanos);

// Starts a detached worker thread with a 2 MiB stack. `name` (at most 15
// bytes) is shown in the crash log and by the system tools; empty for an
// unnamed worker. When the system refuses the thread, the body is dropped
// unrun and the failure carries the system's reason.
[[nodiscard]] Status try_spawn_named_thread(std::string_view name, std::function<void()> body);
// The same for threads the program cannot do without: a refused thread stops
// the program through the crash handler with "{what}: {the system's reason}".
void spawn_named_thread(std::string_view name, std::function<void()> body, const char* what);
// An unnamed worker; a refused one stops the program with "failed to spawn
// thread: {the system's reason}".
void spawn_worker_thread(std::function<void()> body);

}  // namespace orvessa::platform
