// The real program on the software GPU and the X display: the render test
// exactly as a machine check runs it, and a normal start that is asked to end
// once its window shows. Every run gets its own per-user folders and cheap
// settings, so nothing touches the machine's own.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <map>

#include "base/json.h"
#include "platform/paths.h"
#include "render/gpu_test_support.h"
#include "support/test_support.h"

namespace orvessa::app {
namespace {

using test::ProcessResult;
using test::TempDir;

// Per-user folders inside `dir`, the log at info level, no data pack.
std::map<std::string, std::optional<std::string>> private_env(const TempDir& dir) {
  return {{"APPDATA", (dir / "appdata").string()},
          {"LOCALAPPDATA", (dir / "local").string()},
          {"USERPROFILE", (dir / "home").string()},
          {"HOME", (dir / "home").string()},
          {"ORVESSA_DATA", std::nullopt},
          {"ORVESSA_LOG", "warn,orvessa=info"},
          {"ORVESSA_LOG_STYLE", "never"}};
}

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

  // The close saved the settings: the first save keeps the file it replaced.
  const std::filesystem::path saved = dir / "appdata" / "Orvessa" / "settings.cfg";
  EXPECT_EQ(test::read_text(saved.string() + ".backup"), settings);
  const std::string now = test::read_text(saved);
  EXPECT_NE(now.find("# mine\n"), std::string::npos);
  EXPECT_NE(now.find("fov = 61\n"), std::string::npos);
  EXPECT_NE(now.find("star_count = 90000\n"), std::string::npos) << now;
}

}  // namespace
}  // namespace orvessa::app
