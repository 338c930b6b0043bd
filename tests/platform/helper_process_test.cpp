// The helper process: its input is there before it starts, its output comes
// back a line at a time, it runs the image that started it, and stopping one,
// or the end of the program, ends it at once, stopped or not.
#include "platform/helper_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace orvessa::platform {
namespace {

using namespace std::chrono_literals;

// Whether the process is still there (a zombie not yet waited for is not).
bool process_lives(pid_t pid) {
  const std::string stat = test::read_text(fmt::format("/proc/{}/stat", pid));
  const size_t state = stat.rfind(") ");
  return state != std::string::npos && stat[state + 2] != 'Z';
}

// A shell script as a helper.
Path script(const test::TempDir& dir, const std::string& name, const std::string& body) {
  const Path path = dir / name;
  test::write_text(path, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

std::vector<std::string> lines_of(HelperProcess& helper) {
  std::vector<std::string> lines;
  std::string line;
  for (;;) {
    const HelperProcess::Read read = helper.read_line(line, 10s);
    if (read == HelperProcess::Read::Ended) return lines;
    if (read == HelperProcess::Read::Waiting) {
      ADD_FAILURE() << "no line within 10 s";
      return lines;
    }
    lines.push_back(line);
  }
}

TEST(HelperProcess, ReadsItsInputAndAnswersALineAtATime) {
  // cat answers with its input: the lines come back whole, the last one
  // without a line end is dropped, and a line over 4 KB is cut there and the
  // rest of it dropped, however the pipe hands it over.
  const std::string long_line = std::string(4096, 'x') + std::string(30000, 'y');
  Result<HelperProcess> cat =
      HelperProcess::start("/bin/cat", "first\n\nthird line\n" + long_line + "\nafter\nunfinished");
  ASSERT_TRUE(cat.ok()) << cat.error();
  const std::vector<std::string> lines = lines_of(*cat);
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "", "third line", std::string(4096, 'x'), "after"}));
}

TEST(HelperProcess, FailuresAndStops) {
  Result<HelperProcess> missing = HelperProcess::start("/nonexistent/orvessa", "");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("/nonexistent/orvessa"), std::string::npos) << missing.error();
  EXPECT_NE(missing.error().find("No such file"), std::string::npos) << missing.error();

  EXPECT_FALSE(HelperProcess::start("/bin/cat", std::string(HELPER_INPUT_LIMIT + 1, 'x')).ok());

  // A helper that never ends on its own: stopped, it is gone at once.
  Result<HelperProcess> yes = HelperProcess::start("/usr/bin/yes", "");
  ASSERT_TRUE(yes.ok()) << yes.error();
  std::string line;
  ASSERT_EQ(yes->read_line(line, 10s), HelperProcess::Read::Line);
  EXPECT_EQ(line, "y");
  // A group of its own, which the system hangs up and wakes, stopped or
  // not, once its parent has ended.
  EXPECT_EQ(getpgid(yes->pid()), yes->pid());
  const auto before = std::chrono::steady_clock::now();
  yes->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  EXPECT_EQ(yes->read_line(line, 0ms), HelperProcess::Read::Ended);
}

// What the program's ends call: every helper still running goes, a stopped
// one too, and one that ended its output but goes on is not waited for.
TEST(HelperProcess, EndsWhenTheProgramDoesAndIsNotWaitedForPastItsOutput) {
  const test::TempDir dir;
  Result<HelperProcess> stopped = HelperProcess::start(script(dir, "stopped", "exec sleep 120"), "");
  ASSERT_TRUE(stopped.ok()) << stopped.error();
  const pid_t stopped_pid = stopped->pid();
  ASSERT_EQ(::kill(stopped_pid, SIGSTOP), 0);
  end_helpers_now();
  std::string line;
  EXPECT_EQ(stopped->read_line(line, 30s), HelperProcess::Read::Ended);
  EXPECT_FALSE(process_lives(stopped_pid));

  // Its output closed, it sleeps on. The read runs beside the test so that a
  // wait for its end cannot hold the test up for good.
  Result<HelperProcess> closed = HelperProcess::start(script(dir, "closed", "exec sleep 120 >&-"), "");
  ASSERT_TRUE(closed.ok()) << closed.error();
  const pid_t closed_pid = closed->pid();
  std::future<HelperProcess::Read> read =
      std::async(std::launch::async, [&] { return closed->read_line(line, 30s); });
  if (read.wait_for(30s) != std::future_status::ready) {
    ADD_FAILURE() << "the helper that closed its output was waited for";
    (void)::kill(closed_pid, SIGKILL);
  }
  EXPECT_EQ(read.get(), HelperProcess::Read::Ended);
  EXPECT_FALSE(process_lives(closed_pid));
}

// A helper runs the image of the program that starts it, whatever lies at its
// path by then: a package upgrade or the self-updater may have put another
// program there (an older build would start as a second program), or
// removed it.
TEST(HelperProcess, RunsTheImageThatStartedItNotTheFileAtItsPathNow) {
  for (const bool removed : {false, true}) {
    const test::TempDir dir;
    const Path program = dir / "program";
    std::filesystem::copy_file(ORV_HELPER_IMAGE_PROBE, program);
    const Path other = script(dir, "other", "echo another program");
    const test::ProcessResult run =
        test::run_process(program, {program.native()}, {{HELPER_ENV, std::nullopt}}, {}, 120,
                          test::SignalWhen{"waiting for", 0, [&](int) {
                                             if (removed) {
                                               std::filesystem::remove(program);
                                             } else {
                                               std::filesystem::rename(other, program);
                                             }
                                           }});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "helper\nhelper\n") << (removed ? "removed" : "replaced") << "\n" << run.err;
  }
}

// Only a variable that names this process's parent makes a start a
// helper's; one that names another process is a helper whose parent ended
// before it looked, which must not go on as the program.
TEST(HelperProcess, OnlyTheParentNamedMakesAHelper) {
  // A copy: the environment's own text may go with the first setenv.
  const char* found = std::getenv(HELPER_ENV);
  const std::optional<std::string> kept = found ? std::optional<std::string>(found) : std::nullopt;
  unsetenv(HELPER_ENV);
  EXPECT_EQ(helper_start(), HelperStart::No);
  const std::pair<std::string, HelperStart> cases[] = {
      {"", HelperStart::No},
      {std::to_string(getppid()) + "x", HelperStart::No},
      {"1", HelperStart::No},
      {"-" + std::to_string(getppid()), HelperStart::No},
      {std::to_string(getpid()), HelperStart::ParentGone},
      {std::to_string(getppid() + 1), HelperStart::ParentGone},
  };
  for (const auto& [value, start] : cases) {
    setenv(HELPER_ENV, value.c_str(), 1);
    EXPECT_EQ(helper_start(), start) << "\"" << value << "\"";
  }
  if (kept) {
    setenv(HELPER_ENV, kept->c_str(), 1);
  } else {
    unsetenv(HELPER_ENV);
  }
}

}  // namespace
}  // namespace orvessa::platform
