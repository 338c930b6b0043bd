// Freed memory given back to the system without the caller waiting for it.
#include "platform/memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace orvessa::platform {
namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORV_ASAN 1
#endif

// Resident bytes of the process.
size_t resident() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  unsigned long pages = 0, rss = 0;
  const int read = std::fscanf(f, "%lu %lu", &pages, &rss);
  std::fclose(f);
  return read == 2 ? rss * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

TEST(Memory, FreedMemoryGoesBackToTheSystemBesideTheCaller) {
#ifdef ORV_ASAN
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
  const size_t held = resident();
  ASSERT_GT(held, size_t{80} << 20) << "the freed blocks stay resident";

  release_free_memory();
  size_t now = held;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (held - std::min(held, now = resident()) < (size_t{64} << 20) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(held - std::min(held, now), size_t{64} << 20)
      << "resident " << (held >> 20) << " MiB before, " << (now >> 20) << " MiB after";
#endif
}

}  // namespace
}  // namespace orvessa::platform
