#include "platform/helper_process.h"

#include <fcntl.h>
#include <linux/sched.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/log.h"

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

// Starts of helpers that have the child's ends of their pipes open.
std::mutex CHILD_ENDS_OPEN;

// For tests: the next helper started stops itself as soon as it exists. Set
// on any thread, taken by a start.
std::atomic<bool> HOLD_NEXT{false};

// What the child does between its making and its image, prepared before it
// is made.
struct ChildPlan {
  bool hold;
  pid_t parent;
  int input, output, started;  // the pipe ends the child reads, writes and reports a failed start on
  const char* path;
  char* const* argv;
  char* const* envp;
};

// The child's code, from the making on, is left out of a sanitizer's checks
// and calls no library wrapper, which such a build replaces with its own:
// their bookkeeping may wait for a lock that another thread held when the
// child was made, or check for leaks at the child's end.
#define ORV_CHILD_CODE __attribute__((no_sanitize("address", "undefined")))

template <class... Args>
ORV_CHILD_CODE long system_call(long number, Args... args) {
  return ::syscall(number, args...);
}

[[noreturn]] ORV_CHILD_CODE void end_child() {
  for (;;) system_call(SYS_exit_group, 127);
}

// Puts `fd` at `target` for the image; one already there keeps it by losing
// its close-on-exec mark instead.
ORV_CHILD_CODE bool place(int fd, int target) {
  if (fd == target) return system_call(SYS_fcntl, fd, F_SETFD, 0) == 0;
  return system_call(SYS_dup3, fd, target, 0) == target;
}

// The system's own record of a signal's action, as the call takes it.
struct SignalAction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  uint64_t mask;
};

// The child from its making until its image starts. It is a copy of this
// process in which another thread may have held any lock, so nothing but
// system calls; whatever stops it meanwhile (a stop signal, a debugger), it
// is already in its entry and its group is its own (start does both).
[[noreturn]] ORV_CHILD_CODE void become_helper(const ChildPlan& plan) {
  if (plan.hold) (void)system_call(SYS_kill, system_call(SYS_getpid), SIGSTOP);
  // Ends with the thread that made it; a parent gone before this took effect
  // has left it to another one.
  (void)system_call(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
  if (system_call(SYS_getppid) != plan.parent) end_child();
  (void)system_call(SYS_setpgid, 0, 0);
  // An ignored signal stays ignored across the image's start; this process
  // ignores SIGXFSZ only for its own writes (ignore_file_size_signal). The
  // handlers went with the making.
  const SignalAction file_size{SIG_DFL, 0, nullptr, 0};
  (void)system_call(SYS_rt_sigaction, SIGXFSZ, &file_size, nullptr, sizeof file_size.mask);
  const uint64_t none = 0;
  (void)system_call(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);
  if (place(plan.input, STDIN_FILENO) && place(plan.output, STDOUT_FILENO))
    (void)system_call(SYS_execve, plan.path, plan.argv, plan.envp);
  const int error = errno;
  (void)system_call(SYS_write, plan.started, &error, sizeof error);
  end_child();
}

// Makes the child that becomes a helper after `plan` and returns its process
// number, or -1 with errno. The system writes the number into `entry` as it
// makes the child, before the child or this thread runs again, so that the
// program's end kills it however early that end comes. It starts with every
// signal handler reset, so that none of this program's runs in it.
ORV_CHILD_CODE pid_t make_child(std::atomic<pid_t>& entry, const ChildPlan& plan) {
  static_assert(sizeof(std::atomic<pid_t>) == sizeof(pid_t));
  clone_args args{};
  args.flags = CLONE_PARENT_SETTID | CLONE_CLEAR_SIGHAND;
  args.parent_tid = reinterpret_cast<uint64_t>(&entry);
  args.exit_signal = SIGCHLD;
  const long pid = ::syscall(SYS_clone3, &args, sizeof args);
  if (pid == 0) become_helper(plan);
  return static_cast<pid_t>(pid);
}

}  // namespace

Path running_image() { return "/proc/self/exe"; }

void hold_next_helper_before_image() { HOLD_NEXT = true; }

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

  // The child's ends of one start's pipes are open here only while no other
  // start makes its copy: a copy made meanwhile would hold them until it
  // starts its image or ends, and the helper's end would not be seen.
  const std::lock_guard ends_held(CHILD_ENDS_OPEN);
  Pipe in, out, started;
  if (!in.read.is_open() || !out.read.is_open() || !started.read.is_open())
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
  const std::optional<size_t> slot = take_entry();
  if (!slot) return fail(fmt::format("the helper could not be started: {} helpers run already", MOST_HELPERS));
  const ChildPlan plan{HOLD_NEXT.exchange(false), getpid(), in.read.fd(), out.write.fd(), started.write.fd(),
                       path.c_str(), argv, envp.data()};
  const pid_t pid = make_child(RUNNING[*slot], plan);
  if (pid < 0) {
    const int error = errno;
    RUNNING[*slot] = FREE;
    return fail(fmt::format("the helper {} could not be started: {}", path, system_reason(error)));
  }
  // Also from here, so that the group is the child's own however long it is
  // held before it moves there itself. Refused once it runs its image, when
  // it has moved.
  (void)setpgid(pid, pid);
  RUNNING[*slot] = pid;
  return HelperProcess(pid, *slot, std::move(path), std::move(out.read), std::move(started.read));
}

HelperProcess::HelperProcess(HelperProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      slot_(other.slot_),
      path_(std::move(other.path_)),
      output_(std::move(other.output_)),
      started_(std::move(other.started_)),
      start_failure_(std::move(other.start_failure_)),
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
    pollfd p[2] = {{output_.fd(), POLLIN, 0}, {started_.fd(), POLLIN, 0}};
    const int ready = ::poll(p, started_.is_open() ? 2 : 1, static_cast<int>(std::max<int64_t>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return Read::Waiting;
    if (ready > 0 && started_.is_open() && p[1].revents != 0) {
      take_start_report();
      continue;
    }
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

void HelperProcess::take_start_report() {
  int error = 0;
  ssize_t n = 0;
  do {
    n = ::read(started_.fd(), &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  (void)started_.close();
  if (n != sizeof error) return;
  start_failure_ = fmt::format("the helper {} could not be started: {}", path_, system_reason(error));
  end_and_wait();
}

void HelperProcess::stop() {
  pending_.clear();
  end_and_wait();
}

void HelperProcess::end_and_wait() {
  (void)output_.close();
  (void)started_.close();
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
  // It asked to end with its parent before its image started.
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
