// The end a termination signal gets when the main thread is held up: a
// stand-in for the program (tests/support/quit_deadline_probe.cpp) with the
// program's quit watcher and end, whose main thread the signal finds inside
// a frame or in its own end.
#include <signal.h>

#include <gtest/gtest.h>

#include "platform/crash_log.h"
#include "support/test_support.h"

namespace orvessa::app {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;
using test::TempDir;

constexpr const char* WATCHER_ENDS = "did not begin the program's end within 500 ms of the quit signal";

// The probe, linked (or copied) into `dir`: the error log it writes lies beside it.
fs::path probe_in(const TempDir& dir) {
  const fs::path probe = dir / "probe";
  std::error_code ec;
  fs::create_hard_link(ORV_QUIT_DEADLINE_PROBE, probe, ec);
  if (ec) fs::copy_file(ORV_QUIT_DEADLINE_PROBE, probe);
  return probe;
}

ProcessResult run_probe(const TempDir& dir, const char* mode, const char* signal_at) {
  const std::map<std::string, std::optional<std::string>> env = {{"APPDATA", (dir / "appdata").string()},
                                                                 {"ORVESSA_LOG", std::nullopt}};
  return test::run_process(probe_in(dir), {mode}, env, {}, 60, test::SignalWhen{signal_at, SIGTERM});
}

fs::path settings_file(const TempDir& dir) { return dir / "appdata" / "Orvessa" / "settings.cfg"; }

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The main thread never comes back from its frame: the watcher saves what it
// published last, as the close's safe save would (the first file replaced
// kept as the backup; a file that failed to load left alone), and ends the
// process with status 0.
TEST(QuitWatcher, EndsAProgramHeldInAFrameWithTheSettingsItPublishedLast) {
  struct Case {
    const char* what;
    std::optional<std::string> before;  // settings.cfg at the start; none: a first start
    bool saved;
  };
  const Case cases[] = {
      {"a first start", std::nullopt, true},
      {"a settings file read at the start", "# mine\nfov = 59\n", true},
      {"a settings file that failed to load", "# mine\nfov = 59\n\xff\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    if (c.before) {
      fs::create_directories(settings_file(dir).parent_path());
      test::write_text(settings_file(dir), *c.before);
    }
    const ProcessResult r = run_probe(dir, "frame", "inside a frame\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(has(r.err, "the frame ended")) << r.err;
    const size_t held = r.err.find("inside a frame\n");
    const size_t ended = r.err.find(WATCHER_ENDS);
    ASSERT_NE(ended, std::string::npos) << r.err;
    EXPECT_LT(held, ended) << r.err;

    const std::string now = fs::exists(settings_file(dir)) ? test::read_text(settings_file(dir)) : "";
    if (!c.saved) {
      EXPECT_EQ(now, *c.before);
      EXPECT_TRUE(has(r.err, "could not save settings: Settings could not be loaded safely.")) << r.err;
      EXPECT_FALSE(fs::exists(settings_file(dir).string() + ".backup"));
      continue;
    }
    EXPECT_TRUE(has(now, "fov = 61\n")) << now;
    EXPECT_TRUE(has(now, "# probe\n")) << now;
    EXPECT_TRUE(has(now, "bookmark = Probe mark|0|0|0|0|0|0|0|0|0|1|0\n")) << now;
    if (c.before) {
      EXPECT_TRUE(has(now, "# mine\n")) << now;
      EXPECT_EQ(test::read_text(settings_file(dir).string() + ".backup"), *c.before);
    }
  }
}

// A render test held in a frame says it was stopped, in the error log too,
// saves nothing and ends with status 1.
TEST(QuitWatcher, EndsARenderTestHeldInAFrameAsStopped) {
  const TempDir dir;
  const std::string before = "# mine\nfov = 59\n";
  fs::create_directories(settings_file(dir).parent_path());
  test::write_text(settings_file(dir), before);
  const ProcessResult r = run_probe(dir, "render-test", "inside a frame\n");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  const std::string message =
      "Orvessa failed to start: The render test was stopped by a termination signal before the report was "
      "written\n";
  ASSERT_GE(r.err.size(), message.size() + 1) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - message.size() - 1), message + "\n") << r.err;
  EXPECT_FALSE(has(r.err, "the frame ended")) << r.err;
  const std::string log = test::read_text(dir / platform::CRASH_LOG_NAME);
  EXPECT_TRUE(log.ends_with("\n" + message)) << log;
  EXPECT_EQ(test::read_text(settings_file(dir)), before);
  EXPECT_FALSE(fs::exists(settings_file(dir).string() + ".backup"));
}

// A save of the writer's holds the file when the watcher comes to save: the
// watcher waits for it and then saves the settings published last. One the
// disk never lets end costs the watcher's save: the process then says so in
// the error log and its status.
TEST(QuitWatcher, SavesAfterTheWritersSaveOrSaysItCouldNot) {
  struct Case {
    const char* mode;
    int status;
    bool saved;
  };
  for (const Case c : {Case{"slow-writer", 0, true}, Case{"stuck-writer", 1, false}}) {
    SCOPED_TRACE(c.mode);
    const TempDir dir;
    const ProcessResult r = run_probe(dir, c.mode, "inside a frame\n");
    EXPECT_EQ(r.exit_code, c.status) << r.err;
    EXPECT_TRUE(has(r.err, WATCHER_ENDS)) << r.err;
    EXPECT_FALSE(has(r.err, "the frame ended")) << r.err;
    if (c.saved) {
      const std::string now = fs::exists(settings_file(dir)) ? test::read_text(settings_file(dir)) : "";
      EXPECT_TRUE(has(now, "fov = 61\n")) << now;
      EXPECT_TRUE(has(now, "bookmark = Probe mark|")) << now;
      EXPECT_FALSE(fs::exists(dir / platform::CRASH_LOG_NAME));
      continue;
    }
    EXPECT_FALSE(fs::exists(settings_file(dir)));
    const std::string why = "an earlier save of the file was still under way after 2000 ms";
    EXPECT_TRUE(has(r.err, "could not save settings: " + why)) << r.err;
    const fs::path error_log = dir / platform::CRASH_LOG_NAME;
    const std::string log = fs::exists(error_log) ? test::read_text(error_log) : "";
    EXPECT_TRUE(log.ends_with("\nOrvessa ended on a termination signal without saving its settings: " + why + "\n"))
        << log;
  }
}

// The watcher has begun the end of a render test when the main thread comes
// to write its report: the main thread goes no further, and the test is
// only said to be stopped.
TEST(QuitWatcher, HoldsTheMainThreadThatClaimsTheEndTooLate) {
  const TempDir dir;
  const ProcessResult r = run_probe(dir, "late-claim", "inside a frame\n");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_FALSE(has(r.err, "the main thread wrote its report")) << r.err;
  EXPECT_TRUE(has(r.err, "The render test was stopped by a termination signal")) << r.err;
}

// The signal comes while the main thread's own end is under way: its save
// is the only one, and the watcher, which wakes meanwhile, does nothing,
// though the settings changed after the last publish.
TEST(QuitWatcher, DoesNothingWhenTheMainThreadEndsTheProgram) {
  const TempDir dir;
  const ProcessResult r = run_probe(dir, "close", "closing\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(has(r.err, "ended by the main thread\n")) << r.err;
  EXPECT_FALSE(has(r.err, WATCHER_ENDS)) << r.err;
  EXPECT_FALSE(has(r.err, "failed")) << r.err;
  const std::string now = test::read_text(settings_file(dir));
  EXPECT_TRUE(has(now, "fov = 62\n")) << now;
}

}  // namespace
}  // namespace orvessa::app
