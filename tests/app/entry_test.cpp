// Runs the real executable: command-line routing and the start-up failure path.
#include <gtest/gtest.h>

#include "app/entry.h"
#include "support/test_support.h"

namespace orvessa::app {
namespace {

using test::ProcessResult;
using test::TempDir;

const char* kRenderMessage = "--render-test requires --report <path>\n";

TEST(Entry, CommandLineRouting) {
  TempDir dir;
  const std::string report = (dir / "r.json").string();
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;  // "*" accepts anything
    bool report_written = false;
  };
  const Case cases[] = {
      {{"--render-test"}, 1, kRenderMessage},
      {{"--render-test", "--report"}, 1, kRenderMessage},
      {{"--render-test", "--report=" + report}, 1, kRenderMessage},
      {{"--render-test", "--REPORT", report}, 1, kRenderMessage},
      {{"--Render-Test", "x", "--render-test"}, 1, kRenderMessage},
      // the self-test wins; without a report path it writes nothing anywhere
      {{"--render-test", "--self-test", "--report"}, 1, ""},
      {{"--self-test", "--render-test", "--report", report}, 0, "", true},
  };
  // No data pack anywhere: the self-test passes without one.
  const std::map<std::string, std::optional<std::string>> env = {{"DISPLAY", std::nullopt},
                                                                 {"ORVESSA_DATA", std::nullopt},
                                                                 {"LOCALAPPDATA", (dir / "local").string()},
                                                                 {"APPDATA", (dir / "appdata").string()}};
  for (const auto& c : cases) {
    std::filesystem::remove(report);
    ProcessResult r = test::run_process(test::program_path(), c.args, env);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.exit_code, c.exit_code) << joined;
    EXPECT_EQ(r.err, c.err) << joined;
    EXPECT_EQ(std::filesystem::exists(report), c.report_written) << joined;
  }
}

// A copy of the executable in its own folder, so its crash log lands there.
struct CopiedProgram {
  TempDir dir;
  std::filesystem::path exe = dir / "orvessa";
  CopiedProgram() { std::filesystem::copy_file(test::program_path(), exe); }
};

std::map<std::string, std::optional<std::string>> no_display_env(const std::filesystem::path& appdata) {
  return {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"APPDATA", appdata.string()},
          {"ORVESSA_LOG", "off"}};
}

// A display number that no X server on this machine answers to.
std::string unused_display() {
  int n = 4242;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
  return ":" + std::to_string(n);
}

// Without a display to open a window on, the start says so and how to get
// one; a GPU would not help, so the GPU requirement is not named. The
// message goes to standard error and replaces an earlier run's crash log.
TEST(Entry, AStartWithoutADisplayPrintsWhyAndWritesTheCrashLog) {
  CopiedProgram p;
  const std::string display = unused_display();
  const std::string advice =
      "\n\nStart it with scripts/run.sh, which starts a virtual display (Xvfb) when DISPLAY is not set.\n\n";
  struct Case {
    std::optional<std::string> display;
    std::string err;
  };
  const std::string failed = "Orvessa failed to start: event loop: there is no display to open a window on ";
  const Case cases[] = {
      {std::nullopt, failed + "(DISPLAY is not set)" + advice},
      {"", failed + "(DISPLAY is not set)" + advice},
      {display, failed + "(DISPLAY \"" + display + "\" cannot be opened)" + advice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display.value_or("no DISPLAY"));
    test::write_text(p.dir / "orvessa-error.log", std::string(10000, 'x'));  // an earlier run's log is replaced whole
    std::map<std::string, std::optional<std::string>> env = no_display_env(p.dir / "appdata");
    env["DISPLAY"] = c.display;
    ProcessResult r = test::run_process(p.exe, {}, env);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.err);
    const std::string log = test::read_text(p.dir / "orvessa-error.log");
    const std::string header = "Orvessa 0.8.0 (linux x86_64) at unix time ";
    ASSERT_EQ(log.substr(0, header.size()), header);
    // The log holds the message without the extra line feed of standard error.
    EXPECT_EQ(log.substr(log.find('\n') + 1), c.err.substr(0, c.err.size() - 1));
  }
}

TEST(Entry, TheCrashLogFallsBackToThePerUserFolder) {
  CopiedProgram p;
  std::filesystem::create_directories(p.dir / "orvessa-error.log");  // blocks the preferred place, even for root
  ProcessResult r = test::run_process(p.exe, {}, no_display_env(p.dir / "appdata"));
  EXPECT_EQ(r.exit_code, 1);
  std::string log = test::read_text(p.dir / "appdata" / "Orvessa" / "orvessa-error.log");
  EXPECT_NE(log.find("Orvessa failed to start: "), std::string::npos) << log;
}

TEST(Entry, FatalMessageWording) {
  EXPECT_EQ(fatal_start_message({"no window", StartAdvice::Gpu}),
            "Orvessa failed to start: no window\n\nA GPU with Vulkan (Linux/Windows) or DirectX 12 (Windows) support "
            "and up-to-date drivers is required.\n");
  EXPECT_EQ(fatal_start_message({"event loop: no display", StartAdvice::Display}),
            "Orvessa failed to start: event loop: no display\n\nStart it with scripts/run.sh, which starts a virtual "
            "display (Xvfb) when DISPLAY is not set.\n");
  EXPECT_EQ(fatal_start_message({"The render test was stopped", StartAdvice::None}),
            "Orvessa failed to start: The render test was stopped\n");
}

}  // namespace
}  // namespace orvessa::app
