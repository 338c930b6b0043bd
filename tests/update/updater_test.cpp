// The update state's starters: one worker at a time, nothing without a release.
#include "update/updater.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/https_server.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using namespace std::chrono_literals;

TEST(Updater, StartersDoNothingWhileBusyOrWithoutARelease) {
  // Lies well in the past so that a check which did start would visibly move `last_check`.
  const auto start = std::chrono::steady_clock::now() - 5h;
  Updater u = Updater::create(start);
  start_update_download(u);  // idle, nothing on offer
  EXPECT_FALSE(u.busy);
  EXPECT_EQ(u.status, "Not checked yet.");

  u.busy = true;  // a download runs
  u.status = "Downloading... 40%";
  start_update_check(u);
  UpdateInfo release;
  release.version = "0.9.0";
  // With a release on offer, the busy flag is the only thing left to stop the download.
  u.available = release;
  start_update_download(u);
  EXPECT_EQ(u.status, "Downloading... 40%");
  EXPECT_EQ(u.last_check, start);
  // Empty rather than Value: no worker has sent an answer.
  EXPECT_EQ(u.messages.try_recv().status, Poll::Empty) << "no worker started";
}

TEST(Updater, ACheckRunsOnAWorkerAndAnswersOnce) {
  UpdateConfig config;  // no update host: the worker answers at once, offline
  test::ScopedUpdateConfig scoped(config);
  Updater u = Updater::create(std::chrono::steady_clock::now() - 5h);
  start_update_check(u);
  EXPECT_TRUE(u.busy);
  EXPECT_EQ(u.status, "Checking for updates...");
  // The time is set when the check starts, not when its answer arrives: nothing has been received
  // yet.
  EXPECT_GT(u.last_check, std::chrono::steady_clock::now() - 1min);
  Polled<UpdateMessage> m;
  // Waits up to 500 × 10 ms = 5 s, so a worker that never answers fails the test instead of
  // hanging it.
  for (int i = 0; i < 500 && m.status != Poll::Value; ++i) {
    std::this_thread::sleep_for(10ms);
    m = u.messages.try_recv();
  }
  // Stops here without a message, because the next line dereferences the value.
  ASSERT_EQ(m.status, Poll::Value);
  EXPECT_EQ(std::get<UpdateMessage::Failed>(m.value->kind).text, "Update check failed: no update host is configured");
}

TEST(Updater, FilesBesideTheExecutable) {
  // The suffix is added to the whole path, so both files share the executable's folder, where a
  // rename does not have to cross file systems.
  EXPECT_EQ(update_download_path("/opt/orvessa/bin/orvessa"), "/opt/orvessa/bin/orvessa.download");
  EXPECT_EQ(replaced_executable_path("/opt/orvessa/bin/orvessa"), "/opt/orvessa/bin/orvessa.old");
  EXPECT_EQ(update_download_path("orvessa"), "orvessa.download");
}

}  // namespace
}  // namespace orvessa
