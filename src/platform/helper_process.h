#pragma once
// A helper process: this program's own executable started again to do one
// piece of work whose memory must not stay in this process, with the work
// handed in on its standard input and the answers read from its standard
// output. A helper knows it is one by an environment variable that names its
// parent, and ends with its parent.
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

class HelperProcess {
 public:
  // Starts `exe` as a helper of this process with `input` (at most
  // HELPER_INPUT_LIMIT bytes) on its standard input, the standard error
  // shared with this process. Fails with the system's reason.
  static Result<HelperProcess> start(const Path& exe, std::string_view input);

  HelperProcess(HelperProcess&& other) noexcept;
  HelperProcess& operator=(HelperProcess&&) = delete;
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;
  // Ends a helper still running and waits for it.
  ~HelperProcess();

  enum class Read { Line, Ended, Waiting };
  // The next line of the helper's output without its line end (Line), the
  // end of its output (Ended, what is left without a line end is dropped),
  // or Waiting after `wait` with no whole line. A line longer than 4 KB is
  // cut there, and the rest of it dropped.
  Read read_line(std::string& line, std::chrono::milliseconds wait);

  // Ends the helper at once (it may be inside a library) and waits for it;
  // what it wrote and was not read yet is dropped.
  void stop();

 private:
  HelperProcess(pid_t pid, File output) : pid_(pid), output_(std::move(output)) {}
  void reap();

  pid_t pid_ = -1;
  File output_;  // the read end of the helper's standard output; closed at its end
  std::string pending_;
  bool cutting_ = false;  // the line being read was cut: drop it up to its end
};

// What a start is, by HELPER_ENV:
//  - No: the variable is not there, or holds no process number; an ordinary
//    start.
//  - Yes: it names this process's parent. The helper then ends when its
//    parent does, and holds nothing open that it inherited beyond its
//    standard handles.
//  - ParentGone: it names another process: the parent that started this
//    helper has ended already, and the helper is to end at once.
enum class HelperStart { No, Yes, ParentGone };
HelperStart helper_start();

// A helper's input: its standard input up to HELPER_INPUT_LIMIT bytes, and
// whether it ended within that limit.
std::optional<std::string> read_helper_input();

}  // namespace orvessa::platform
