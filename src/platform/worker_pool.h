#pragma once
// Worker threads started once and reused, for computations split into
// independent tasks. Starting threads for every computation costs more than
// the work of a small one, and on a busy machine every started thread must
// be scheduled before the computation can end; kept workers join a
// computation when they come round, and the calling thread works through the
// tasks itself meanwhile, so it never waits for a worker that has not come.
// A thread the system refuses is done without: a pool whose threads could not
// all be started works with fewer, down to the calling thread alone.
//
// Two kinds of owner: a long-lived thread with its own pool (the star
// streamer), and the process-wide pool of run_pooled_tasks for short
// computations on the main thread (the search on every keystroke).
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/parallel.h"
#include "platform/usable_cpus.h"

namespace orvessa::platform {

class WorkerPool {
 public:
  // Starts up to `workers` detached threads named `name`. A thread the system
  // refuses is logged as a warning and left out: with none the calling thread
  // does all the work.
  WorkerPool(std::string_view name, unsigned workers);
  // Tells the workers to end; they are never joined.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The threads a computation runs on: the calling thread and the workers.
  unsigned threads() const;

  // Calls task(worker, i) once for every i in [0, count), taken in ascending
  // order as threads come free; the calling thread is worker 0 and no two
  // threads share a number. Returns when every task has finished and no
  // worker holds `task` any more, so tasks may use what the caller owns.
  // One computation has the workers at a time: a call made while another
  // has them (from another thread, or from inside a task) runs all its tasks
  // on the calling thread as worker 0.
  void run(size_t count, const std::function<void(unsigned worker, size_t task)>& task);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  unsigned workers_ = 0;
};

// Runs the tasks on `pool` as WorkerPool::run does, or one after the other on
// the calling thread (worker 0) when there is no pool.
void run_tasks_on(WorkerPool* pool, size_t count, const std::function<void(unsigned worker, size_t task)>& task);

// Runs the tasks on the process-wide pool: the calling thread and up to
// usable_cpus() - 1 workers, started on the first call and never
// stopped (the pool is never destroyed, so no worker outlives it).
void run_pooled_tasks(size_t count, const std::function<void(size_t task)>& task);

// Splits [0, count) into pieces of at least `min_piece` elements, at most
// four per usable CPU, and runs body(result, begin, end) for each on the
// process-wide pool, each piece writing its own result = make(). Returns the
// results in piece order, so that a caller merges them in a fixed order
// however the pieces were spread.
template <class Make, class Body>
auto parallel_pieces(size_t count, size_t min_piece, Make&& make, Body&& body);

// ---- Implementation ----------------------------------------------------------------

template <class Make, class Body>
auto parallel_pieces(size_t count, size_t min_piece, Make&& make, Body&& body) {
  const size_t pieces = std::clamp<size_t>(count / std::max<size_t>(min_piece, 1), 1, 4 * usable_cpus());
  std::vector<decltype(make())> results;
  results.reserve(pieces);
  for (size_t k = 0; k < pieces; ++k) results.push_back(make());
  run_pooled_tasks(pieces, [&](size_t k) { body(results[k], count * k / pieces, count * (k + 1) / pieces); });
  return results;
}

}  // namespace orvessa::platform
