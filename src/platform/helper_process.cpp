#include "platform/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/log.h"
#include "platform/process.h"

extern char** environ;

namespace orvessa::platform {

namespace {

constexpr size_t LONGEST_LINE = 4096;

// A pipe's two ends, both closed on exec so that no other program started
// meanwhile holds them open; neither open when the system refuses.
struct Pipe {
  File read, write;
  Pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) == 0) {
      read = File(ends[0]);
      write = File(ends[1]);
    }
  }
};

std::string system_reason(int error) { return std::strerror(error); }

// The helpers started and not yet waited for, which end_helpers_now ends: a
// process number, FREE, or TAKEN by a start under way. An entry is freed
// before its helper is waited for, never after: until then its number
// cannot pass to another process. Written by the threads that start and
// wait for helpers, read on any thread, signal handlers included.
constexpr pid_t FREE = 0;
constexpr pid_t TAKEN = -1;
std::array<std::atomic<pid_t>, MOST_HELPERS> RUNNING{};
static_assert(std::atomic<pid_t>::is_always_lock_free);
// How many end_helpers_now calls are between reading an entry and killing
// its number: a helper freed meanwhile is not waited for until they are
// done, so that its number cannot pass to another process before their
// kill. Touched on any thread, signal handlers included.
std::atomic<int> ENDING{0};
static_assert(std::atomic<int>::is_always_lock_free);

// How long a killed helper may take to end. A process the system holds
// inside a driver call ends only when the call returns, which a hung GPU
// may never let happen.
constexpr std::chrono::seconds KILLED_END_WAIT{10};

// Whether the helper `pid`, killed, ended within KILLED_END_WAIT. It is
// not waited for here, so that its number stays its own.
bool ended_in_time(pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + KILLED_END_WAIT;
  for (;;) {
    siginfo_t info{};
    const int rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (rc == 0 && info.si_pid == pid) return true;
    if (rc < 0 && errno != EINTR) return true;  // not a child to wait for
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::optional<size_t> take_entry() {
  for (size_t i = 0; i < RUNNING.size(); ++i) {
    pid_t free = FREE;
    if (RUNNING[i].compare_exchange_strong(free, TAKEN)) return i;
  }
  return std::nullopt;
}

void end_helpers_at_exit() { end_helpers_now(); }

}  // namespace

Path running_image() { return "/proc/self/exe"; }

void end_helpers_now() {
  ++ENDING;
  for (std::atomic<pid_t>& entry : RUNNING) {
    const pid_t pid = entry.load();
    if (pid > 0) (void)::kill(pid, SIGKILL);
  }
  --ENDING;
}

Result<HelperProcess> HelperProcess::start(const Path& exe, std::string_view input) {
  if (input.size() > HELPER_INPUT_LIMIT) return fail("the helper's input is too long");
  // A return from main ends the helpers as well; the other ends call
  // end_helpers_now themselves.
  static const bool at_exit = std::atexit(end_helpers_at_exit) == 0;
  (void)at_exit;
  Pipe in, out;
  if (!in.read.is_open() || !out.read.is_open())
    return fail(fmt::format("no pipe for the helper: {}", system_reason(errno)));
  // The whole input is in the pipe before the helper starts, so no write can
  // meet a helper that already ended. A pipe holds 64 KB unless the user's
  // pipes are over the system's allowance; one that holds less refuses the
  // rest instead of waiting for a reader that is not there yet.
  (void)fcntl(in.write.fd(), F_SETPIPE_SZ, static_cast<int>(HELPER_INPUT_LIMIT));
  std::error_code written = fcntl(in.write.fd(), F_SETFL, O_NONBLOCK) == 0
                                ? in.write.write_all(input)
                                : std::error_code(errno, std::generic_category());
  if (!written) written = in.write.close();
  if (written) return fail(fmt::format("the helper's input could not be written: {}", written.message()));

  const std::string marker = std::string(HELPER_ENV) + "=";
  std::vector<std::string> env_text;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (!std::string_view(*e).starts_with(marker)) env_text.emplace_back(*e);
  }
  env_text.push_back(fmt::format("{}{}", marker, getpid()));
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = exe.native();
  // The running image is shown by the system under its link's name
  // otherwise; a helper's own name is what it is started under.
  std::string name = exe == running_image() ? std::string(program_invocation_name) : path;
  char* argv[] = {name.data(), nullptr};

  const std::optional<size_t> slot = take_entry();
  if (!slot) return fail(fmt::format("the helper could not be started: {} helpers run already", MOST_HELPERS));
  posix_spawn_file_actions_t actions;
  if (const int rc = posix_spawn_file_actions_init(&actions); rc != 0) {
    RUNNING[*slot] = FREE;
    return fail(fmt::format("the helper could not be started: {}", system_reason(rc)));
  }
  int rc = posix_spawn_file_actions_adddup2(&actions, in.read.fd(), STDIN_FILENO);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, out.write.fd(), STDOUT_FILENO);
  pid_t pid = -1;
  if (rc == 0) rc = spawn_program(pid, path.c_str(), argv, false, &actions, envp.data(), true);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    RUNNING[*slot] = FREE;
    return fail(fmt::format("the helper {} could not be started: {}", path, system_reason(rc)));
  }
  RUNNING[*slot] = pid;
  return HelperProcess(pid, *slot, std::move(out.read));
}

HelperProcess::HelperProcess(HelperProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      slot_(other.slot_),
      output_(std::move(other.output_)),
      pending_(std::move(other.pending_)),
      cutting_(other.cutting_) {}

HelperProcess::~HelperProcess() { stop(); }

HelperProcess::Read HelperProcess::read_line(std::string& line, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos || pending_.size() > LONGEST_LINE) {
      // A whole line, or the first LONGEST_LINE bytes of a longer one.
      const bool whole = end != std::string::npos;
      const bool rest_of_cut_line = cutting_;
      line = pending_.substr(0, std::min(end, LONGEST_LINE));
      pending_.erase(0, whole ? end + 1 : pending_.size());
      cutting_ = !whole;
      if (!rest_of_cut_line) return Read::Line;
      continue;
    }
    if (!output_.is_open()) return Read::Ended;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{output_.fd(), POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return Read::Waiting;
    char buffer[4096];
    const ssize_t n = ready < 0 ? -1 : ::read(output_.fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A helper that ended its output but goes on (or left it open in a
      // process of its own) is not waited for.
      end_and_wait();
      continue;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

void HelperProcess::stop() {
  pending_.clear();
  end_and_wait();
}

void HelperProcess::end_and_wait() {
  (void)output_.close();
  if (pid_ <= 0) return;
  // Killed, a helper ends within moments, stopped or not. One that does
  // not is left in its entry and not waited for, so that its number stays
  // its own for the kill of the program's end.
  (void)::kill(pid_, SIGKILL);
  if (ended_in_time(pid_)) {
    RUNNING[slot_] = FREE;
    while (ENDING > 0) std::this_thread::yield();
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  } else {
    log::warn("orvessa::platform", "the helper {} did not end within {} s of being killed; it is left behind",
              pid_, KILLED_END_WAIT.count());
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
  // Its own process group is not the terminal's foreground, where a write
  // to standard error would stop it when the terminal asks for that.
  (void)signal(SIGTTOU, SIG_IGN);
  // Started through the running image's link, the system names it after the
  // link ("exe"); process lists show it under the program's name instead.
  (void)prctl(PR_SET_NAME, program_invocation_short_name);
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
