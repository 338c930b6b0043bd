#pragma once
// Hints to the system about large blocks of memory.
#include <cstddef>

namespace orvessa::platform {

// Asks for huge pages in the whole 2 MiB pages inside the block, before it is
// first written: a large array then costs a few page faults instead of one per
// 4 KiB. Does nothing for small blocks or where the system declines.
void advise_huge_pages(void* data, size_t bytes);

}  // namespace orvessa::platform
