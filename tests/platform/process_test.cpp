#include "platform/process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/channel.h"
#include "base/log.h"

namespace orvessa::platform {
namespace {

TEST(Process, UnixSecondsFromTheClockReading) {
  EXPECT_EQ(unix_seconds_from_nanos(0), 0.0);
  EXPECT_EQ(unix_seconds_from_nanos(1000000000), 1.0);
  EXPECT_EQ(unix_seconds_from_nanos(1500000000), 1.5);
  EXPECT_EQ(unix_seconds_from_nanos(-1), 0.0);  // before 1970
  EXPECT_GT(unix_time_now(), 1.7e9);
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
  log::configure("warn", log::Style::Never);
  g_warnings.clear();
  log::set_sink_for_tests(capture);
  open_url("");
  EXPECT_TRUE(g_warnings.empty());
  open_url("file:///etc/passwd");
  log::set_sink_for_tests(nullptr);
  log::configure("warn,orvessa=info", log::Style::Never);
  ASSERT_EQ(g_warnings.size(), 1u);
  EXPECT_NE(g_warnings[0].find("could not open browser"), std::string::npos);
}

}  // namespace
}  // namespace orvessa::platform
