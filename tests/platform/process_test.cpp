#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <thread>

#include "base/channel.h"
#include "app/entry.h"
#include "base/log.h"
#include "science/science_export.h"
#include "support/scoped_log.h"
#include "support/test_support.h"
#include "support/system_faults.h"

namespace orvessa::platform {
namespace {

TEST(Process, UnixSecondsFromTheClockReading) {
  EXPECT_EQ(unix_seconds_from_nanos(0), 0.0);
  EXPECT_EQ(unix_seconds_from_nanos(1000000000), 1.0);
  EXPECT_EQ(unix_seconds_from_nanos(1500000000), 1.5);
  EXPECT_EQ(unix_seconds_from_nanos(-1), 0.0);  // before 1970
  EXPECT_GT(unix_time_now(), 1.7e9);
}

TEST(Process, WallClockAroundTheEpochAndJ2000) {
  struct Row {
    timespec clock;
    double unix, j2000;
  };
  const Row rows[] = {
      {{-5, 250000000}, 0.0, 0.0},  // before 1970: the epoch, and J2000 itself
      {{-1, 999999999}, 0.0, 0.0},
      {{0, 0}, 0.0, -946728000.0},  // the epoch is not before it
      {{946728001, 500000000}, 946728001.5, 1.5},
  };
  for (const Row& row : rows) {
    test::WallClockAt clock(row.clock);
    EXPECT_EQ(unix_time_now(), row.unix) << row.clock.tv_sec;
    EXPECT_EQ(j2000_time_now(), row.j2000) << row.clock.tv_sec;
  }
  EXPECT_NEAR(j2000_time_now(), unix_time_now() - 946728000.0, 1.0) << "the real clock again";
}

TEST(Process, WorkerThreadsRunDetachedWithTheirName) {
  auto [tx, rx] = make_channel<std::string>();
  spawn_named_thread("named-worker", [tx = std::move(tx)] {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    tx.send(name);
  }, "spawn");
  EXPECT_EQ(*rx.recv(), "named-worker");
}

std::vector<std::string> g_warnings;
void capture(log::Level, std::string_view, std::string_view m) { g_warnings.emplace_back(m); }

TEST(Process, OpenUrlIgnoresEmptyAndRefusesOtherSchemes) {
  g_warnings.clear();
  {
    const test::ScopedLog log("warn", capture);
    open_url("");
    EXPECT_TRUE(g_warnings.empty());
    open_url("file:///etc/passwd");
  }
  ASSERT_EQ(g_warnings.size(), 1u);
  EXPECT_NE(g_warnings[0].find("could not open browser"), std::string::npos);
}

// The program ignores SIGXFSZ for its own writes; an ignored signal would stay
// ignored across exec, so what the program starts (the browser through
// xdg-open here, the relaunched program the same way) gets it at its default.
TEST(Process, ProgramsStartedGetTheFileSizeSignalAtItsDefault) {
  test::TempDir dir;
  const std::filesystem::path script = dir / "xdg-open";
  test::write_text(script, "#!/bin/sh\ngrep '^SigIgn:' /proc/self/status > \"$0.status.tmp\"\nmv \"$0.status.tmp\" \"$0.status\"\n");
  std::filesystem::permissions(script, std::filesystem::perms(0755));
  const test::ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
  struct sigaction before {};
  sigaction(SIGXFSZ, nullptr, &before);
  ignore_file_size_signal();  // as the program's start-up does
  open_url("https://example.org/");
  sigaction(SIGXFSZ, &before, nullptr);

  const std::filesystem::path status = script.string() + ".status";
  for (int i = 0; i < 500 && !std::filesystem::exists(status); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string line = test::read_text(status);
  ASSERT_TRUE(line.starts_with("SigIgn:")) << "the stand-in browser did not run";
  const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << line;
}

// A process with the signal at its default goes through the program's
// start-up, then saves a science CSV beyond its file-size limit: the save
// fails with the write's error and leaves nothing, and the process lives on.
TEST(Process, AnExportBeyondTheFileSizeLimitFailsAsAWriteOnceTheProgramHasStarted) {
  test::TempDir dir;
  const std::string path = (dir / "big.csv").string();
  const test::ChildResult child = test::run_in_child([&] {
    ::signal(SIGXFSZ, SIG_DFL);  // as every new process starts
    for (const char* name : {"APPDATA", "LOCALAPPDATA"}) ::setenv(name, (dir / "home").c_str(), 1);
    ::unsetenv("ORVESSA_DATA");
    (void)app::main_entry({"orvessa", "--self-test"});  // the start-up, in its shortest mode
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto [tx, rx] = make_channel<ExportReply>();
    write_csv_file(std::move(tx), path, std::string(5000, 'x'));
    Polled<ExportReply> reply = rx.try_recv();
    return reply.value ? (reply.value->failed ? "failed: " : "saved: ") + reply.value->text : std::string("none");
  });
  EXPECT_TRUE(WIFEXITED(child.status)) << "ended by signal " << (WIFSIGNALED(child.status) ? WTERMSIG(child.status) : 0);
  const std::string& answer = child.text;
  EXPECT_EQ(answer, "failed: CSV export failed: File too large (os error 27)");
  std::filesystem::remove_all(dir / "home");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "neither the file nor a temporary one stays";
}

}  // namespace
}  // namespace orvessa::platform
