#pragma once
// Hints to the system about how large blocks of memory will be used.
#include <cstddef>

namespace orvessa::platform {

// Asks for the block to be backed by large pages where the system offers them
// on request, so that filling a fresh block of tens of megabytes takes a few
// dozen page faults instead of thousands. Only a hint: nothing is reported.
// Call it before the block is first written.
void advise_huge_pages(void* block, size_t bytes);

// The alignment at which a block can start on a large page.
inline constexpr size_t HUGE_PAGE_BYTES = size_t{2} << 20;

// Gives the memory that the process has freed but the allocator still holds
// back to the system, on a thread of its own, and returns at once. Threads
// that compiled shaders leave hundreds of megabytes free in their
// allocator's pools, which stay resident otherwise; walking them takes from
// tens of milliseconds to half a second on a busy machine, which the frame
// loop must not wait for. Where no thread can be started the memory stays
// held; nothing is reported.
void release_free_memory();

}  // namespace orvessa::platform
