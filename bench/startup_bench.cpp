// The program's start-up on the GPU driver that VK_ICD_FILENAMES names (the
// software driver on a machine without a GPU), measured from outside:
// - the whole render test as a machine check runs it, `xvfb-run -a orvessa
//   --render-test --report <file>`; the time is the run's wall time;
// - a normal start on the current display (1600 x 900 window), ended once
//   its window shows.
// The counters are the child's own start-up marks, in milliseconds since its
// start: the first presented frame, the window shown and the finished sky.
// And the resident memory of a normal start 30 s after launch, with its split.
// Argument 0: every round from a fresh user folder (no cache of the GPU
// library or of the driver); 1: warm caches, filled by one untimed run first.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The child's standard error and exit status.
struct Run {
  std::string err;
  int status = -1;
};

// Starts `args` with this process's environment and `overrides`, its
// standard error going to `err_fd`: the child's id, or 0 when it could not
// be started.
pid_t spawn_child(const std::vector<std::string>& args, const std::map<std::string, std::string>& overrides,
                  int err_fd) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string kv(*e);
    const size_t eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : overrides) env[k] = v;
  std::vector<std::string> env_text;
  for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
  std::vector<char*> envp, argv;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args_copy = args;
  for (std::string& a : args_copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

// Runs the child to its end; with a `stop_at` rule, asks it to end (SIGTERM,
// which the program takes as a close of its window) once its log so far
// satisfies the rule.
Run run_child(const std::vector<std::string>& args, const std::map<std::string, std::string>& overrides,
              const std::function<bool(const std::string&)>& stop_at = {}) {
  int pipe_fds[2];
  Run run;
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return run;
  const pid_t pid = spawn_child(args, overrides, pipe_fds[1]);
  close(pipe_fds[1]);
  if (pid != 0) {
    char buf[4096];
    ssize_t n = 0;
    bool stopped = false;
    while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) {
      run.err.append(buf, static_cast<size_t>(n));
      if (stop_at && !stopped && stop_at(run.err)) {
        kill(pid, SIGTERM);
        stopped = true;
      }
    }
    waitpid(pid, &run.status, 0);
  }
  close(pipe_fds[0]);
  return run;
}

// The window is shown; the filling run of the warm variant also waits for a
// shader warm-up to end, since only a finished one spares the next start.
bool window_shown(const std::string& err) { return err.find(": window shown\n") != std::string::npos; }
bool caches_filled(const std::string& err) {
  if (err.find("Shader warm-up started\n") != std::string::npos) {
    return err.find("Shader warm-up finished\n") != std::string::npos;
  }
  return window_shown(err);
}

// The milliseconds of the mark "startup +{} ms: {label}"; -1 when absent.
double mark_ms(const std::string& err, const std::string& label) {
  const size_t at = err.find(" ms: " + label + "\n");
  if (at == std::string::npos) return -1.0;
  const size_t plus = err.rfind('+', at);
  return std::stod(err.substr(plus + 1, at - plus - 1));
}

// The program beside this benchmark in the build tree.
fs::path program() {
  const orvessa::Result<fs::path> self = orvessa::platform::executable_path();
  return self.ok() ? self->parent_path().parent_path() / "src" / "orvessa" : fs::path();
}

// Private per-user folders, caches included (the driver keeps its own under
// the home folder): the runs never touch the machine's own.
std::map<std::string, std::string> private_env(const fs::path& dir) {
  return {{"APPDATA", (dir / "appdata").string()},
          {"LOCALAPPDATA", (dir / "local").string()},
          {"USERPROFILE", (dir / "home").string()},
          {"HOME", (dir / "home").string()},
          {"XDG_CACHE_HOME", (dir / "home" / ".cache").string()},
          {"ORVESSA_LOG", "warn,orvessa=info"}};
}

// A fresh user folder for a round: emptied unless the caches stay warm.
void prepare_folder(const fs::path& dir, bool warm) {
  if (!warm) fs::remove_all(dir);
  fs::create_directories(dir / "home");
}

// The settings the user starts with, windowed and without an update check.
void write_windowed_settings(const fs::path& dir) {
  fs::create_directories(dir / "appdata" / "Orvessa");
  std::FILE* f = std::fopen((dir / "appdata" / "Orvessa" / "settings.cfg").c_str(), "w");
  if (f) {
    std::fputs("start_fullscreen = false\ncheck_updates = false\n", f);
    std::fclose(f);
  }
}

// True when there is a display for the program's window; else the
// benchmark is skipped.
bool has_display(benchmark::State& st) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  st.SkipWithError("DISPLAY is not set: run under xvfb-run");
  for (auto _ : st) {
  }
  return false;
}

// A fresh folder `name` under the temporary one for runs of the program in
// its window; with `warm`, its caches filled by one untimed run.
fs::path windowed_folder(const char* name, bool warm) {
  const fs::path dir = fs::temp_directory_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  if (warm) run_child({program().string()}, private_env(dir), caches_filled);
  return dir;
}

void BM_RenderTest(benchmark::State& st) {
  const bool warm = st.range(0) != 0;
  const fs::path dir = fs::temp_directory_path() / "orvessa-startup-bench";
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  const std::map<std::string, std::string> env = private_env(dir);
  const std::vector<std::string> args = {"/usr/bin/xvfb-run", "-a", program().string(), "--render-test", "--report",
                                         (dir / "r.json").string()};
  if (warm) run_child(args, env);
  double first_frame = 0.0, sky = 0.0;
  for (auto _ : st) {
    st.PauseTiming();
    prepare_folder(dir, warm);
    st.ResumeTiming();
    const Run run = run_child(args, env);
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
      st.SkipWithError(("the render test failed: " + run.err).c_str());
      break;
    }
    first_frame += mark_ms(run.err, "first frame");
    sky += mark_ms(run.err, "sky complete");
  }
  fs::remove_all(dir);
  st.counters["first_frame_ms"] = benchmark::Counter(first_frame, benchmark::Counter::kAvgIterations);
  st.counters["sky_complete_ms"] = benchmark::Counter(sky, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderTest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The settings the user starts with: the defaults, windowed.
void BM_NormalStartUp(benchmark::State& st) {
  if (!has_display(st)) return;
  const bool warm = st.range(0) != 0;
  const fs::path dir = windowed_folder("orvessa-startup-bench", warm);
  double first_frame = 0.0, shown = 0.0;
  for (auto _ : st) {
    prepare_folder(dir, warm);
    write_windowed_settings(dir);
    const Run run = run_child({program().string()}, private_env(dir), window_shown);
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
      st.SkipWithError(("the program failed: " + run.err).c_str());
      break;
    }
    first_frame += mark_ms(run.err, "first frame");
    shown += mark_ms(run.err, "window shown");
  }
  fs::remove_all(dir);
  st.counters["first_frame_ms"] = benchmark::Counter(first_frame, benchmark::Counter::kAvgIterations);
  st.counters["window_shown_ms"] = benchmark::Counter(shown, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NormalStartUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Resident megabytes of a process by kind of mapping, from /proc/<pid>/smaps.
struct Resident {
  double total = 0.0;
  double data = 0.0;        // heap and anonymous memory: the program's and the libraries' data
  double gpu = 0.0;         // shared memory: the software driver's textures and buffers
  double compiler = 0.0;    // the shader compiler's library (its code and data)
  double libraries = 0.0;   // every other file: the code of the program and its libraries
};

Resident resident(pid_t pid) {
  Resident r;
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/smaps").c_str(), "r");
  if (!f) return r;
  char line[1024];
  std::string name;
  while (std::fgets(line, sizeof line, f)) {
    const std::string text(line);
    unsigned long kb = 0;
    if (std::sscanf(line, "Rss: %lu kB", &kb) == 1) {
      const double mb = static_cast<double>(kb) / 1024.0;
      r.total += mb;
      if (name.empty() || name[0] == '[') r.data += mb;
      else if (name.starts_with("/memfd:")) r.gpu += mb;
      else if (name.find("libLLVM") != std::string::npos) r.compiler += mb;
      else r.libraries += mb;
      continue;
    }
    // A mapping's line: address range, permissions, offset, device, inode, name.
    const size_t dash = text.find('-');
    if (dash == std::string::npos || dash == 0 || text.find(':') < dash) continue;
    std::istringstream fields(text);
    std::string range, perms, offset, device, inode;
    fields >> range >> perms >> offset >> device >> inode;
    std::getline(fields >> std::ws, name);
  }
  std::fclose(f);
  return r;
}

// Resident memory of a normal start (the settings the user starts with, a
// 1600 x 900 window) 30 s after launch, in MB, and its split (see Resident).
// Argument 0: a first start (its shader warm-up included); 1: warm caches.
void BM_ResidentMemory(benchmark::State& st) {
  if (!has_display(st)) return;
  const bool warm = st.range(0) != 0;
  const fs::path dir = windowed_folder("orvessa-memory-bench", warm);
  Resident sum;
  for (auto _ : st) {
    prepare_folder(dir, warm);
    write_windowed_settings(dir);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = spawn_child({program().string()}, private_env(dir), null_fd);
    close(null_fd);
    if (pid == 0) {
      st.SkipWithError("the program could not be started");
      break;
    }
    std::this_thread::sleep_for(std::chrono::seconds(30));
    const Resident r = resident(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    sum.total += r.total;
    sum.data += r.data;
    sum.gpu += r.gpu;
    sum.compiler += r.compiler;
    sum.libraries += r.libraries;
  }
  fs::remove_all(dir);
  using C = benchmark::Counter;
  st.counters["rss_mb"] = C(sum.total, C::kAvgIterations);
  st.counters["data_mb"] = C(sum.data, C::kAvgIterations);
  st.counters["gpu_mb"] = C(sum.gpu, C::kAvgIterations);
  st.counters["compiler_mb"] = C(sum.compiler, C::kAvgIterations);
  st.counters["libraries_mb"] = C(sum.libraries, C::kAvgIterations);
}
BENCHMARK(BM_ResidentMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
