// Background work runs below the frames: a thread lowered to the background
// priority keeps it, passes it to the threads it starts, and leaves the
// thread that started it as it was.
#include "platform/thread_priority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

namespace orvessa::platform {
namespace {

TEST(ThreadPriority, BackgroundIsOneThreadsOwnAndPassesToTheThreadsItStarts) {
  const int caller = this_thread_nice();
  if (caller >= BACKGROUND_NICE) GTEST_SKIP() << "the tests run at nice " << caller;
  int lowered = 0, child = 0, again = 0;
  std::thread([&] {
    enter_background_priority();
    lowered = this_thread_nice();
    std::thread([&] { child = this_thread_nice(); }).join();
    enter_background_priority();
    again = this_thread_nice();
  }).join();
  EXPECT_EQ(lowered, BACKGROUND_NICE);
  EXPECT_EQ(child, BACKGROUND_NICE) << "a thread started by background work";
  EXPECT_EQ(again, BACKGROUND_NICE);
  EXPECT_EQ(this_thread_nice(), caller) << "the thread that started the worker";
}

TEST(ThreadPriority, AThreadAlreadyLowerKeepsItsOwn) {
  int kept = 0;
  std::thread([&] {
    ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 17), 0);
    enter_background_priority();
    kept = this_thread_nice();
  }).join();
  EXPECT_EQ(kept, 17);
}

// One piece of work below the frames, the threads it starts with it; the
// thread that asked for it goes on at its own priority.
TEST(ThreadPriority, WorkRunInTheBackgroundLeavesTheCallerAsItWas) {
  const int caller = this_thread_nice();
  if (caller >= BACKGROUND_NICE) GTEST_SKIP() << "the tests run at nice " << caller;
  int inside = 0, child = 0;
  bool other_thread = false;
  const std::thread::id me = std::this_thread::get_id();
  run_in_background([&] {
    inside = this_thread_nice();
    other_thread = std::this_thread::get_id() != me;
    std::thread([&] { child = this_thread_nice(); }).join();
  });
  EXPECT_EQ(inside, BACKGROUND_NICE);
  EXPECT_EQ(child, BACKGROUND_NICE);
  EXPECT_TRUE(other_thread);
  EXPECT_EQ(this_thread_nice(), caller);
}

}  // namespace
}  // namespace orvessa::platform
