// The real program on an X server of its own that goes away under it: the
// server killed at moments of the start, of the shader warm-up and of the
// frames, and the window destroyed by another program. Each is a close.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/crash_log.h"
#include "platform/display_loss.h"
#include "platform/paths.h"
#include "render/gpu_test_support.h"
#include "support/test_support.h"

// Last: it brings Xlib's macros.
#include "support/program_run.h"
#include <X11/keysym.h>

namespace orvessa::app {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;
using test::ProgramWindow;
using test::TempDir;

// An X server for one test, on a display number it picks itself. Killed
// outright, as a server that crashes or a remote display that is cut off.
class PrivateXServer {
 public:
  PrivateXServer() {
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      const std::string fd = std::to_string(ends[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
            "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    // The server writes its number once it listens.
    std::string number;
    char c = 0;
    while (read(ends[0], &c, 1) == 1 && c != '\n') number += c;
    close(ends[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~PrivateXServer() { kill(); }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& name() const { return name_; }  // empty: it did not start
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// The program and the GPU library linked into `dir`, so that a crash log
// would lie beside it, in the test's own folder.
fs::path program_in(const TempDir& dir) {
  for (const fs::path& file : {test::program_path(), fs::path(ORV_GPU_LIBRARY)}) {
    std::error_code ec;
    fs::create_hard_link(file, dir / file.filename(), ec);
    if (ec) fs::copy_file(file, dir / file.filename());
  }
  return dir / test::program_path().filename();
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The window of process `pid`, shown or not, waited for up to ten seconds.
Window window_of(const ProgramWindow& x, int pid) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  Window w = 0;
  while (!(w = x.find(pid, true)) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return w;
}

TEST(DisplayLoss, TheXServerEndingOrTheWindowDestroyedIsAClose) {
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  if (!fs::exists("/usr/bin/Xvfb")) {
    if (test::in_ci()) FAIL() << "Xvfb is missing";
    GTEST_SKIP() << "Xvfb is not installed";
  }
  enum class Act { KillServer, ChangeThenKillServer, DestroyWindow };
  struct Case {
    const char* what;
    const char* mark;  // the start-up line after which it happens
    Act act;
    const char* line;
  };
  const Case cases[] = {
      {"the server ends during the start", ": GPU adapter\n", Act::KillServer, platform::DISPLAY_LOST},
      {"the server ends during the shader warm-up", ": renderer ready\n", Act::KillServer, platform::DISPLAY_LOST},
      {"the server ends 0.3 s after a press of ']', among the frames", ": window shown\n",
       Act::ChangeThenKillServer, platform::DISPLAY_LOST},
      {"the hidden window destroyed during the start", ": GPU adapter\n", Act::DestroyWindow,
       platform::WINDOW_DESTROYED},
      {"the shown window destroyed", ": window shown\n", Act::DestroyWindow, platform::WINDOW_DESTROYED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    PrivateXServer server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    const fs::path user = dir / "appdata" / "Orvessa";
    fs::create_directories(user);
    const std::string settings =
        "render_scale = 0.25\ncube_res = 512\ngalaxy_quality = 0\ncheck_updates = false\n"
        "start_fullscreen = false\nfov = 61\n";
    test::write_text(user / "settings.cfg", settings);
    auto env = test::private_env(dir);
    env["DISPLAY"] = server.name();

    const test::SignalWhen when{c.mark, 0, [&](int pid) {
                                  if (c.act != Act::KillServer) {
                                    // Closed before the server goes: this process keeps no dead connection.
                                    const ProgramWindow x(server.name().c_str());
                                    const Window w = window_of(x, pid);
                                    if (c.act == Act::DestroyWindow) {
                                      x.destroy(w);
                                      return;
                                    }
                                    x.press(w, XK_bracketright);
                                  }
                                  if (c.act == Act::ChangeThenKillServer)
                                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                  server.kill();
                                }};
    const ProcessResult r = test::run_process(program_in(dir), {}, env, {}, 120, when);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(has(r.err, c.line)) << r.err;
    EXPECT_FALSE(has(r.err, "X connection to")) << r.err;  // the window library's own end
    for (const fs::path& place : {dir / platform::CRASH_LOG_NAME, user / platform::CRASH_LOG_NAME})
      EXPECT_FALSE(fs::exists(place)) << test::read_text(place);
    // Saved as a close saves: the first save keeps the file it replaced.
    EXPECT_EQ(test::read_text(user / "settings.cfg.backup"), settings);
    const std::string now = test::read_text(user / "settings.cfg");
    EXPECT_TRUE(has(now, "fov = 61\n")) << now;
    EXPECT_TRUE(has(now, "star_count = ")) << now;
    if (c.act == Act::ChangeThenKillServer) EXPECT_TRUE(has(now, "exposure_bias = 0.5\n")) << now;
  }
}

// A render test whose display goes away has not passed: it says why, with
// status 1, in its message and its error log, and writes no report.
TEST(DisplayLoss, ARenderTestWhoseDisplayGoesSaysSo) {
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  if (!fs::exists("/usr/bin/Xvfb")) {
    if (test::in_ci()) FAIL() << "Xvfb is missing";
    GTEST_SKIP() << "Xvfb is not installed";
  }
  TempDir dir;
  PrivateXServer server;
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
  auto env = test::private_env(dir);
  env["DISPLAY"] = server.name();
  const fs::path report = dir / "report.json";
  const test::SignalWhen when{": renderer ready\n", 0, [&](int) { server.kill(); }};
  const ProcessResult r =
      test::run_process(program_in(dir), {"--render-test", "--report", report.string()}, env, {}, 120, when);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_TRUE(has(r.err, platform::DISPLAY_LOST)) << r.err;
  EXPECT_TRUE(has(r.err, "Orvessa failed to start: The render test's display was lost before the report was written"))
      << r.err;
  EXPECT_FALSE(has(r.err, "termination signal")) << r.err;
  EXPECT_FALSE(fs::exists(report));
  // A failed start's error log, not a crash's.
  const std::string log = test::read_text(dir / platform::CRASH_LOG_NAME);
  EXPECT_TRUE(has(log, "The render test's display was lost")) << log;
  EXPECT_FALSE(has(log, "signal")) << log;
}

}  // namespace
}  // namespace orvessa::app
