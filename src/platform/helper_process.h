#pragma once
// A helper process: this program's own image started again to do one piece
// of work whose memory must not stay in this process, with the work handed
// in on its standard input and the answers read from its standard output. A
// helper knows it is one by an environment variable that names its parent,
// and ends with its parent however that ends, from the moment it exists,
// also when it is held (stopped, or by a debugger) before its image starts:
//  - its process number is in the entries of the running helpers before it
//    runs at all, and every way the program ends that runs its own code (a
//    return from main, end_process_now, the relaunch, the crash handler)
//    ends those first (end_helpers_now);
//  - the first thing it does is ask the system to end it when the thread
//    that started it ends (the whole process's end included);
//  - it leads a process group of its own, also before it runs, so that at
//    its parent's end, when the group is left without a parent in the
//    session, the system hangs it up and wakes it if it is stopped (a helper
//    stopped before it could ask for the above then sees that its parent is
//    gone).
// Starting one never waits for the helper: a helper held before its image
// starts is only one that has not answered yet.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace orvessa::platform {

// The environment variable that makes a start a helper's: it holds the
// parent's process number, which a start checks against its own parent.
inline constexpr const char* HELPER_ENV = "ORVESSA_HELPER_OF";

// The most a helper reads of its input.
inline constexpr size_t HELPER_INPUT_LIMIT = 64 * 1024;

// The running program's own image, to start as a helper: the file this
// process was started from, even when another file has taken its path since
// (a package upgrade, the self-updater's swap) or it was removed, which an
// older build there would not serve as a helper and a newer one might not
// answer as this one asks.
Path running_image();

// How many helpers may run at once, across the process.
inline constexpr size_t MOST_HELPERS = 16;

class HelperProcess {
 public:
  // Starts `exe` as a helper of this process with `input` (at most
  // HELPER_INPUT_LIMIT bytes) on its standard input, the standard error
  // shared with this process; running_image() starts under the name this
  // program was started by. The thread that starts a helper must also be
  // the one that waits for it and ends it (the system ends a helper with
  // the thread that started it). Returns once the helper exists, before it
  // starts `exe`: an `exe` that cannot be started ends its output, with
  // start_failure. Fails with the system's reason.
  static Result<HelperProcess> start(const Path& exe, std::string_view input);

  HelperProcess(HelperProcess&& other) noexcept;
  HelperProcess& operator=(HelperProcess&&) = delete;
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;
  // Ends a helper still running and waits for it.
  ~HelperProcess();

  enum class Read { Line, Ended, Waiting };
  // The next line of the helper's output without its line end (Line), the
  // end of its output (Ended, what is left without a line end is dropped;
  // the helper is then ended and waited for, since nothing more can come
  // from it), or Waiting after `wait` with no whole line. A line longer than
  // 4 KB is cut there, and the rest of it dropped.
  Read read_line(std::string& line, std::chrono::milliseconds wait);

  // Ends the helper at once (it may be inside a library, or stopped) and
  // waits for it, ten seconds at most (one the system holds in a driver
  // call is left to the program's end); what it wrote and was not read yet
  // is dropped.
  void stop();

  // The helper's process number while it runs; -1 once it was waited for.
  pid_t pid() const { return pid_; }

  // Why the helper could not start its program, "the helper {path} could
  // not be started: {the system's reason}", once read_line has found its
  // output Ended so; empty otherwise.
  const std::string& start_failure() const { return start_failure_; }

 private:
  HelperProcess(pid_t pid, size_t slot, std::string path, File output, File started)
      : pid_(pid), slot_(slot), path_(std::move(path)), output_(std::move(output)), started_(std::move(started)) {}
  void end_and_wait();
  // Reads what the helper told of its start, if it has: nothing once its
  // program runs, the system's error number when that could not start.
  void take_start_report();

  pid_t pid_ = -1;
  size_t slot_ = 0;  // its entry among the running helpers (end_helpers_now)
  std::string path_;
  File output_;  // the read end of the helper's standard output; closed at its end
  File started_;  // the read end of its start's report; closed once read
  std::string start_failure_;
  std::string pending_;
  bool cutting_ = false;  // the line being read was cut: drop it up to its end
};

// For tests: the next helper started stops itself (SIGSTOP) as soon as it
// exists, before anything of its own start, as a stop signal or a debugger
// may hold it there.
void hold_next_helper_before_image();

// Ends every helper of this process that was started and not yet waited
// for, at once, stopped ones too. Only system calls and lock-free atomics,
// so that the crash handler may call it.
void end_helpers_now();

// What a start is, by HELPER_ENV:
//  - No: the variable is not there, or holds no process number; an ordinary
//    start.
//  - Yes: it names this process's parent. The helper then ends when its
//    parent does, holds nothing open that it inherited beyond its standard
//    handles, and is not stopped by writing to a terminal from its own
//    process group.
//  - ParentGone: it names another process: the parent that started this
//    helper has ended already, and the helper is to end at once.
enum class HelperStart { No, Yes, ParentGone };
HelperStart helper_start();

// A helper's input: its standard input up to HELPER_INPUT_LIMIT bytes, and
// whether it ended within that limit.
std::optional<std::string> read_helper_input();

}  // namespace orvessa::platform
