#include "platform/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

extern char** environ;

namespace orvessa::platform {

namespace {

constexpr size_t LONGEST_LINE = 4096;

// Both ends closed on exec, so that no other program started meanwhile holds
// them open.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) == 0) {
      read = ends[0];
      write = ends[1];
    }
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool ok() const { return read >= 0; }
  void close_read() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void close_write() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

std::string system_reason(int error) { return std::strerror(error); }

// The whole input is in the pipe before the helper starts, so no write can
// meet a helper that already ended; a pipe whose buffer is smaller than the
// input (the user's pipes over the system's allowance) refuses the rest
// instead of waiting for a reader that is not there yet.
bool fill(Pipe& pipe, std::string_view input) {
  if (fcntl(pipe.write, F_SETFL, O_NONBLOCK) != 0) return false;
  while (!input.empty()) {
    const ssize_t n = ::write(pipe.write, input.data(), input.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    input.remove_prefix(static_cast<size_t>(n));
  }
  pipe.close_write();
  return true;
}

}  // namespace

Result<HelperProcess> HelperProcess::start(const Path& exe, std::string_view input) {
  if (input.size() > HELPER_INPUT_LIMIT) return fail("the helper's input is too long");
  // A pipe's buffer holds at least 64 KB on this system.
  Pipe in, out;
  if (!in.ok() || !out.ok()) return fail(fmt::format("no pipe for the helper: {}", system_reason(errno)));
  (void)fcntl(in.write, F_SETPIPE_SZ, static_cast<int>(HELPER_INPUT_LIMIT));
  if (!fill(in, input)) return fail(fmt::format("the helper's input could not be written: {}", system_reason(errno)));

  std::vector<std::string> env_text;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (std::string_view(*e).starts_with(std::string(HELPER_ENV) + "=")) continue;
    env_text.emplace_back(*e);
  }
  env_text.push_back(fmt::format("{}={}", HELPER_ENV, getpid()));
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = exe.native();
  char* argv[] = {path.data(), nullptr};

  posix_spawn_file_actions_t actions;
  if (const int rc = posix_spawn_file_actions_init(&actions); rc != 0)
    return fail(fmt::format("the helper could not be started: {}", system_reason(rc)));
  posix_spawnattr_t attributes;
  if (const int rc = posix_spawnattr_init(&attributes); rc != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return fail(fmt::format("the helper could not be started: {}", system_reason(rc)));
  }
  // The signals this process ignores go back to their defaults in the helper.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  sigaddset(&defaults, SIGPIPE);
  int rc = posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  // Nor does it inherit what the starting thread blocks.
  sigset_t unblocked;
  sigemptyset(&unblocked);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&attributes, &unblocked);
  if (rc == 0) rc = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (rc == 0) rc = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return fail(fmt::format("the helper {} could not be started: {}", path, system_reason(rc)));
  const int output = out.read;
  out.read = -1;
  return HelperProcess(pid, output);
}

HelperProcess::HelperProcess(HelperProcess&& other) noexcept
    : pid_(other.pid_), output_(other.output_), pending_(std::move(other.pending_)), cutting_(other.cutting_) {
  other.pid_ = -1;
  other.output_ = -1;
}

HelperProcess::~HelperProcess() { stop(); }

HelperProcess::Read HelperProcess::read_line(std::string& line, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (const size_t end = pending_.find('\n'); end != std::string::npos) {
      const bool rest = cutting_;
      cutting_ = false;
      line = pending_.substr(0, std::min(end, LONGEST_LINE));
      pending_.erase(0, end + 1);
      if (rest) continue;  // the rest of a line already cut
      return Read::Line;
    }
    if (pending_.size() > LONGEST_LINE) {
      const bool rest = cutting_;
      cutting_ = true;
      line = pending_.substr(0, LONGEST_LINE);
      pending_.clear();
      if (rest) continue;
      return Read::Line;
    }
    if (output_ < 0) return Read::Ended;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{output_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return Read::Waiting;
    char buffer[4096];
    const ssize_t n = ready < 0 ? -1 : ::read(output_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(output_);
      output_ = -1;
      reap();
      continue;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

void HelperProcess::stop() {
  pending_.clear();
  if (pid_ > 0) (void)::kill(pid_, SIGKILL);
  if (output_ >= 0) ::close(output_);
  output_ = -1;
  reap();
}

void HelperProcess::reap() {
  if (pid_ <= 0) return;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

HelperStart helper_start() {
  const char* parent = std::getenv(HELPER_ENV);
  if (parent == nullptr) return HelperStart::No;
  char* end = nullptr;
  errno = 0;
  const long named = std::strtol(parent, &end, 10);
  if (errno != 0 || end == parent || *end != '\0' || named <= 1) return HelperStart::No;
  const pid_t expected = static_cast<pid_t>(named);
  if (getppid() != expected) return HelperStart::ParentGone;
  // Ends with the parent; a parent gone before this took effect has left the
  // helper to another parent.
  (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != expected) return HelperStart::ParentGone;
  // Nothing the parent had open stays open here but the pipes and the
  // standard error.
  (void)close_range(3, ~0u, 0);
  return HelperStart::Yes;
}

std::optional<std::string> read_helper_input() {
  std::string input;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return input;
    input.append(buffer, static_cast<size_t>(n));
    if (input.size() > HELPER_INPUT_LIMIT) return std::nullopt;
  }
}

}  // namespace orvessa::platform
