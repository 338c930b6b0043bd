#pragma once
// Shared test fixtures: temporary folders, environment overrides and running
// the real executable as a child process.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvessa::test {

namespace fs = std::filesystem;

// A fresh folder under the build tree (or /tmp), removed when dropped.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Sets (or with nullopt unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Makes `folder` the working folder for one scope.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const fs::path& folder);
  ~ScopedWorkingFolder();
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

 private:
  fs::path old_;
};

// Caps the size of files this process writes for one scope, so a write fails
// with EFBIG as on a full disk; it holds for root too. The test executables
// start as the program does, with the file-size signal ignored by the
// program's own start-up call; this scope does not touch it.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(unsigned long bytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  unsigned long old_cur_ = 0;
};

struct ProcessResult {
  int exit_code = -1;  // -1 when killed by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

// Sends `signal` to the process once its standard error contains `marker`,
// or calls `act` with the process id instead when it is set.
struct SignalWhen {
  std::string marker;
  int signal = 0;
  std::function<void(int pid)> act = {};
};

// Runs `body` in a forked copy of this process (for limits and signals that
// must not touch the test process) and hands back the text it returned and
// the child's wait status.
struct ChildResult {
  std::string text;
  int status = 0;
};
ChildResult run_in_child(const std::function<std::string()>& body);

// A process id that certainly ran and has ended.
int ended_process();

// Runs a program with arguments (no shell). `env` entries replace or add
// variables; a value of nullopt removes one. Gives up after `timeout_s`.
ProcessResult run_process(const fs::path& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::optional<std::string>>& env = {},
                          const fs::path& cwd = {}, double timeout_s = 120,
                          const std::optional<SignalWhen>& signal_when = std::nullopt);

std::string read_text(const fs::path& p);
void write_text(const fs::path& p, const std::string& text);

// The lines sorted, each ended by a line feed.
std::string sorted_lines(std::vector<std::string> lines);
// Every entry below `top` as sorted lines, "path = content", "folder/" or
// "link -> target" (links are not followed), leaving out `except` and what
// is below it: a folder's state byte for byte.
std::string tree(const fs::path& top, const fs::path& except = {});

// The built program.
fs::path program_path();

// True when running in CI, where a missing GPU adapter is a failure, not a skip.
bool in_ci();

// The nice value of each thread of this process whose name starts with
// `prefix`, waiting up to `wait_s` for at least `at_least` of them to exist.
std::vector<int> nice_of_threads(const std::string& prefix, size_t at_least = 1, double wait_s = 10);

}  // namespace orvessa::test
