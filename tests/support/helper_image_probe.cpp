// A stand-in for the program in the tests of the helper processes
// (tests/platform/helper_process_test.cpp): it starts helpers of its running
// image as the program starts its shader warm-up's, without a window or GPU.
//   helper_image_probe <path>  prints what a helper started now answers,
//       writes "waiting for <path> to change" to standard error, waits (at
//       most a minute) until the file at <path> is another one or gone, and
//       prints what a helper started then answers.
//   helper_image_probe --held [--ignore-hangup]  starts a helper that is
//       held before its image starts, prints its process number once it is
//       stopped, writes
//       "holding a helper" to standard error and waits a minute, hang-ups
//       ignored with the second argument (as under nohup).
//   started as a helper        answers "helper".
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "platform/helper_process.h"

namespace {

using namespace orvessa;
using namespace std::chrono_literals;

std::string helper_answer() {
  Result<platform::HelperProcess> helper = platform::HelperProcess::start(platform::running_image(), "");
  if (!helper.ok()) return helper.error();
  std::string line;
  return helper->read_line(line, 60s) == platform::HelperProcess::Read::Line ? line : "no answer";
}

bool still_running_file(const char* path) {
  struct stat at {}, running {};
  return ::stat(path, &at) == 0 && ::stat("/proc/self/exe", &running) == 0 && at.st_dev == running.st_dev &&
         at.st_ino == running.st_ino;
}

}  // namespace

int main(int argc, char** argv) {
  switch (platform::helper_start()) {
    case platform::HelperStart::Yes: std::puts("helper"); return 0;
    case platform::HelperStart::ParentGone: return 1;
    case platform::HelperStart::No: break;
  }
  if (argc >= 2 && std::string_view(argv[1]) == "--held") {
    if (argc == 3 && std::string_view(argv[2]) == "--ignore-hangup") (void)signal(SIGHUP, SIG_IGN);
    platform::hold_next_helper_before_image();
    Result<platform::HelperProcess> helper = platform::HelperProcess::start(platform::running_image(), "");
    if (!helper.ok()) {
      std::fprintf(stderr, "%s\n", helper.error().c_str());
      return 1;
    }
    // Held once it has stopped itself: a stop after the program's end is no
    // longer the program's.
    siginfo_t info{};
    (void)waitid(P_PID, static_cast<id_t>(helper->pid()), &info, WSTOPPED | WNOWAIT);
    std::printf("%d\n", static_cast<int>(helper->pid()));
    std::fflush(stdout);
    std::fputs("holding a helper\n", stderr);
    std::this_thread::sleep_for(60s);
    return 0;
  }
  if (argc != 2) {
    std::fputs("usage: helper_image_probe <path> | --held [--ignore-hangup]\n", stderr);
    return 2;
  }
  std::printf("%s\n", helper_answer().c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "waiting for %s to change\n", argv[1]);
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (still_running_file(argv[1]) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  std::printf("%s\n", helper_answer().c_str());
  return 0;
}
