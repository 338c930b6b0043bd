#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>

#include "platform/usable_cpus.h"

namespace orvessa::platform {

void advise_huge_pages(void* block, size_t bytes) {
  // madvise wants page-aligned bounds; the partial pages at both ends keep
  // ordinary pages.
  constexpr uintptr_t PAGE = 4096;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + PAGE - 1) & ~(PAGE - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(PAGE - 1);
  if (end <= begin || end - begin < HUGE_PAGE_BYTES) return;
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void* allocate_large_block(size_t bytes) {
  // Mapped with a large page's worth to spare, so the block can start on a
  // large-page boundary; the ends outside it go back at once.
  const size_t size = (bytes + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
  void* mapped = mmap(nullptr, size + HUGE_PAGE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + HUGE_PAGE_BYTES - 1) & ~(uintptr_t{HUGE_PAGE_BYTES} - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  if (const uintptr_t tail = start + size + HUGE_PAGE_BYTES - (aligned + size); tail > 0)
    munmap(reinterpret_cast<void*>(aligned + size), tail);
  void* block = reinterpret_cast<void*>(aligned);
  advise_huge_pages(block, size);
  return block;
}

void free_large_block(void* block, size_t bytes) {
  if (block == nullptr) return;
  munmap(block, (bytes + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES);
}

void keep_freed_memory() {
  (void)mallopt(M_MMAP_THRESHOLD, static_cast<int>(KEPT_BLOCK_BYTES));
  (void)mallopt(M_TRIM_THRESHOLD, static_cast<int>(KEPT_FREE_BYTES));
  (void)mallopt(M_ARENA_MAX, static_cast<int>(kept_pools()));
}

unsigned kept_pools() { return std::max(8u, 2 * usable_cpus()); }

void release_free_memory() {
  try {
    // At the caller's priority: the trim holds each pool's lock while it
    // walks it, and a thread below the frames' priority holding the lock of
    // the frame thread's pool would stall it on a busy machine.
    std::thread([] { malloc_trim(0); }).detach();
  } catch (const std::system_error&) {
    // Refused: the freed memory stays with the allocator, which reuses it.
  }
}

}  // namespace orvessa::platform
