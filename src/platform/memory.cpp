#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/usable_cpus.h"

namespace orvessa::platform {

namespace {

struct Pages {
  uintptr_t begin = 0, end = 0;
  size_t bytes() const { return end > begin ? end - begin : 0; }
};

// The pages wholly inside [block, block + bytes): madvise wants page-aligned
// bounds, and the partial pages at both ends belong to neighbours too.
Pages inner_pages(const void* block, size_t bytes) {
  constexpr uintptr_t PAGE = 4096;
  return {(reinterpret_cast<uintptr_t>(block) + PAGE - 1) & ~(PAGE - 1),
          (reinterpret_cast<uintptr_t>(block) + bytes) & ~(PAGE - 1)};
}

// Whether keep_freed_memory has set the allocator's limits, and how many
// FreedGoesBack scopes are open.
std::mutex scopes_mutex;
bool keeping = false;      // guarded by scopes_mutex
unsigned open_scopes = 0;  // guarded by scopes_mutex

// The allocator's own limit at launch for the free end of a pool.
constexpr int LAUNCH_TRIM_BYTES = 128 * 1024;

}  // namespace

void advise_huge_pages(void* block, size_t bytes) {
  const Pages pages = inner_pages(block, bytes);
  if (pages.bytes() < HUGE_PAGE_BYTES) return;
  madvise(reinterpret_cast<void*>(pages.begin), pages.bytes(), MADV_HUGEPAGE);
}

void* allocate_large_block(size_t bytes) {
  // Mapped with a large page's worth to spare, so the block can start on a
  // large-page boundary; the ends outside it go back at once.
  const size_t size = (bytes + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
  // No swap is set aside for it: a block may be reserved far beyond what is
  // filled, and only the pages written take memory.
  void* mapped = mmap(nullptr, size + HUGE_PAGE_BYTES, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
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

void release_block_pages(void* begin, size_t bytes) {
  const Pages pages = inner_pages(begin, bytes);
  if (pages.bytes() == 0) return;
  // Refused only for a range that is not mapped, which the caller rules out.
  (void)madvise(reinterpret_cast<void*>(pages.begin), pages.bytes(), MADV_DONTNEED);
}

void keep_freed_memory() {
  const std::lock_guard lock(scopes_mutex);
  keeping = true;
  (void)mallopt(M_MMAP_THRESHOLD, static_cast<int>(KEPT_BLOCK_BYTES));
  if (open_scopes == 0) (void)mallopt(M_TRIM_THRESHOLD, static_cast<int>(KEPT_FREE_BYTES));
  (void)mallopt(M_ARENA_MAX, static_cast<int>(kept_pools()));
}

// The allocator compares a pool's free end with its limit only when memory
// is freed into that pool; its trim leaves the ends of all pools but the
// main thread's alone.
FreedGoesBack::FreedGoesBack() {
  const std::lock_guard lock(scopes_mutex);
  if (open_scopes++ == 0 && keeping) (void)mallopt(M_TRIM_THRESHOLD, LAUNCH_TRIM_BYTES);
}

FreedGoesBack::~FreedGoesBack() {
  const std::lock_guard lock(scopes_mutex);
  if (--open_scopes == 0 && keeping) (void)mallopt(M_TRIM_THRESHOLD, static_cast<int>(KEPT_FREE_BYTES));
}

void give_back_pool_end() {
  const FreedGoesBack scope;
  // Freed, a block of this size has the allocator look at the end of the
  // pool it came from. Volatile, or the compiler drops the pair.
  void* volatile block = malloc(LAUNCH_TRIM_BYTES);
  free(block);
}

unsigned kept_pools() { return std::max(8u, 2 * usable_cpus()); }

void release_free_memory_now() { malloc_trim(0); }

void release_free_memory() {
  try {
    // At the caller's priority: the trim holds each pool's lock while it
    // walks it, and a thread below the frames' priority holding the lock of
    // the frame thread's pool would stall it on a busy machine.
    std::thread(release_free_memory_now).detach();
  } catch (const std::system_error&) {
    // Refused: the freed memory stays with the allocator, which reuses it.
  }
}

}  // namespace orvessa::platform
