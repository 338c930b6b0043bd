#pragma once
// Spreading independent tasks over a few threads for one computation. The
// calling thread takes part, and every helper thread has ended when the call
// returns, so the tasks may use anything the caller owns.
#include <cstddef>
#include <functional>

namespace orvessa {

// The number of threads worth using on this machine (at least 1).
unsigned hardware_threads();

// Calls task(worker, i) once for every i in [0, count) on up to `threads`
// threads; worker numbers are 0 .. threads - 1 and no two threads share one.
// Tasks are taken in ascending order as threads come free, so long tasks
// should come first when there is a choice.
void run_tasks(size_t count, unsigned threads, const std::function<void(unsigned worker, size_t task)>& task);

}  // namespace orvessa
