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

TEST(Entry, AStartUpFailurePrintsTheFatalMessageAndWritesTheCrashLog) {
  CopiedProgram p;
  test::write_text(p.dir / "orvessa-error.log", std::string(10000, 'x'));  // an earlier run's log is replaced whole
  ProcessResult r = test::run_process(p.exe, {}, no_display_env(p.dir / "appdata"));
  EXPECT_EQ(r.exit_code, 1);
  const std::string prefix = "Orvessa failed to start: ";
  ASSERT_EQ(r.err.substr(0, prefix.size()), prefix) << r.err;
  const std::string tail =
      "\n\nA GPU with Vulkan (Linux/Windows) or DirectX 12 (Windows) support and up-to-date drivers is required.\n\n";
  ASSERT_GE(r.err.size(), tail.size());
  EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);

  std::string log = test::read_text(p.dir / "orvessa-error.log");
  const std::string header = "Orvessa 0.8.0 (linux x86_64) at unix time ";
  ASSERT_EQ(log.substr(0, header.size()), header);
  // The log holds the message without the extra line feed of standard error.
  EXPECT_EQ(log.substr(log.find('\n') + 1), r.err.substr(0, r.err.size() - 1));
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
  EXPECT_EQ(fatal_start_message("no window"),
            "Orvessa failed to start: no window\n\nA GPU with Vulkan (Linux/Windows) or DirectX 12 (Windows) support "
            "and up-to-date drivers is required.\n");
}

}  // namespace
}  // namespace orvessa::app
