/*
 * Crashes forked children on purpose and checks what the crash handler leaves behind, while the
 * test process itself lives on. crash_in_child installs the handler, runs the crash and returns
 * the exit status and the stderr text; lines and expect_header then take the log file apart. The
 * cases are an uncaught exception, a fatal signal with the preferred place blocked, and log writes
 * that are cut short.
 */
#include "platform/crash_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "platform/process.h"
#include "support/system_faults.h"
#include "support/test_support.h"

namespace orvessa::platform {
namespace {

using test::read_text;
using test::TempDir;

struct ChildOutcome {
  int status = 0;
  std::string err;
};

// Runs `crash` in a forked child with the crash handler installed at the given places.
template <class F>
ChildOutcome crash_in_child(const Path& preferred, const Path& fallback, F crash) {
  int pipe_fd[2];
  EXPECT_EQ(pipe(pipe_fd), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fd[1], 2);
    install_panic_hook_at(preferred, fallback);
    crash();
    // The crash may come from another thread, so the child's main thread waits for it here. A
    // child that outlives the wait exits with 0, which the tests reject.
    sleep(10);
    _exit(0);
  }
  // The parent must drop its own write end, or the read below would never see end of file once the
  // child is gone.
  close(pipe_fd[1]);
  ChildOutcome o;
  char buf[1024];
  ssize_t n;
  while ((n = read(pipe_fd[0], buf, sizeof buf)) > 0) o.err.append(buf, static_cast<size_t>(n));
  close(pipe_fd[0]);
  // Waiting comes after the pipe is drained: a child with much to say could otherwise block on a
  // full pipe and never end.
  waitpid(pid, &o.status, 0);
  return o;
}

// A last line without a newline still counts and a final newline adds no empty line: "a\nb" and
// "a\nb\n" both give two lines.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1) out.push_back(s.substr(start, nl - start));
  if (start < s.size()) out.push_back(s.substr(start));
  return out;
}

void expect_header(const std::string& line) {
  const std::string prefix = "Orvessa 0.8.0 (linux x86_64) at unix time ";
  // A mismatch returns from this helper before stoll can throw on text that is no number; the
  // calling test still goes on.
  ASSERT_EQ(line.substr(0, prefix.size()), prefix);
  long long t = std::stoll(line.substr(prefix.size()));
  EXPECT_NEAR(static_cast<double>(t), unix_time_now(), 60.0);
}

TEST(CrashLog, HeaderNamesVersionPlatformAndTime) {
  EXPECT_EQ(crash_log_header(1700000000), "Orvessa 0.8.0 (linux x86_64) at unix time 1700000000");
  // A time before 1970 is written as 0, not as a negative number.
  EXPECT_EQ(crash_log_header(-5), "Orvessa 0.8.0 (linux x86_64) at unix time 0");
}

TEST(CrashLog, AnUncaughtExceptionInAWorkerIsLoggedOnceThenTheOldHandlerRuns) {
  TempDir dir;
  Path log = dir / CRASH_LOG_NAME;
  ChildOutcome o = crash_in_child(log, dir / "fallback" / CRASH_LOG_NAME, [] {
    spawn_named_thread("crashy-worker", [] { throw std::runtime_error("boom in worker"); }, "spawn");
  });
  EXPECT_TRUE(WIFSIGNALED(o.status) || (WIFEXITED(o.status) && WEXITSTATUS(o.status) != 0));
  auto l = lines(read_text(log));
  ASSERT_GE(l.size(), 3u) << read_text(log);
  expect_header(l[0]);
  EXPECT_EQ(l[1], "Orvessa crashed:");
  // The terminate handler wrote it; the abort signal that follows must not replace it.
  EXPECT_NE(l[2].find("std::runtime_error: boom in worker"), std::string::npos) << l[2];
  EXPECT_NE(l[2].find("crashy-worker"), std::string::npos) << l[2];
  EXPECT_EQ(read_text(log).find("SIGABRT"), std::string::npos);
  // The default terminate handler ran after ours.
  EXPECT_NE(o.err.find("terminate called after throwing"), std::string::npos) << o.err;
}

TEST(CrashLog, AFatalSignalFallsBackToThePerUserFolder) {
  TempDir dir;
  Path preferred = dir / CRASH_LOG_NAME;
  std::filesystem::create_directories(preferred);  // a folder where the file should go: the write fails
  // Neither "user" nor "Orvessa" exists yet, so the handler has to make the folders as well.
  Path fallback = dir / "user" / "Orvessa" / CRASH_LOG_NAME;
  ChildOutcome o = crash_in_child(preferred, fallback, [] {
    spawn_named_thread("segv-worker", [] { raise(SIGSEGV); }, "spawn");
  });
  EXPECT_FALSE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0);
  auto l = lines(read_text(fallback));
  ASSERT_GE(l.size(), 3u);
  expect_header(l[0]);
  EXPECT_EQ(l[1], "Orvessa crashed:");
  EXPECT_NE(l[2].find("SIGSEGV"), std::string::npos) << l[2];
}

// Each write of the log stores a few bytes only: the log is still whole.
TEST(CrashLog, AWriteCutShortGoesOnWhereItStopped) {
  TempDir dir;
  const Path log = dir / CRASH_LOG_NAME;
  test::FileWriteFaults::Plan plan;
  // The header's first 42 bytes, up to the time, already take at least six writes.
  plan.cut_every = 7;
  const test::FileWriteFaults faults(dir.path(), plan);  // the forked child writes under it
  ChildOutcome o = crash_in_child(log, dir / "fallback" / CRASH_LOG_NAME, [] {
    spawn_named_thread("cut-worker", [] { raise(SIGSEGV); }, "spawn");
  });
  EXPECT_FALSE(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0);
  auto l = lines(read_text(log));
  ASSERT_GE(l.size(), 3u) << read_text(log);
  expect_header(l[0]);
  EXPECT_EQ(l[1], "Orvessa crashed:");
  EXPECT_NE(l[2].find("SIGSEGV"), std::string::npos) << l[2];
  EXPECT_NE(l[2].find("cut-worker"), std::string::npos) << l[2];
}

}  // namespace
}  // namespace orvessa::platform
