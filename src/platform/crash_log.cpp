/*
 * Leaves one small text report when the program fails, either through ordinary allocating code
 * (write_error_log) or from inside the terminate and signal handlers. Installation stores both log
 * paths and the earlier handlers in globals; a crash then builds its text in a Buf on the stack,
 * tries the preferred path before the fallback, and passes control to the handler saved for it.
 * The paths have to be stored before the handlers are registered, because a signal may arrive
 * right after that.
 */
#include "platform/crash_log.h"

// Sections: the shared writer; the start-up failure path; the crash handler
// (terminate handler and signal handlers, async-signal-safe from the point the
// handler is entered: fixed buffers, paths built at install time, raw syscalls).

#include <cxxabi.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include <fmt/format.h>

#include "base/check.h"
#include "platform/helper_process.h"

namespace orvessa::platform {
namespace {

// Counts the terminating zero, so copy_path keeps at most 4095 bytes of a path and cuts off the
// rest.
constexpr size_t kPathMax = 4096;

// Places computed once at install time, so the signal handler allocates nothing.
char g_preferred[kPathMax];
char g_fallback[kPathMax];
char g_fallback_dir[kPathMax];

// Set by whichever handler writes first: an uncaught exception reaches the
// terminate handler and then the abort signal, and must be logged once.
std::atomic<bool> g_crash_written{false};

std::terminate_handler g_previous_terminate = nullptr;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Parallel to kSignals: entry i holds the action kSignals[i] had before installation, and
// on_signal finds its successor by that index.
struct sigaction g_previous_actions[sizeof kSignals / sizeof kSignals[0]];

// A tiny append-only text builder over a fixed buffer (async-signal-safe).
struct Buf {
  char data[8192];
  size_t len = 0;
  void put(const char* s) { put(s, std::strlen(s)); }
  void put(const char* s, size_t n) {
    // Text that no longer fits is cut, not refused: with len at 8190, a put of 5 bytes stores 2
    // and later ones store nothing. As len never passes the array size, the subtraction cannot
    // wrap.
    if (n > sizeof data - len) n = sizeof data - len;
    std::memcpy(data + len, s, n);
    len += n;
  }
  void put_u64(unsigned long long v) {
    char tmp[24];
    // Digits come out lowest first and are then put in reverse: 120 is stored as "021" and read
    // backwards. The do-while makes zero give "0", and the longest 64-bit value has 20 digits.
    int i = 0;
    do {
      tmp[i++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    while (i) put(&tmp[--i], 1);
  }
  void put_hex(uintptr_t v) {
    put("0x");
    char tmp[20];
    int i = 0;
    do {
      tmp[i++] = "0123456789abcdef"[v & 15];
      v >>= 4;
    } while (v);
    while (i) put(&tmp[--i], 1);
  }
};

long long now_unix_seconds() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);  // async-signal-safe
  // put_u64 takes an unsigned value, so a clock set before 1970 gives 0 instead of wrapping to a
  // huge number.
  return ts.tv_sec < 0 ? 0 : static_cast<long long>(ts.tv_sec);
}

// The same line as crash_log_header, built without allocating; a change to one belongs in the
// other too.
void put_header(Buf& b) {
  b.put("Orvessa " ORV_VERSION " (linux x86_64) at unix time ");
  b.put_u64(static_cast<unsigned long long>(now_unix_seconds()));
  b.put("\n");
}

bool write_whole(const char* path, const char* data, size_t len) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  while (len > 0) {
    ssize_t n = ::write(fd, data, len);
    if (n < 0) {
      // An interrupted write took no bytes, so it is simply repeated. A short one moves on: with
      // 300 bytes to go and 100 taken, the next round offers 200.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += n;
    len -= static_cast<size_t>(n);
  }
  ::close(fd);
  return ok;
}

// mkdir -p on a fixed buffer, ignoring failures.
void make_dirs(const char* dir) {
  char tmp[kPathMax];
  size_t n = std::strlen(dir);
  if (n == 0 || n >= kPathMax) return;
  std::memcpy(tmp, dir, n + 1);
  // Starts at 1 so that a leading slash does not yield an empty path. For "/a/b" the loop makes
  // "/a", and the call after it makes "/a/b".
  for (size_t i = 1; i < n; ++i) {
    if (tmp[i] == '/') {
      tmp[i] = 0;
      ::mkdir(tmp, 0755);
      tmp[i] = '/';
    }
  }
  ::mkdir(tmp, 0755);
}

void write_to_places(const char* preferred, const char* fallback, const char* fallback_dir, const Buf& b) {
  if (write_whole(preferred, b.data, b.len)) return;
  // An empty fallback means there is no second place.
  if (fallback[0] == 0) return;
  make_dirs(fallback_dir);
  write_whole(fallback, b.data, b.len);
}

void copy_path(char* dst, const Path& p) {
  const std::string& s = p.native();
  size_t n = s.size() < kPathMax - 1 ? s.size() : kPathMax - 1;
  std::memcpy(dst, s.data(), n);
  dst[n] = 0;
}

Path preferred_log_path() {
  Result<Path> exe = executable_path();
  // Without a known executable folder the bare file name is used, which resolves against the
  // working directory.
  if (!exe.ok() || !exe->has_parent_path()) return Path(CRASH_LOG_NAME);
  return join_path(exe->parent_path(), CRASH_LOG_NAME);
}

void put_thread(Buf& b) {
  char name[17] = {};
  prctl(PR_GET_NAME, name, 0, 0, 0);
  b.put(" in thread '");
  b.put(name);
  b.put("'");
}

void write_crash(const Buf& info) {
  // Exactly one caller gets false here, even when two threads crash together; the other goes on to
  // its chained handler without waiting for the log.
  if (g_crash_written.exchange(true)) return;
  Buf b;
  put_header(b);
  b.put("Orvessa crashed:\n");
  b.put(info.data, info.len);
  b.put("\n");
  write_to_places(g_preferred, g_fallback, g_fallback_dir, b);
}

void on_terminate() {
  Buf info;
  std::exception_ptr current = std::current_exception();
  if (current) {
    int status = 0;
    const std::type_info* type = abi::__cxa_current_exception_type();
    // Demangling allocates with malloc, hence the free below. When it fails, the mangled name is
    // logged instead.
    char* demangled = type ? abi::__cxa_demangle(type->name(), nullptr, nullptr, &status) : nullptr;
    info.put("uncaught exception of type ");
    info.put(demangled ? demangled : (type ? type->name() : "unknown"));
    std::free(demangled);
    try {
      // Rethrowing is how the text is reached: a std::exception adds its what(), anything else is
      // logged by type alone.
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      info.put(": ");
      info.put(e.what());
    } catch (...) {
    }
  } else {
    info.put("terminate called without an active exception");
  }
  put_thread(info);
  write_crash(info);
  if (g_previous_terminate) g_previous_terminate();
  // Reached when there was no earlier handler or it returned. The SIGABRT raised here enters
  // on_signal, which logs nothing more but still ends the helpers and chains on.
  std::abort();
}

const char* signal_name(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV (segmentation fault)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "fatal signal";
  }
}

void on_signal(int sig, siginfo_t* si, void* context) {
  Buf info;
  const char* check = failed_check_text();
  // A recorded check text replaces the signal's description for SIGABRT only; a segmentation fault
  // is still reported as one.
  if (sig == SIGABRT && check[0] != 0) {
    info.put(check);
  } else {
    info.put("signal ");
    info.put(signal_name(sig));
    // si_addr holds a fault address for the other four signals, not for an abort.
    if (sig != SIGABRT && si) {
      info.put(" at address ");
      info.put_hex(reinterpret_cast<uintptr_t>(si->si_addr));
    }
  }
  put_thread(info);
  write_crash(info);
  // The helpers end at once, not left to the system's notice of the crash
  // (helper_process.h).
  end_helpers_now();

  // Chain to the handler that was there before us.
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] != sig) continue;
    struct sigaction prev = g_previous_actions[i];
    // The earlier action is restored before it is run, so a signal raised again, or a faulting
    // instruction repeated after the return, goes there and not back into this handler.
    sigaction(sig, &prev, nullptr);
    if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
      prev.sa_sigaction(sig, si, context);
    } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
      prev.sa_handler(sig);
    } else {
      // The signal is blocked while we run: it is delivered with the
      // default action as soon as this handler returns.
      raise(sig);
    }
    return;
  }
}

}  // namespace

std::string crash_log_header(long long unix_seconds) {
  return fmt::format("Orvessa {} (linux x86_64) at unix time {}", ORV_VERSION, unix_seconds < 0 ? 0 : unix_seconds);
}

void write_error_log(std::string_view message) {
  std::string text = crash_log_header(now_unix_seconds());
  text += '\n';
  text.append(message);
  Path preferred = preferred_log_path();
  Path fallback_dir = user_data_dir();
  Path fallback = join_path(fallback_dir, CRASH_LOG_NAME);
  if (write_whole(preferred.c_str(), text.data(), text.size())) return;
  // The error_code form keeps a failed creation from throwing; the write below then fails too, and
  // its result is dropped.
  std::error_code ec;
  std::filesystem::create_directories(fallback_dir, ec);
  write_whole(fallback.c_str(), text.data(), text.size());
}

SignalStack::SignalStack() {
  // Has to hold the frames of on_signal and what it calls, among them two Buf of 8 KiB each and
  // the 4 KiB path copy in make_dirs.
  constexpr size_t size = 64 * 1024;
  memory_ = std::malloc(size);
  if (!memory_) return;
  stack_t ss{};
  ss.ss_sp = memory_;
  ss.ss_size = size;
  sigaltstack(&ss, nullptr);
}

SignalStack::~SignalStack() {
  if (!memory_) return;
  stack_t ss{};
  ss.ss_flags = SS_DISABLE;
  // sigaltstack acts on the calling thread, so the object must be destroyed on the thread that
  // made it, and the stack is disabled before its memory is freed.
  sigaltstack(&ss, nullptr);
  std::free(memory_);
}

void install_panic_hook_at(const Path& preferred, const Path& fallback) {
  copy_path(g_preferred, preferred);
  copy_path(g_fallback, fallback);
  copy_path(g_fallback_dir, fallback.parent_path());
  // The installing (main) thread keeps its signal stack until the process ends.
  static SignalStack* main_thread_stack = new SignalStack();
  (void)main_thread_stack;
  g_previous_terminate = std::set_terminate(on_terminate);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction sa {};
    sa.sa_sigaction = on_signal;
    // SA_ONSTACK makes the handler run on the thread's SignalStack where it has one; SA_SIGINFO
    // selects the three-argument form that on_signal needs.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    sigaction(kSignals[i], &sa, &g_previous_actions[i]);
  }
}

void install_panic_hook() {
  install_panic_hook_at(preferred_log_path(), join_path(user_data_dir(), CRASH_LOG_NAME));
}

}  // namespace orvessa::platform
