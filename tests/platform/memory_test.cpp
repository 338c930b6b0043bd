// Freed memory given back to the system without the caller waiting for it.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <chrono>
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

// The software driver's way with a frame: tens of megabytes in small blocks,
// all freed once the frame is drawn, and the same again for the next one.
TEST(Memory, MemoryFreedAtThePoolsEndIsKeptForTheNextUse) {
#if defined(ORV_TEST_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer keeps freed memory itself";
#else
  keep_freed_memory();
  constexpr size_t BLOCK = 48 * 1024, COUNT = 2048;  // 96 MiB, above any threshold the allocator sets itself
  const size_t before = test::process_memory().resident;
  {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (size_t i = 0; i < COUNT; ++i) {
      blocks.emplace_back(new char[BLOCK]);
      for (size_t b = 0; b < BLOCK; b += 4096) blocks.back()[b] = 1;
    }
  }
  const size_t after = test::process_memory().resident;
  EXPECT_GE(after - std::min(after, before), size_t{80} << 20)
      << "resident " << (before >> 20) << " MiB before, " << (after >> 20) << " MiB after the blocks were freed";
  // What is kept is still the system's to have on request.
  release_free_memory();
#endif
}

}  // namespace
}  // namespace orvessa::platform
