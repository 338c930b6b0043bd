/*
 * Gives tests throwaway folders, scoped changes to the process's environment, working folder and
 * file-size limit, and ways to run code in other processes. Each scope object saves the old value
 * before it changes anything and puts it back in its destructor, so nested scopes have to end in
 * reverse order. Child processes are forked, their output is drained through pipes until end of
 * file, and only then are they waited for. The rest reads files, folders and thread priorities
 * into plain values a test can compare.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/process.h"

extern char** environ;

namespace orvessa::test {

namespace {

// The program's start-up makes writes past the file-size limit fail as writes;
// the test executables run the same call before any test.
const bool STARTED_LIKE_THE_PROGRAM = (platform::ignore_file_size_signal(), true);

}  // namespace

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("ORV_TEST_TMP");
  fs::path root = base ? fs::path(base) : fs::temp_directory_path() / "orvessa-tests";
  fs::create_directories(root);
  // The process id keeps test executables running side by side apart, and the counter the folders
  // within one: "t-4242-0", then "t-4242-1". An id can come round again, so a folder left by an
  // earlier process is removed first.
  path_ = root / ("t-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only or odd entries; make them removable first.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // Copied at once, because the text getenv points to may not survive the change below. A variable
  // set to nothing is kept as an empty string, apart from one that was not set, so each is
  // restored as it was.
  if (const char* v = std::getenv(name_.c_str())) old_ = v;
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    ::setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedWorkingFolder::ScopedWorkingFolder(const fs::path& folder) : old_(fs::current_path()) {
  // Throws if the folder cannot be entered; the destructor then does not run, and the working
  // folder has not changed.
  fs::current_path(folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
  std::error_code ec;
  fs::current_path(old_, ec);
}

ScopedFileSizeLimit::ScopedFileSizeLimit(unsigned long bytes) {
  struct rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  old_cur_ = limit.rlim_cur;
  // Only the soft limit is lowered; the untouched hard limit lets the destructor raise it again.
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  struct rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = old_cur_;
  setrlimit(RLIMIT_FSIZE, &limit);
}

ProcessResult run_process(const fs::path& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::optional<std::string>>& env, const fs::path& cwd,
                          double timeout_s, const std::optional<SignalWhen>& signal_when) {
  int out_pipe[2], err_pipe[2];
  // Close-on-exec shuts the child's spare pipe ends when the program starts. The copies dup2 makes
  // on 1 and 2 do not carry the flag and stay open.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

  // Build argv and envp before forking.
  std::vector<std::string> argv_s;
  argv_s.push_back(program.string());
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of argv_s, which must not change or grow from here until
  // the exec; the same goes for envp and env_s.
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A map gives each name one value, so an override replaces the inherited entry instead of
  // standing beside it.
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    std::string kv(*e);
    auto eq = kv.find('=');
    if (eq != std::string::npos) merged[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : env) {
    if (v) {
      merged[k] = *v;
    } else {
      merged.erase(k);
    }
  }
  std::vector<std::string> env_s;
  for (const auto& [k, v] : merged) env_s.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    signal(SIGXFSZ, SIG_DFL);  // an ignored signal would outlive the exec: the program must set it aside itself
    execve(argv[0], argv.data(), envp.data());
    // _exit leaves out the exit handlers and stream buffers copied from the test process, which
    // would otherwise run or print twice.
    _exit(127);
  }
  // While the parent held a write end, the reads below would never see end of file and the loop
  // would last until the deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);

  ProcessResult r;
  bool signalled = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  char buf[4096];
  while (open_fds > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Out of time: the result keeps the output read so far, with exit_code -1 and SIGKILL as the
    // signal.
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    // An interrupted poll goes round again with the time left worked out anew, so interruptions do
    // not extend the deadline.
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // Both streams are served in one loop, so the child cannot stall on a full pipe while the
      // other is being read. POLLHUP matters because a pipe whose writer has gone may report
      // nothing else. A finished stream has fd -1, which poll skips.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
        // Searches all of standard error so far, so a marker split over two reads ("rea", then
        // "dy") is still found. `signalled` keeps it to one signal.
        if (signal_when && !signalled && r.err.find(signal_when->marker) != std::string::npos) {
          if (signal_when->act) {
            signal_when->act(pid);
          } else {
            kill(pid, signal_when->signal);
          }
          signalled = true;
        }
      }
    }
  }
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) {
    r.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
  }
  return r;
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  // A file that cannot be opened reads as an empty string.
  ss << in.rdbuf();
  return ss.str();
}

void write_text(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string sorted_lines(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::string tree(const fs::path& top, const fs::path& except) {
  std::vector<std::string> lines;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Names are relative to `top`, so equal trees in different places give equal text.
    const std::string name = it->path().lexically_relative(top).generic_string();
    if (it->path() == except) {
      // Without this the iterator would still go into the folder that was left out.
      it.disable_recursion_pending();
      continue;
    }
    // Links are tested first because is_directory follows them and would list a link to a folder
    // as a folder.
    if (it->is_symlink()) lines.push_back(name + " -> " + fs::read_symlink(it->path()).string());
    else if (it->is_directory()) lines.push_back(name + "/");
    else lines.push_back(name + " = " + read_text(it->path()));
  }
  return sorted_lines(std::move(lines));
}

fs::path program_path() { return ORV_TEST_EXE; }

bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

ChildResult run_in_child(const std::function<std::string()>& body) {
  ChildResult out;
  int fds[2];
  if (::pipe(fds) != 0) return out;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return out;
  }
  if (child == 0) {
    ::close(fds[0]);
    const std::string text = body();
    const ssize_t written = ::write(fds[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  char buf[256];
  // Reads to end of file before waiting: a child with more text than the pipe holds can only
  // finish while someone reads.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.text.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  ::waitpid(child, &out.status, 0);
  return out;
}

int ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

std::vector<int> nice_of_threads(const std::string& prefix, size_t at_least, double wait_s) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_s);
  for (;;) {
    std::vector<int> found;
    std::error_code ec;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", ec)) {
      std::string name = read_text(task.path() / "comm");
      if (name.rfind(prefix, 0) != 0) continue;
      // -1 is a valid nice value, so only errno tells it from a failure, such as a thread that
      // ended since the listing.
      errno = 0;
      const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(std::stoi(task.path().filename().string())));
      if (errno == 0) found.push_back(nice);
    }
    // After `wait_s` whatever was found is returned, possibly fewer than `at_least`, so the caller
    // should check the count.
    if (found.size() >= at_least || std::chrono::steady_clock::now() > give_up) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace orvessa::test
