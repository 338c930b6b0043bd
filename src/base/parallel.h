#pragma once
// Spreading independent tasks over a few threads for one computation. The
// calling thread takes part, and every task has finished when the call
// returns, so the tasks may use anything the caller owns. `run_tasks` and
// `parallel_ranges` start their helper threads for the call; kept workers
// are in platform/worker_pool.h.
#include <algorithm>
#include <cstddef>
#include <functional>

namespace orvessa {

// Calls task(worker, i) once for every i in [0, count) on up to `threads`
// threads; worker numbers are 0 .. threads - 1 and no two threads share one.
// Tasks are taken in ascending order as threads come free, so long tasks
// should come first when there is a choice. Threads the system refuses are
// done without: the calling thread alone can take every task.
void run_tasks(size_t count, unsigned threads, const std::function<void(unsigned worker, size_t task)>& task);

// Calls body(begin, end) over [0, count) in at most `threads` contiguous pieces
// of at least `min_piece` elements each; one piece runs on the calling thread.
template <class Body>
void parallel_ranges(size_t count, size_t min_piece, unsigned threads, Body&& body) {
  const size_t pieces = std::clamp<size_t>(count / std::max<size_t>(min_piece, 1), 1, std::max(threads, 1u));
  if (pieces == 1) {
    if (count > 0) body(size_t{0}, count);
    return;
  }
  run_tasks(pieces, static_cast<unsigned>(pieces),
            [&](unsigned, size_t k) { body(count * k / pieces, count * (k + 1) / pieces); });
}

}  // namespace orvessa
