#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace orvessa::platform {

void advise_huge_pages(void* data, size_t bytes) {
  constexpr uintptr_t HUGE_PAGE = uintptr_t{2} << 20;
  const auto start = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const uintptr_t end = (start + bytes) & ~(HUGE_PAGE - 1);
  if (data == nullptr || end <= first) return;
  (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);  // a hint: failure changes nothing
}

}  // namespace orvessa::platform
