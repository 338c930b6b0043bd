// The program's start-up on the GPU driver that VK_ICD_FILENAMES names (the
// software driver on a machine without a GPU), measured from outside:
// - the whole render test as a machine check runs it, `xvfb-run -a orvessa
//   --render-test --report <file>`; the time is the run's wall time;
// - a normal start on the current display (1600 x 900 window), ended once
//   its window shows.
// The counters are the child's own start-up marks, in milliseconds since its
// start: the first presented frame, the window shown and the finished sky.
// Argument 0: every round from a fresh user folder (no cache of the GPU
// library or of the driver); 1: warm caches, filled by one untimed run first.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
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

// Runs the child to its end; with a `stop_at` rule, asks it to end (SIGTERM,
// which the program takes as a close of its window) once its log so far
// satisfies the rule.
Run run_child(const std::vector<std::string>& args, const std::map<std::string, std::string>& overrides,
              const std::function<bool(const std::string&)>& stop_at = {}) {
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

  int pipe_fds[2];
  Run run;
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (rc == 0) {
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
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    st.SkipWithError("DISPLAY is not set: run under xvfb-run");
    for (auto _ : st) {
    }
    return;
  }
  const bool warm = st.range(0) != 0;
  const fs::path dir = fs::temp_directory_path() / "orvessa-startup-bench";
  fs::remove_all(dir);
  if (warm) {
    fs::create_directories(dir / "home");
    run_child({program().string()}, private_env(dir), caches_filled);
  }
  double first_frame = 0.0, shown = 0.0;
  for (auto _ : st) {
    prepare_folder(dir, warm);
    fs::create_directories(dir / "appdata" / "Orvessa");
    std::FILE* f = std::fopen((dir / "appdata" / "Orvessa" / "settings.cfg").c_str(), "w");
    if (f) {
      std::fputs("start_fullscreen = false\ncheck_updates = false\n", f);
      std::fclose(f);
    }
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

}  // namespace
