#pragma once
// The star workers' buffers and how a batch is put together from them: each
// worker appends the stars of the tasks it takes to a buffer of its own, and
// the batch is the tasks' stars in task order.
#include <cstddef>
#include <new>
#include <span>
#include <vector>

#include "astro/star_record.h"
#include "platform/memory.h"

namespace orvessa {

// Worker buffers grow to tens of megabytes for every batch. Large blocks are
// mapped on their own (allocate_large_block): quick to fill, and given back
// to the system when the batch is made, not kept in the workers' pools.
template <class T>
struct LargeBlockAllocator {
  using value_type = T;
  static constexpr size_t LARGE_BYTES = size_t{4} << 20;
  static constexpr bool mapped_on_its_own(size_t n) { return n * sizeof(T) >= LARGE_BYTES; }

  LargeBlockAllocator() = default;
  template <class U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) {}

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (!mapped_on_its_own(n)) return static_cast<T*>(::operator new(bytes));
    void* block = platform::allocate_large_block(bytes);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t n) {
    if (!mapped_on_its_own(n)) {
      ::operator delete(block);
    } else {
      platform::free_large_block(block, n * sizeof(T));
    }
  }
  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }
};

using StarBuffer = std::vector<StarRecord, LargeBlockAllocator<StarRecord>>;

// A task's stars: where they lie in which worker's buffer.
struct Segment {
  unsigned worker = 0;
  size_t begin = 0, count = 0;
};

// While a batch is put together, each worker's buffer gives back what has
// been copied out of it in steps of this many bytes.
inline constexpr size_t RELEASE_STEP = size_t{4} << 20;

// Appends the segments' stars to `out` in segment order. Each worker's
// buffer, where it is mapped on its own, gives back the pages that no later
// segment reads as the copy passes them, so that the stars are not held
// twice over: the copy grows as the buffers shrink. What is given back reads
// as zeros afterwards; the buffers are for letting go once this returns.
void concatenate_segments(std::vector<StarBuffer>& buffers, std::span<const Segment> segments,
                          std::vector<StarRecord>& out);

}  // namespace orvessa
