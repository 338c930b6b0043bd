// Putting a batch together from the star workers' buffers.
#include "astro/star_buffers.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <vector>

namespace orvessa {
namespace {

// Bytes of [block, block + bytes) that are in memory, by whole pages.
size_t resident_bytes(const void* block, size_t bytes) {
  constexpr uintptr_t PAGE = 4096;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(block) & ~(PAGE - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes + PAGE - 1) & ~(PAGE - 1);
  std::vector<unsigned char> pages((end - begin) / PAGE);
  if (mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0) return bytes;
  size_t n = 0;
  for (unsigned char p : pages) n += (p & 1) ? PAGE : 0;
  return n;
}

// Stars told apart by their mass: worker w's star i weighs w * 1e6 + i + 1.
StarBuffer filled_buffer(unsigned worker, size_t count) {
  StarBuffer b;
  b.reserve(count);
  for (size_t i = 0; i < count; ++i) b.emplace_back().mass = worker * 1e6 + static_cast<double>(i) + 1.0;
  return b;
}

TEST(StarBuffers, TheBatchHoldsEverySegmentInOrderWhileTheBuffersGiveBackWhatWasCopied) {
  // Two workers of 24 MiB each. Worker 1 takes its tasks out of order: the
  // later segment starts before the earlier one, and what it still needs
  // must survive the copy of the first.
  constexpr size_t STARS = 240000;
  std::vector<StarBuffer> buffers;
  buffers.push_back(filled_buffer(0, STARS));
  buffers.push_back(filled_buffer(1, STARS));
  const std::vector<Segment> segments = {
      {0, 0, 70000},      {1, 150000, 90000}, {0, 70000, 0},     {0, 70000, 110000},
      {1, 0, 150000},     {0, 180000, 60000},
  };
  for (const StarBuffer& b : buffers)
    ASSERT_GT(resident_bytes(b.data(), b.size() * sizeof(StarRecord)), size_t{20} << 20) << "filled before the copy";
  std::vector<StarRecord> out;
  concatenate_segments(buffers, segments, out);

  std::vector<double> expected;
  for (const Segment& s : segments)
    for (size_t i = 0; i < s.count; ++i) expected.push_back(s.worker * 1e6 + static_cast<double>(s.begin + i) + 1.0);
  ASSERT_EQ(out.size(), expected.size());
  size_t wrong = 0;
  for (size_t i = 0; i < out.size(); ++i) wrong += out[i].mass != expected[i];
  EXPECT_EQ(wrong, 0u) << "stars lost to pages given back too early";

  // Of each 24 MiB buffer, at most the last step's worth is still in memory.
  for (const StarBuffer& b : buffers) {
    const size_t bytes = b.size() * sizeof(StarRecord);
    EXPECT_LE(resident_bytes(b.data(), bytes), RELEASE_STEP + 8192) << "of " << (bytes >> 20) << " MiB";
  }
}

TEST(StarBuffers, SmallBuffersFromTheHeapAreCopiedAndLeftAlone) {
  std::vector<StarBuffer> buffers;
  buffers.push_back(filled_buffer(3, 500));
  const std::vector<Segment> segments = {{0, 200, 300}, {0, 0, 200}};
  std::vector<StarRecord> out;
  concatenate_segments(buffers, segments, out);
  ASSERT_EQ(out.size(), 500u);
  EXPECT_EQ(out.front().mass, 3e6 + 201.0);
  EXPECT_EQ(out[300].mass, 3e6 + 1.0);
  EXPECT_EQ(buffers[0][499].mass, 3e6 + 500.0);
}

}  // namespace
}  // namespace orvessa
