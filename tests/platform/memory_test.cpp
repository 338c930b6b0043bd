// Freed memory given back to the system without the caller waiting for it.
#include "platform/memory.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <memory>
#include <thread>
#include <vector>

#include "support/system_faults.h"

namespace orvessa::platform {
namespace {

TEST(Memory, FreedMemoryGoesBackToTheSystemBesideTheCaller) {
#if defined(ORV_TEST_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer keeps freed memory itself";
#else
  // 96 MiB in blocks the allocator keeps in its pools; every sixteenth stays,
  // so that the freed ones are holes the allocator does not give back on its
  // own.
  constexpr size_t BLOCK = 48 * 1024, COUNT = 2048;
  std::vector<std::unique_ptr<char[]>> blocks;
  for (size_t i = 0; i < COUNT; ++i) {
    blocks.emplace_back(new char[BLOCK]);
    for (size_t b = 0; b < BLOCK; b += 4096) blocks.back()[b] = 1;
  }
  for (size_t i = 0; i < COUNT; ++i)
    if (i % 16 != 15) blocks[i].reset();
  const size_t held = test::process_memory().resident;
  ASSERT_GT(held, size_t{80} << 20) << "the freed blocks stay resident";

  release_free_memory();
  size_t now = held;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (held - std::min(held, now = test::process_memory().resident) < (size_t{64} << 20) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(held - std::min(held, now), size_t{64} << 20)
      << "resident " << (held >> 20) << " MiB before, " << (now >> 20) << " MiB after";
#endif
}

// The software driver's way with a frame: tens of megabytes in blocks, all
// freed once the frame is drawn, and the same again for the next one. The
// next frame's blocks must not be fresh memory, to be faulted in again: for
// small blocks the pool's end must be kept, for blocks of megabytes the
// pools must hold them at all.
TEST(Memory, TheNextFrameFindsTheMemoryTheLastOneFreed) {
#if defined(ORV_TEST_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer keeps freed memory itself";
#else
  // From the allocator's state at launch, before any freed block has raised
  // its threshold for mapping blocks on their own.
  (void)mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  keep_freed_memory();
  struct Case {
    size_t block, count;
  };
  const Case cases[] = {{48 * 1024, 2048}, {size_t{8} << 20, 4}};  // 96 and 32 MiB
  auto faults = [] {
    rusage use{};
    getrusage(RUSAGE_THREAD, &use);
    return use.ru_minflt;
  };
  for (const Case& c : cases) {
    auto frame = [&] {
      std::vector<std::unique_ptr<char[]>> blocks;
      for (size_t i = 0; i < c.count; ++i) {
        blocks.emplace_back(new char[c.block]);
        for (size_t b = 0; b < c.block; b += 4096) blocks.back()[b] = 1;
      }
    };
    malloc_trim(0);  // each case from an empty pool end
    frame();
    const long before = faults();
    frame();
    const long pages = static_cast<long>(c.block * c.count / 4096);
    EXPECT_LT(faults() - before, pages / 20) << c.count << " blocks of " << c.block << " bytes: " << pages << " pages";
  }
  // What is kept is still the system's to have on request.
  release_free_memory();
#endif
}

// A star worker's lists of tens of megabytes, let go by another thread once
// the batch has taken the stars. Kept in the worker's pool, a trip to the
// galaxy's centre left hundreds of megabytes resident in the pools of
// threads that would not need them again.
TEST(Memory, LargeBlocksGoBackToTheSystemWhenFreedOnAnotherThread) {
#if defined(ORV_TEST_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer keeps freed memory itself";
#else
  keep_freed_memory();
  constexpr size_t BLOCK = (size_t{12} << 20) + 4096 * 3, COUNT = 6;  // 72 MiB, not in whole large pages
  std::vector<void*> lists(COUNT);
  std::thread([&lists] {
    for (void*& list : lists) {
      list = allocate_large_block(BLOCK);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(list) % HUGE_PAGE_BYTES, 0u) << "starts on a large page";
      for (size_t b = 0; b < BLOCK; b += 4096) static_cast<char*>(list)[b] = 1;
      static_cast<char*>(list)[BLOCK - 1] = 1;
    }
  }).join();
  const size_t filled = test::process_memory().resident;
  for (void* list : lists) free_large_block(list, BLOCK);
  const size_t freed = test::process_memory().resident;
  EXPECT_GE(filled - std::min(filled, freed), size_t{64} << 20)
      << "resident " << (filled >> 20) << " MiB with the lists, " << (freed >> 20) << " MiB once they were freed";
#endif
}

// Threads that each once needed megabytes of small blocks, one after the
// other, all still alive, as the shader compilers, the workers and the
// driver's threads are: the memory the earlier ones freed must serve the
// later ones instead of each keeping its own. In a process of its own, whose
// pools the other tests have not yet made.
void expect_threads_share_freed_memory() {
  keep_freed_memory();
  constexpr size_t BLOCK = 20 * 1024, COUNT = 100;  // 2 MB a thread, in blocks no thread cache holds
  const size_t threads = 3 * size_t{kept_pools()};
  std::mutex m;  // guards `done`; the test's threads only
  std::condition_variable cv;
  bool done = false;
  std::vector<std::thread> alive;
  const size_t before = test::process_memory().resident;
  for (size_t t = 0; t < threads; ++t) {
    std::promise<void> freed;
    std::future<void> freed_future = freed.get_future();
    alive.emplace_back([&m, &cv, &done, freed = std::move(freed)]() mutable {
      {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (size_t i = 0; i < COUNT; ++i) {
          blocks.emplace_back(new char[BLOCK]);
          for (size_t b = 0; b < BLOCK; b += 4096) blocks.back()[b] = 1;
        }
      }
      freed.set_value();
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return done; });
    });
    freed_future.wait();
  }
  const size_t after = test::process_memory().resident;
  {
    std::lock_guard lock(m);
    done = true;
  }
  cv.notify_all();
  for (std::thread& t : alive) t.join();
  const size_t grown = after - std::min(after, before), per_thread = BLOCK * COUNT;
  EXPECT_LE(grown, (kept_pools() + 2) * per_thread)
      << threads << " threads of " << (per_thread >> 20) << " MiB each: resident grew by " << (grown >> 20)
      << " MiB, for " << kept_pools() << " pools";
}

// Runs `check` in a process of its own, whose pools the other tests have not
// yet made, and fails where it failed.
void expect_in_own_process(void (*check)()) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        check();
        std::_Exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(MemoryDeathTest, ThreadsShareTheMemoryThatEarlierThreadsFreed) {
#if defined(ORV_TEST_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer keeps freed memory itself";
#else
  expect_in_own_process(expect_threads_share_freed_memory);
#endif
}

// Runs steps on a thread of its own, one at a time, the caller waiting for
// each: what a step allocates comes from that thread's pool, and nothing of
// the caller's (the measuring included) lies among it.
class StepThread {
 public:
  StepThread() : thread_([this] { serve(); }) {}
  ~StepThread() {
    run(nullptr);
    thread_.join();
  }
  // Null ends the thread.
  void run(const std::function<void()>* step) {
    std::unique_lock lock(mutex_);
    step_ = step;
    pending_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !pending_; });
  }

 private:
  void serve() {
    for (;;) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return pending_; });
      const std::function<void()>* step = step_;
      if (step) (*step)();
      pending_ = false;
      changed_.notify_all();
      if (!step) return;
    }
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  const std::function<void()>* step_ = nullptr;
  bool pending_ = false;
  std::thread thread_;
};

// A worker's megabytes, once freed, lie at the end of its pool, which the
// allocator's trim passes over: a worker whose work is over gives that end
// back itself, and what a worker made goes back when another thread frees it
// inside a FreedGoesBack scope.
void expect_pool_ends_go_back() {
  keep_freed_memory();
  constexpr size_t BLOCK = size_t{1} << 20, COUNT = 48;
  enum class Way { WorkerGivesBack, FreedInScope };
  for (const Way way : {Way::WorkerGivesBack, Way::FreedInScope}) {
    const char* name = way == Way::WorkerGivesBack ? "the worker gives its pool's end back" : "freed in a scope";
    std::vector<char*> blocks;
    blocks.reserve(COUNT);
    const std::function<void()> fill = [&] {
      for (size_t i = 0; i < COUNT; ++i) {
        blocks.push_back(static_cast<char*>(malloc(BLOCK)));
        for (size_t b = 0; b < BLOCK; b += 4096) blocks.back()[b] = 1;
      }
    };
    const std::function<void()> free_all = [&] {
      for (char* block : blocks) free(block);
    };
    const std::function<void()> give_back = [] { give_back_pool_end(); };
    StepThread worker;
    worker.run(&fill);
    const size_t filled = test::process_memory().resident;
    if (way == Way::WorkerGivesBack) {
      worker.run(&free_all);
      const size_t freed = test::process_memory().resident;
      EXPECT_LT(filled - std::min(filled, freed), size_t{16} << 20) << name << ": kept until asked";
      worker.run(&give_back);
    } else {
      const FreedGoesBack scope;
      free_all();
    }
    const size_t after = test::process_memory().resident;
    EXPECT_GE(filled - std::min(filled, after), size_t{32} << 20)
        << name << ": resident " << (filled >> 20) << " MiB with the blocks, " << (after >> 20) << " MiB after";
  }
}

TEST(MemoryDeathTest, TheEndsOfTheWorkersPoolsGoBackWhenAsked) {
#if defined(ORV_TEST_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer keeps freed memory itself";
#else
  expect_in_own_process(expect_pool_ends_go_back);
#endif
}

}  // namespace
}  // namespace orvessa::platform
