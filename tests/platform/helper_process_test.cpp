// The helper process: its input is there before it starts, its output comes
// back a line at a time, it runs the image that started it, and stopping one,
// or the end of the program, ends it at once, stopped or not.
#include "platform/helper_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/process_state.h"
#include "support/scoped_log.h"
#include "support/test_support.h"

namespace orvessa::platform {
namespace {

using namespace std::chrono_literals;

// The process's state letter ('T' stopped, 'Z' ended and not waited for);
// 0 when it is gone.
char state_of(pid_t pid) {
  const std::string stat = test::read_text(fmt::format("/proc/{}/stat", pid));
  const size_t state = stat.rfind(") ");
  return state == std::string::npos ? 0 : stat[state + 2];
}

// Whether the process is still there (a zombie not yet waited for is not).
bool process_lives(pid_t pid) {
  const char state = state_of(pid);
  return state != 0 && state != 'Z';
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
  // Its start does not wait to see the program start: the failure ends its
  // output.
  Result<HelperProcess> missing = HelperProcess::start("/nonexistent/orvessa", "");
  ASSERT_TRUE(missing.ok()) << missing.error();
  std::string line;
  EXPECT_EQ(missing->read_line(line, 10s), HelperProcess::Read::Ended);
  EXPECT_EQ(missing->start_failure(),
            "the helper /nonexistent/orvessa could not be started: No such file or directory");

  EXPECT_FALSE(HelperProcess::start("/bin/cat", std::string(HELPER_INPUT_LIMIT + 1, 'x')).ok());

  // A helper that never ends on its own: stopped, it is gone at once.
  Result<HelperProcess> yes = HelperProcess::start("/usr/bin/yes", "");
  ASSERT_TRUE(yes.ok()) << yes.error();
  ASSERT_EQ(yes->read_line(line, 10s), HelperProcess::Read::Line);
  EXPECT_EQ(line, "y");
  // A group of its own, which the system hangs up and wakes, stopped or
  // not, once its parent has ended.
  EXPECT_EQ(getpgid(yes->pid()), yes->pid());
  const auto before = std::chrono::steady_clock::now();
  yes->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  EXPECT_EQ(yes->read_line(line, 0ms), HelperProcess::Read::Ended);
  EXPECT_EQ(yes->start_failure(), "");
}

// A helper starts with no signal blocked and the file-size signal at its
// default, whatever the thread that starts it blocks and the program ignores
// for its own writes.
TEST(HelperProcess, StartsWithTheSignalsAtTheirDefaults) {
  struct sigaction ignore {}, kept {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &kept);
  sigset_t blocked, mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &blocked, &mask);
  const test::TempDir dir;
  Result<HelperProcess> helper =
      HelperProcess::start(script(dir, "signals", "exec grep -E '^Sig(Blk|Ign):' /proc/self/status"), "");
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  sigaction(SIGXFSZ, &kept, nullptr);
  ASSERT_TRUE(helper.ok()) << helper.error();
  const std::vector<std::string> lines = lines_of(*helper);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "SigBlk:\t0000000000000000");
  ASSERT_TRUE(lines[1].starts_with("SigIgn:\t")) << lines[1];
  EXPECT_EQ(std::stoull(lines[1].substr(8), nullptr, 16) & (1ull << (SIGXFSZ - 1)), 0u) << lines[1];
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

// A helper held before its image starts (a stop signal or a debugger can
// hold it there, before any code of its own has run): its start does not
// wait for it, it leads its own group and the program's end kills it, and it
// holds no end of another helper's pipes, so a helper started beside it is
// seen to end. Two starts meet in each round, the first held: only a copy
// made while the other start's ends are open could hold them. Each helper is
// read on the thread that started it, which it ends with.
TEST(HelperProcess, OneHeldBeforeItsImageHoldsNothingUp) {
  struct Run {
    std::vector<std::string> lines;
    bool ended = false;
  };
  for (int round = 0; round < 20 && !HasFailure(); ++round) {
    hold_next_helper_before_image();
    std::latch together(2);
    std::promise<pid_t> started[2];
    const auto run = [&](int i) {
      together.arrive_and_wait();
      Result<HelperProcess> helper = HelperProcess::start("/bin/cat", "answer\n");
      started[i].set_value(helper.ok() ? helper->pid() : -1);
      Run r;
      std::string line;
      HelperProcess::Read read = HelperProcess::Read::Ended;
      while (helper.ok() && (read = helper->read_line(line, 30s)) == HelperProcess::Read::Line) r.lines.push_back(line);
      r.ended = helper.ok() && read == HelperProcess::Read::Ended;
      return r;
    };
    std::future<Run> runs[2] = {std::async(std::launch::async, run, 0), std::async(std::launch::async, run, 1)};
    pid_t pids[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
      std::future<pid_t> pid = started[i].get_future();
      if (pid.wait_for(30s) != std::future_status::ready) {
        ADD_FAILURE() << "a start waited for the helper it made";
        for (const pid_t child : test::living_children()) (void)::kill(child, SIGKILL);
      }
      pids[i] = pid.get();
    }
    ASSERT_GT(pids[0], 0);
    ASSERT_GT(pids[1], 0);
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (state_of(pids[0]) != 'T' && state_of(pids[1]) != 'T' && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(1ms);
    const int held = state_of(pids[0]) == 'T' ? 0 : 1;
    ASSERT_EQ(state_of(pids[held]), 'T') << "round " << round;
    EXPECT_EQ(getpgid(pids[held]), pids[held]) << "round " << round;
    // The other one's end is seen while the held one is still there.
    if (runs[1 - held].wait_for(10s) != std::future_status::ready)
      ADD_FAILURE() << "round " << round << ": the end of a helper started beside a held one was not seen";
    end_helpers_now();
    const Run other = runs[1 - held].get(), held_run = runs[held].get();
    EXPECT_EQ(other.lines, std::vector<std::string>{"answer"}) << "round " << round;
    EXPECT_TRUE(other.ended) << "round " << round;
    EXPECT_TRUE(held_run.lines.empty()) << "round " << round;
    EXPECT_TRUE(held_run.ended) << "round " << round;
    EXPECT_FALSE(process_lives(pids[held])) << "round " << round;
  }
}

std::vector<std::string> warnings;
void keep_warning(log::Level, std::string_view, std::string_view message) { warnings.emplace_back(message); }

// A killed helper that the system does not let end is waited for ten seconds
// and then left in its entry, not waited for, with a warning, so that the
// thread that stopped it goes on. Here another process traces it, which
// alone sees it end until it lets go, as a driver call the system does not
// cut short holds it.
TEST(HelperProcess, AKilledHelperThatDoesNotEndIsLeftAfterTenSeconds) {
  const test::TempDir dir;
  Result<HelperProcess> helper = HelperProcess::start(script(dir, "traced", "exec sleep 120"), "");
  ASSERT_TRUE(helper.ok()) << helper.error();
  const pid_t pid = helper->pid();
  int hold[2], attached[2];
  ASSERT_EQ(pipe2(hold, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(attached, O_CLOEXEC), 0);
  const pid_t tracer = fork();
  ASSERT_GE(tracer, 0);
  if (tracer == 0) {
    // Traces the helper until the test closes its end of `hold`.
    ::close(hold[1]);
    const char seized = ::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) == 0 ? 'y' : 'n';
    (void)!::write(attached[1], &seized, 1);
    char byte;
    (void)!::read(hold[0], &byte, 1);
    ::_exit(0);
  }
  ::close(hold[0]);
  ::close(attached[1]);
  char seized = 'n';
  (void)!::read(attached[0], &seized, 1);
  ::close(attached[0]);
  const auto let_go = [&] {
    ::close(hold[1]);
    int status = 0;
    (void)::waitpid(tracer, &status, 0);
  };
  if (seized != 'y') {
    let_go();
    GTEST_SKIP() << "this system lets no process trace another";
  }
  warnings.clear();
  const test::ScopedLog log("warn", keep_warning);
  std::future<void> stopped = std::async(std::launch::async, [&] { helper->stop(); });
  const bool returned = stopped.wait_for(30s) == std::future_status::ready;
  EXPECT_TRUE(returned) << "the killed helper was waited for past ten seconds";
  // Ended, but not waited for.
  if (returned) {
    EXPECT_EQ(state_of(pid), 'Z');
  }
  let_go();
  stopped.get();
  EXPECT_EQ(helper->pid(), -1);
  EXPECT_EQ(warnings, std::vector<std::string>{fmt::format(
                          "the helper {} did not end within 10 s of being killed; it is left behind", pid)});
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

// A helper held before its image starts, before it could ask to end with
// its parent, still ends when the program is killed, which runs no code of
// the program's: its group, left without a parent in the session, is hung up
// and woken, and one that ignores hang-ups (under nohup) then sees that its
// parent is gone. It holds the program's standard handles until then.
TEST(HelperProcess, OneHeldBeforeItsImageEndsWhenTheProgramIsKilled) {
  for (const bool ignore_hangup : {false, true}) {
    std::vector<std::string> args = {"--held"};
    if (ignore_hangup) args.emplace_back("--ignore-hangup");
    const test::ProcessResult run = test::run_process(ORV_HELPER_IMAGE_PROBE, args, {{HELPER_ENV, std::nullopt}}, {},
                                                      30, test::SignalWhen{"holding a helper", SIGKILL});
    EXPECT_EQ(run.signal, SIGKILL) << run.err;
    ASSERT_FALSE(run.out.empty()) << run.err;
    const pid_t held = std::stoi(run.out);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (process_lives(held) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(process_lives(held)) << (ignore_hangup ? "hang-ups ignored" : "hang-ups at their default");
    if (process_lives(held)) (void)::kill(held, SIGKILL);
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
