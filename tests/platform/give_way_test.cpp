// Background work waits while frames have been slow lately, and never longer
// than its longest wait.
#include "platform/give_way.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orvessa::platform {
namespace {

// Checks the hold's arithmetic on times passed in, then a real sleep against the clock. Slow
// frames go in through hold_from; start_at answers when work ready at a given time may start, and
// wait_turn blocks the calling thread.
TEST(GiveWay, WorkStartsWhenTheSlowFramesHoldEndsButWaitsNoLongerThanItsLongest) {
  using Clock = GiveWay::Clock;
  using std::chrono::milliseconds;
  const Clock::time_point t0 = Clock::now() + std::chrono::hours(1);
  struct Case {
    const char* what;
    std::vector<int> slow_at_ms;  // frames reported slow, in the order reported
    int ready_ms;
    int start_ms;
  };
  // The hold runs 500 ms from the latest slow frame, so 0 and 300 give 800 in either order. The
  // last case would hold until 1400, but work ready at 150 waits at most 1000: 1150.
  const Case cases[] = {
      {"no slow frame", {}, 100, 100},
      {"ready during the hold", {0}, 120, 500},
      {"ready after the hold", {0}, 640, 640},
      {"a later slow frame extends the hold", {0, 300}, 120, 800},
      {"an earlier report does not shorten it", {300, 0}, 120, 800},
      {"at most the longest wait", {0, 300, 600, 900}, 150, 1150},
  };
  for (const Case& c : cases) {
    GiveWay way(milliseconds(500), milliseconds(1000));
    for (const int at : c.slow_at_ms) way.hold_from(t0 + milliseconds(at));
    EXPECT_EQ(way.start_at(t0 + milliseconds(c.ready_ms)), t0 + milliseconds(c.start_ms)) << c.what;
  }
}

TEST(GiveWay, AWaitingWorkerSleepsUntilTheHoldEnds) {
  using Clock = GiveWay::Clock;
  using std::chrono::milliseconds;
  GiveWay way(milliseconds(80), milliseconds(5000));
  const Clock::time_point before = Clock::now();
  way.wait_turn();
  EXPECT_LT(Clock::now() - before, milliseconds(80)) << "no slow frame: no wait";

  way.hold_from(Clock::now());
  // Ten milliseconds under the 80 ms hold, since this clock reading comes after the one given to
  // hold_from.
  const Clock::time_point held_until = Clock::now() + milliseconds(70);
  std::thread worker([&] { way.wait_turn(); });
  worker.join();
  EXPECT_GE(Clock::now(), held_until);
}

}  // namespace
}  // namespace orvessa::platform
