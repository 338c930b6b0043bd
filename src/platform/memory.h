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

// Has the allocator keep memory that is freed, to be used again, instead of
// giving it back to the system whenever a few hundred kilobytes lie free at
// the end of a pool. The software GPU driver sorts every frame's triangles
// into tens of megabytes of blocks that it frees once the frame is drawn;
// given back each time, the next frame's blocks were fresh memory again, and
// near the galaxy's centre a third of the driver's frame went to the page
// faults of filling them. Blocks of up to KEPT_BLOCK_BYTES are kept the same
// way: once the trim limit is set, the allocator no longer raises its limit
// for mapping large blocks on their own, and left at its start (128 KB) every
// block of a few megabytes was mapped, and faulted in, anew. Lists of tens of
// megabytes that a thread makes for another to free take blocks of their own
// (allocate_large_block). release_free_memory still gives back what lies
// free between the blocks in use when asked, but not the free end of a pool
// other than the main thread's: the allocator's trim passes over it, and
// only a free into that pool gives it back, once the end is over
// KEPT_FREE_BYTES, more than such a pool (64 MB) holds. Those ends go back
// through FreedGoesBack and give_back_pool_end. (A lower limit for all pools
// gave back 30-35 MB at a start, but the driver's frames near the galaxy's
// centre then faulted their blocks in anew: 94-107 ms instead of 74-78 in
// galactic_centre_bench.) The threads share kept_pools() pools, so that what
// one thread freed serves the next: with a pool of its own for each of the
// program's and the driver's threads, sixty pools each kept what their
// thread had once needed, tens of megabytes apiece.
void keep_freed_memory();

// The most freed memory a pool keeps at its end under keep_freed_memory.
inline constexpr size_t KEPT_FREE_BYTES = size_t{256} << 20;
// The largest block that keep_freed_memory takes from the pools: the
// ceiling up to which the allocator raises that limit on its own.
inline constexpr size_t KEPT_BLOCK_BYTES = size_t{32} << 20;

// A block of at least `bytes` bytes mapped on its own, at a large-page
// boundary with the large-page hint (fresh memory of tens of megabytes is
// filled in a few dozen page faults), outside the allocator's pools: freed
// with free_large_block, it goes back to the system at once, whatever
// keep_freed_memory keeps. For lists of megabytes that a worker fills and
// another thread lets go, which the worker's pool would keep resident for
// good: after a trip to the galaxy's centre the star workers' pools held
// hundreds of megabytes. Null when the system refuses.
void* allocate_large_block(size_t bytes);
// Gives back a block of allocate_large_block made for `bytes` bytes.
void free_large_block(void* block, size_t bytes);
// Gives the pages that lie wholly inside [begin, begin + bytes) back to the
// system at once, while the block stays mapped: for the part of a large
// block that has been read for the last time, so that a list copied out of
// it does not hold its source and its copy at once. The range reads as zeros
// if it is touched again. Only for blocks of allocate_large_block.
void release_block_pages(void* begin, size_t bytes);

// While one lives, the end of a pool that memory freed on any thread reaches
// goes back to the system at once, as it does without keep_freed_memory: for
// letting go of what another thread made in its own pool, and for the end
// of a thread's work (give_back_pool_end). Scopes may overlap, on one thread
// or several. Where keep_freed_memory was not called it changes nothing.
class FreedGoesBack {
 public:
  FreedGoesBack();
  ~FreedGoesBack();
  FreedGoesBack(const FreedGoesBack&) = delete;
  FreedGoesBack& operator=(const FreedGoesBack&) = delete;
};

// Gives the free end of the calling thread's pool back to the system: for a
// thread whose work is over, or that will not need as much again soon.
// Cheap: it frees one small block inside a FreedGoesBack scope.
void give_back_pool_end();

// The number of pools keep_freed_memory lets the threads share: two for
// each CPU the process may use (usable_cpus.h), and at least eight. With one
// a CPU, on two CPUs the frame thread shared its pool with the shader
// compilers, and the trims after the start-up, which hold a pool while they
// walk it, held the frames for a second.
unsigned kept_pools();

// Gives the memory that the process has freed but the allocator still holds
// back to the system, on a thread of its own, and returns at once. Threads
// that compiled shaders leave hundreds of megabytes free in their
// allocator's pools, which stay resident otherwise; walking them takes from
// tens of milliseconds to half a second on a busy machine, which the frame
// loop must not wait for. Where no thread can be started the memory stays
// held; nothing is reported. The free ends of the pools other than the main
// thread's stay (see keep_freed_memory).
void release_free_memory();
// The same on the calling thread, for a moment when nothing waits for it.
void release_free_memory_now();

}  // namespace orvessa::platform
