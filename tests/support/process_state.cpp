/*
 * Reads the state of the running process into a sorted map from part name to text, and compares
 * two such readings as text. Helpers each add their own group of entries under a distinct prefix,
 * so their order does not matter. Values are made to be compared and shown in a message, not
 * parsed back. What cannot be read becomes "unknown" or gets no entry. The readers query without
 * changing what they look at, except for errno. The search for child processes stands apart and
 * reads /proc afresh on each call.
 */
#include "support/process_state.h"

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <variant>

#include <fmt/format.h>

#include "base/log.h"
#include "data/catalogue_state.h"
#include "data/data_pack.h"
#include "data/download_status.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "update/update_config.h"

extern char** environ;

namespace orvessa::test {
namespace {

std::string address(const void* p) { return p ? fmt::format("{}", p) : "none"; }

// The address is part of the text so that putting another object in a slot shows up even when both
// describe themselves alike, such as two catalogues with equal star counts.
template <class T, class Describe>
std::string held(const std::shared_ptr<const T>& value, Describe describe) {
  return value ? fmt::format("{} ({})", address(value.get()), describe(*value)) : "empty";
}

void add_environment(ProcessState& s) {
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text = *entry;
    // Only the first "=" separates name from value, so "A=b=c" gives the name "A" and the value
    // "b=c".
    const size_t eq = text.find('=');
    s["environment " + std::string(text.substr(0, eq))] =
        eq == std::string_view::npos ? std::string() : std::string(text.substr(eq + 1));
  }
}

// The kernel shows the mask here; umask() itself can only read it by changing it.
std::string file_creation_mask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Skips the six characters of "Umask:" and keeps the whitespace after them, which does no harm
    // as both readings carry it.
    if (line.starts_with("Umask:")) return line.substr(6);
  }
  return "unknown";
}

void add_limits(ProcessState& s) {
  for (int r = 0; r < RLIM_NLIMITS; ++r) {
    // The cast is needed because glibc declares the parameter as an enumeration in C++, which an
    // int does not convert to.
    struct rlimit limit {};
    if (getrlimit(static_cast<__rlimit_resource>(r), &limit) != 0) continue;
    s[fmt::format("limit {}", r)] = fmt::format("{} of {}", limit.rlim_cur, limit.rlim_max);
  }
}

void add_signals(ProcessState& s) {
  for (int sig = 1; sig < NSIG; ++sig) {
    // A null new action makes sigaction only report the current one. glibc refuses the signals it
    // reserves for its threads, and those get no entry.
    struct sigaction action {};
    if (sigaction(sig, nullptr, &action) != 0) continue;  // SIGKILL's and SIGSTOP's are fixed
    // The two handler fields may share storage, so SA_SIGINFO decides which one is valid to read.
    const bool info = (action.sa_flags & SA_SIGINFO) != 0;
    const void* handler = info ? reinterpret_cast<const void*>(action.sa_sigaction)
                               : reinterpret_cast<const void*>(action.sa_handler);
    std::string text = !info && action.sa_handler == SIG_DFL   ? "default"
                       : !info && action.sa_handler == SIG_IGN ? "ignored"
                                                               : "handler " + address(handler);
    const char* name = sigabbrev_np(sig);
    s[fmt::format("signal {} ({})", sig, name ? name : "real-time")] = text;
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  // With a null set nothing gets blocked, whatever the first argument says; the call only copies
  // out the calling thread's mask.
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  std::string mask;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&blocked, sig) == 1) mask += fmt::format(" {}", sig);
  }
  // Each number was added with a space before it, so " 2 15" becomes "2 15".
  s["blocked signals"] = mask.empty() ? "none" : mask.substr(1);
}

void add_thread(ProcessState& s) {
  // A nice value of -1 is valid and is also the error return, so errno has to be cleared first to
  // tell them apart.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  s["thread nice"] = errno == 0 ? std::to_string(nice) : "unknown";
  s["thread scheduling policy"] = std::to_string(sched_getscheduler(0));
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  std::string list;
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &cpus)) list += fmt::format(" {}", cpu);
    }
  }
  s["thread processors"] = list.empty() ? "unknown" : list.substr(1);
}

// The logger shows its filter only through what it lets through: the most
// detailed level each kind of target gets.
std::string log_filter() {
  std::string text;
  for (const char* target : {"orvessa", "orvessa::probe", "other"}) {
    const char* level = "off";
    // Runs from the most detailed level to the least and stops at the first one let through. A
    // target that refuses Trace and Debug but passes Info reads "info"; one that passes none stays
    // "off".
    for (auto [l, name] : {std::pair{log::Level::Trace, "trace"}, {log::Level::Debug, "debug"},
                           {log::Level::Info, "info"}, {log::Level::Warn, "warn"}, {log::Level::Error, "error"}}) {
      if (log::enabled(l, target)) {
        level = name;
        break;
      }
    }
    text += fmt::format("{}{}={}", text.empty() ? "" : ",", target, level);
  }
  return text;
}

std::string download() {
  const DownloadStatus status = download_status();
  return std::visit(
      [](const auto& s) -> std::string {
        using S = std::decay_t<decltype(s)>;
        // Each alternative of the state needs its own branch here, since a type matching none
        // would reach the end of the lambda without returning a string.
        if constexpr (std::is_same_v<S, DownloadStatus::Idle>) return "idle";
        if constexpr (std::is_same_v<S, DownloadStatus::Downloading>)
          return fmt::format("downloading {} ({} of {} bytes)", s.file, s.done, s.total);
        if constexpr (std::is_same_v<S, DownloadStatus::Done>) return "done";
        if constexpr (std::is_same_v<S, DownloadStatus::Failed>) return "failed: " + s.text;
      },
      status.state);
}

// CATALOGUE_GENERATION is left out: it only rises, and its readers compare
// it with what they saw last, never with a value of their own.
void add_slots(ProcessState& s) {
  s["slot STAR_CATALOGUE"] =
      held(STAR_CATALOGUE.get(), [](const StarCatalogue& c) { return fmt::format("{} stars", c.star_count()); });
  s["slot EXOPLANET_CATALOGUE"] = held(EXOPLANET_CATALOGUE.get(), [](const ExoplanetCatalogue& c) {
    return fmt::format("{} systems", c.size());
  });
  s["slot DSO_CATALOGUE"] =
      held(DSO_CATALOGUE.get(), [](const DsoCatalogue& c) { return fmt::format("{} objects", c.size()); });
  s["slot DATA_PACK"] = held(DATA_PACK.get(), [](const DataPack& p) { return p.folder.string(); });
  s["slot PACK_REPORT"] = held(PACK_REPORT.get(), [](const PackReport& r) {
    return fmt::format("{}, {} problems", r.folder.string(), r.problems.size());
  });
  s["slot UNREADABLE_MANIFESTS"] = held(UNREADABLE_MANIFESTS.get(), [](const UnreadableManifests& m) {
    return fmt::format("{} manifests", m.size());
  });
  s["universe seed"] = std::to_string(universe_seed());
  s["download status"] = download();
  // Holding the pointer across both uses makes the address and the feed URL come from the same
  // configuration.
  const std::shared_ptr<const UpdateConfig> config = update_config();
  s["update configuration"] = fmt::format("{} (feed \"{}\")", address(config.get()), config->feed_url);
}

}  // namespace

ProcessState process_state() {
  ProcessState s;
  add_environment(s);
  char folder[4096];
  s["working folder"] = getcwd(folder, sizeof folder) ? folder : "unknown";
  s["umask"] = file_creation_mask();
  add_limits(s);
  add_signals(s);
  add_thread(s);
  // A null locale name asks for the current setting without changing it.
  s["locale"] = std::setlocale(LC_ALL, nullptr);
  s["terminate handler"] = address(reinterpret_cast<const void*>(std::get_terminate()));
  s["log filter"] = log_filter();
  add_slots(s);
  return s;
}

std::string state_changes(const ProcessState& before, const ProcessState& after) {
  // Present values are quoted and missing ones are not, so a variable set to nothing (two quotes)
  // differs from one that is unset.
  auto value = [](const ProcessState& s, const std::string& name) {
    const auto it = s.find(name);
    return it == s.end() ? std::string("(absent)") : '"' + it->second + '"';
  };
  // Serves only as the union of names, so that parts added or removed between the readings are
  // visited too; the values are looked up again in each reading.
  ProcessState all = before;
  all.insert(after.begin(), after.end());
  std::string text;
  for (const auto& [name, unused] : all) {
    const std::string was = value(before, name), now = value(after, name);
    if (was != now) text += fmt::format("{}: was {}, now {}\n", name, was, now);
  }
  return text;
}

std::vector<pid_t> living_children() {
  std::vector<pid_t> children;
  std::error_code error;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;  // not a process, or gone meanwhile
    // "pid (name) state ppid ...": the name may hold anything but ends at the last parenthesis.
    const size_t name_end = text.rfind(") ");
    if (name_end == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    // Parsing starts after the last ") ", so "42 (a) b) S 7" yields state S and parent 7.
    if (std::sscanf(text.c_str() + name_end + 2, "%c %ld", &state, &parent) != 2) continue;
    // Only direct children count, and Z and X mark processes that have already ended. The "self"
    // entry describes this process, whose parent is another, so the conversion to a number meets
    // only numeric folder names.
    if (parent == getpid() && state != 'Z' && state != 'X') children.push_back(std::stoi(entry.path().filename()));
  }
  return children;
}

}  // namespace orvessa::test
