#pragma once
// A few worker threads started once and reused, one computation at a time,
// for a long-lived thread that splits its work (the star streamer). Starting
// threads for every computation costs more than the work of a small one, and
// a thread the system refuses later would end the program; a pool whose
// threads could not all be started simply works with fewer.
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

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
  // worker holds `task` any more, so tasks may use what the caller owns. One
  // computation at a time: only the pool's owner calls this.
  void run(size_t count, const std::function<void(unsigned worker, size_t task)>& task);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  unsigned workers_ = 0;
};

// Runs the tasks on `pool` as WorkerPool::run does, or one after the other on
// the calling thread (worker 0) when there is no pool.
void run_tasks_on(WorkerPool* pool, size_t count, const std::function<void(unsigned worker, size_t task)>& task);

}  // namespace orvessa::platform
