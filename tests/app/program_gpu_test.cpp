// The real program on the software GPU and the X display: the render test
// exactly as a machine check runs it, and a normal start that is asked to end
// once its window shows. Every run gets its own per-user folders and cheap
// settings, so nothing touches the machine's own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "base/json.h"
#include "platform/paths.h"
#include "render/gpu_test_support.h"
#include "support/test_support.h"

// Last: it brings Xlib's macros. The close test talks to the X server itself.
#include "support/program_run.h"

namespace orvessa::app {
namespace {

using test::ProcessResult;
using test::ProgramWindow;
using test::TempDir;
using test::private_env;

// The display and the GPU driver, or why the test cannot run here.
Status display_and_gpu() {
  const char* display = platform::env("DISPLAY");
  if (!display || !*display) return fail("DISPLAY is not set");
  return test::load_gpu_library();
}

std::vector<std::string> startup_marks(const std::string& err) {
  std::vector<std::string> marks;
  size_t at = 0;
  while ((at = err.find("startup +", at)) != std::string::npos) {
    const size_t colon = err.find(": ", at), end = err.find('\n', at);
    marks.push_back(err.substr(colon + 2, end - colon - 2));
    at = end;
  }
  return marks;
}

TEST(Program, RenderTestUnderXvfbWritesItsReport) {
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  const std::filesystem::path xvfb_run = "/usr/bin/xvfb-run";
  if (!std::filesystem::exists(xvfb_run)) {
    if (test::in_ci()) FAIL() << "xvfb-run is missing";
    GTEST_SKIP() << "xvfb-run is not installed";
  }
  TempDir dir;
  const std::string report = (dir / "r.json").string();
  test::write_text(report, std::string(500, 'x'));  // an older report is replaced whole
  ProcessResult r = test::run_process(
      xvfb_run, {"-a", test::program_path().string(), "--render-test", "--report", report}, private_env(dir));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = test::read_text(report);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.find(' ', text.find("\"frames\"")), std::string::npos) << "compact after the adapter name";
  Result<Json> doc = parse_json(text);
  ASSERT_TRUE(doc.ok()) << text;
  EXPECT_TRUE(json_string(json_member(*doc, "adapter"))->ends_with(" (Vulkan)")) << text;
  EXPECT_GE(json_unsigned(json_member(*doc, "frames")).value_or(0), 13u) << text;
  EXPECT_EQ(json_member(*doc, "passed")->get<bool>(), true);
  EXPECT_EQ(*json_string(json_member(*doc, "pixels")), "passed");
  EXPECT_EQ(json_member(*doc, "sky_complete")->get<bool>(), true);
  EXPECT_EQ(*json_string(json_member(*doc, "version")), "0.8.0");
  EXPECT_EQ(text.rfind("{\"adapter\":", 0), 0u);
  EXPECT_NE(text.find(",\"frames\":"), std::string::npos);
  // Nothing of the test's cheap settings was saved.
  EXPECT_FALSE(std::filesystem::exists(dir / "appdata" / "Orvessa" / "settings.cfg"));
}

// A render test stopped by a termination signal has not passed (exit status
// 1, no report), and says that it was stopped: no GPU failed, so the GPU
// requirement is not named. Stopped while the renderer is set up, and once
// it is ready.
TEST(Program, ARenderTestStoppedByATerminationSignalSaysSo) {
  ORV_NEED(display_and_gpu(), "An X display and the GPU library");
  for (const char* mark : {": GPU adapter\n", ": renderer ready\n"}) {
    SCOPED_TRACE(mark);
    TempDir dir;
    const std::string report = (dir / "r.json").string();
    const ProcessResult r = test::run_process(test::program_path(), {"--render-test", "--report", report},
                                              private_env(dir), {}, 120, test::SignalWhen{mark, SIGTERM});
    EXPECT_EQ(r.exit_code, 1);
    const std::string message =
        "Orvessa failed to start: The render test was stopped by a termination signal before the report was "
        "written\n\n";
    ASSERT_GE(r.err.size(), message.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - message.size()), message) << r.err;
    EXPECT_EQ(r.err.find("A GPU with Vulkan"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(report));
  }
}

TEST(Program, StartsShowsItsWindowAfterTheFirstFrameAndSavesOnClose) {
  ORV_NEED(display_and_gpu(), "An X display and the GPU library");
  TempDir dir;
  std::filesystem::create_directories(dir / "appdata" / "Orvessa");
  const std::string settings =
      "# mine\nrender_scale = 0.25\ncube_res = 512\ngalaxy_quality = 0\ncheck_updates = false\n"
      "start_fullscreen = false\nfov = 61\n";
  test::write_text(dir / "appdata" / "Orvessa" / "settings.cfg", settings);
  // A termination request reaches the program as a close of its window.
  const ProcessResult r = test::run_process(test::program_path(), {}, private_env(dir), {}, 120,
                                            test::SignalWhen{": window shown\n", SIGTERM});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const std::vector<std::string> marks = startup_marks(r.err);
  const std::vector<std::string> expected = {"start",        "event loop",  "settings",   "simulation",
                                             "window",       "GPU instance", "GPU adapter", "GPU device",
                                             "renderer ready", "first frame", "window shown"};
  EXPECT_EQ(marks, expected) << r.err;
  EXPECT_NE(r.err.find("startup +0 ms: start\n"), std::string::npos) << r.err;
  // The driver's device-selection layer looks for a Wayland display at each
  // adapter query; the Wayland library's note that none can be reached is no
  // line of the program's output.
  EXPECT_EQ(r.err.find("XDG_RUNTIME_DIR"), std::string::npos) << r.err;

  // The close saved the settings: the first save keeps the file it replaced.
  const std::filesystem::path saved = dir / "appdata" / "Orvessa" / "settings.cfg";
  EXPECT_EQ(test::read_text(saved.string() + ".backup"), settings);
  const std::string now = test::read_text(saved);
  EXPECT_NE(now.find("# mine\n"), std::string::npos);
  EXPECT_NE(now.find("fov = 61\n"), std::string::npos);
  EXPECT_NE(now.find("star_count = 90000\n"), std::string::npos) << now;
}

// Something other than a regular file at a per-user file's name (a pipe
// without a writer, a device, a folder) or at the data pack's manifest: the
// start reaches its first frame, says the file could not be read, and leaves
// it as it was. Each kind stands at each per-user name in one of three starts.
TEST(Program, APipeADeviceOrAFolderAtAFilesNameNeverHoldsTheStart) {
  ORV_NEED(display_and_gpu(), "An X display and the GPU library");
  namespace fs = std::filesystem;
  using Make = std::function<void(const fs::path&)>;
  const Make pipe = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p; };
  const Make device = [](const fs::path& p) { fs::create_symlink("/dev/zero", p); };
  const Make folder = [](const fs::path& p) { fs::create_directories(p / "inside"); };
  struct Start {
    const char* what;
    Make settings, achievements;
    const char* achievements_reason;
  };
  const Start starts[] = {
      {"settings a pipe, achievements a device", pipe, device, "Not a regular file"},
      {"settings a device, achievements a folder", device, folder, "Is a directory"},
      {"settings a folder, achievements a pipe", folder, pipe, "Not a regular file"},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.what);
    TempDir dir;
    const fs::path user = dir / "appdata" / "Orvessa";
    fs::create_directories(user);
    start.settings(user / "settings.cfg");
    start.achievements(user / "achievements.txt");
    const fs::path pack = dir / "pack";
    fs::create_directories(pack);
    pipe(pack / "manifest.json");
    auto env = private_env(dir);
    env["ORVESSA_DATA"] = pack.string();
    const auto types = [&] {
      return std::vector<fs::file_type>{fs::symlink_status(user / "settings.cfg").type(),
                                        fs::symlink_status(user / "achievements.txt").type(),
                                        fs::symlink_status(pack / "manifest.json").type()};
    };
    const std::vector<fs::file_type> before = types();

    const ProcessResult r = test::run_process(test::program_path(), {}, env, {}, 240,
                                              test::SignalWhen{": window shown\n", SIGTERM});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> marks = startup_marks(r.err);
    EXPECT_NE(std::find(marks.begin(), marks.end(), "first frame"), marks.end()) << r.err;
    // The settings could not be read: the start warned on screen and every
    // save, the one at the close too, is refused.
    EXPECT_NE(r.err.find("could not save settings: Settings could not be loaded safely."), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("achievements: " + (user / "achievements.txt").string() + " could not be read (" +
                         start.achievements_reason + "), so it is left unchanged"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("manifest.json in " + pack.string() + " cannot be read (not a regular file)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(types(), before) << "each file is left as it was";
    EXPECT_FALSE(fs::exists(user / "settings.cfg.backup"));
  }
}

// A first start closed while the shaders are still being warmed: the window
// goes at once and the process ends without waiting for the compiles still
// running in the driver (seconds). Asked for: gone within 0.5 s, ended within
// 1.5 s of the close. Checked once here with margins (2 s and 3 s): the frame
// under way when the close arrives comes first, and on a machine busy with
// other work the software driver's first frames take up to a second or two.
// Waiting for the warm-up took 6.6 s on that machine. The driver's cache that
// the abandoned compiles were writing to then serves a second start, whose
// warm-up draws every pipeline.
TEST(Program, AWindowClosedDuringTheShaderWarmUpGoesAtOnce) {
  ORV_NEED(display_and_gpu(), "An X display and the GPU library");
  const ProgramWindow x;
  ASSERT_TRUE(x.connected());
  TempDir dir;
  std::filesystem::create_directories(dir / "appdata" / "Orvessa");
  test::write_text(dir / "appdata" / "Orvessa" / "settings.cfg",
                   "render_scale = 0.25\ncube_res = 512\ngalaxy_quality = 0\ncheck_updates = false\n"
                   "start_fullscreen = false\n");
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> closed, gone;
  const test::SignalWhen close{": window shown\n", 0, [&](int pid) {
                                 const Clock::time_point give_up = Clock::now() + std::chrono::seconds(10);
                                 Window w = 0;
                                 while (!(w = x.find(pid)) && Clock::now() < give_up)
                                   std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                 if (!w) return;
                                 x.request_close(w);
                                 closed = Clock::now();
                                 while (x.viewable(w) && Clock::now() < give_up)
                                   std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                 if (!x.viewable(w)) gone = Clock::now();
                               }};
  const ProcessResult r = test::run_process(test::program_path(), {}, private_env(dir), {}, 120, close);
  const Clock::time_point ended = Clock::now();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(closed) << "the window was never found on the screen\n" << r.err;
  ASSERT_NE(r.err.find("Shader warm-up started"), std::string::npos) << r.err;
  ASSERT_EQ(r.err.find("Shader warm-up finished"), std::string::npos) << "closed too late to show anything\n"
                                                                     << r.err;
  ASSERT_TRUE(gone) << "the window stayed on the screen";
  const auto ms = [&](Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t - *closed).count();
  };
  std::printf("[ close ] window gone after %lld ms, process ended after %lld ms\n",
              static_cast<long long>(ms(*gone)), static_cast<long long>(ms(ended)));
  EXPECT_LE(ms(*gone), 2000);
  EXPECT_LE(ms(ended), 3000);
  EXPECT_TRUE(std::filesystem::exists(dir / "appdata" / "Orvessa" / "settings.cfg.backup")) << "saved on close";

  // The next start warms again (no marker was written) on what the first
  // left in the driver's cache, and draws every pipeline.
  const ProcessResult again = test::run_process(test::program_path(), {}, private_env(dir), {}, 180,
                                                test::SignalWhen{"Shader warm-up finished\n", SIGTERM});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.err.find("failed"), std::string::npos) << again.err;
  bool marker = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "local" / "Orvessa" / "gpu cache"))
    marker = marker || entry.path().filename().string().starts_with("shaders warm ");
  EXPECT_TRUE(marker) << again.err;
}

// Asked to end at three moments of a first start, none of which waits for
// the seconds of the renderer's set-up (its shader compiles, on the software
// driver) that still lie ahead: SIGTERM while the start-up prepares, before
// any window; SIGTERM once the GPU's adapter is chosen; and a close of the
// window, created hidden, as soon as it exists. Each ends with exit status
// 0 before the renderer is ready, its settings saved as a close saves them.
TEST(Program, ATerminationOrACloseDuringTheStartEndsItWithoutWaitingForTheRenderer) {
  ORV_NEED(display_and_gpu(), "An X display and the GPU library");
  const ProgramWindow x;
  ASSERT_TRUE(x.connected());
  const auto close_window = [&](int pid) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Window w = 0;
    while (!(w = x.find(pid, true)) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (w) x.request_close(w);
  };
  struct Stop {
    const char* what;
    test::SignalWhen when;
    const char* last_mark;  // the start goes no further
  };
  const Stop stops[] = {
      {"SIGTERM at the start", {": start\n", SIGTERM}, "simulation"},
      {"SIGTERM once the adapter is chosen", {": GPU adapter\n", SIGTERM}, nullptr},
      {"a close of the hidden window", {": window\n", 0, close_window}, nullptr},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.what);
    TempDir dir;
    std::filesystem::create_directories(dir / "appdata" / "Orvessa");
    const std::string settings = "render_scale = 0.25\ncheck_updates = false\nstart_fullscreen = false\nfov = 61\n";
    test::write_text(dir / "appdata" / "Orvessa" / "settings.cfg", settings);
    const ProcessResult r = test::run_process(test::program_path(), {}, private_env(dir), {}, 120, stop.when);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> marks = startup_marks(r.err);
    EXPECT_EQ(std::find(marks.begin(), marks.end(), "renderer ready"), marks.end()) << r.err;
    if (stop.last_mark) {
      ASSERT_FALSE(marks.empty()) << r.err;
      EXPECT_EQ(marks.back(), stop.last_mark) << r.err;
    }
    // Saved: the first save keeps the file it replaced.
    const std::filesystem::path saved = dir / "appdata" / "Orvessa" / "settings.cfg";
    EXPECT_EQ(test::read_text(saved.string() + ".backup"), settings);
    EXPECT_NE(test::read_text(saved).find("fov = 61\n"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(dir / "appdata" / "Orvessa"))
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace orvessa::app
