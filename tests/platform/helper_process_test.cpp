// The helper process: its input is there before it starts, its output comes
// back a line at a time, and stopping one ends it at once.
#include "platform/helper_process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvessa::platform {
namespace {

using namespace std::chrono_literals;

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
  const auto before = std::chrono::steady_clock::now();
  yes->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  EXPECT_EQ(yes->read_line(line, 0ms), HelperProcess::Read::Ended);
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
