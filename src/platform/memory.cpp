#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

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

void release_free_memory() { malloc_trim(0); }

}  // namespace orvessa::platform
