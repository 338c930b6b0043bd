#include "platform/worker_pool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "base/log.h"
#include "base/result.h"
#include "platform/process.h"

namespace orvessa::platform {

// Shared by the owner and every worker; the workers hold it, so it outlives
// a pool whose workers have not yet seen that they are to end.
struct WorkerPool::Shared {
  std::mutex mutex;               // guards everything below but `next`
  std::condition_variable start;  // a computation begins, or the pool ends
  std::condition_variable left;   // a worker has left a computation
  uint64_t round = 0;             // raised for every computation, so a worker joins each once
  bool open = false;              // workers may still join the current computation
  // The computation that has the workers; null between computations.
  const std::function<void(unsigned, size_t)>* task = nullptr;
  size_t count = 0;
  unsigned active = 0;  // workers inside the current computation
  bool ending = false;
  std::atomic<size_t> next{0};  // the next task to hand out; any thread of the computation

  void take_tasks(unsigned worker, const std::function<void(unsigned, size_t)>& work, size_t total) {
    for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < total;
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      work(worker, i);
    }
  }

  // A worker's life: it joins each computation that is still open when it
  // wakes. A computation never waits for a worker that has not woken yet:
  // on a busy machine that could take a scheduler's time slice or more.
  void serve(unsigned worker) {
    uint64_t seen = 0;
    std::unique_lock lock(mutex);
    for (;;) {
      start.wait(lock, [&] { return ending || round != seen; });
      if (ending) return;
      seen = round;
      if (!open) continue;
      ++active;
      const auto* work = task;
      const size_t total = count;
      lock.unlock();
      take_tasks(worker, *work, total);
      lock.lock();
      if (--active == 0) left.notify_one();
    }
  }
};

WorkerPool::WorkerPool(std::string_view name, unsigned workers) : shared_(std::make_shared<Shared>()) {
  for (unsigned w = 1; w <= workers; ++w) {
    const Status started = try_spawn_named_thread(name, [shared = shared_, w] { shared->serve(w); });
    if (!started.ok()) {
      log::warn("orvessa::platform", "{}: {} of {} worker threads started ({})", name, workers_, workers,
                started.error());
      break;
    }
    ++workers_;
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->ending = true;
  }
  shared_->start.notify_all();
}

unsigned WorkerPool::threads() const { return workers_ + 1; }

void WorkerPool::run(size_t count, const std::function<void(unsigned, size_t)>& task) {
  Shared& s = *shared_;
  bool alone = workers_ == 0 || count <= 1;
  if (!alone) {
    std::lock_guard lock(s.mutex);
    alone = s.task != nullptr;  // another computation has the workers
    if (!alone) {
      s.next.store(0, std::memory_order_relaxed);
      s.task = &task;
      s.count = count;
      s.open = true;
      ++s.round;
    }
  }
  if (alone) {
    for (size_t i = 0; i < count; ++i) task(0, i);
    return;
  }
  s.start.notify_all();
  s.take_tasks(0, task, count);
  // Every task has been handed out; those still running are inside a worker.
  std::unique_lock lock(s.mutex);
  s.open = false;  // a worker waking from here on has nothing to join
  s.left.wait(lock, [&] { return s.active == 0; });
  s.task = nullptr;
}

void run_tasks_on(WorkerPool* pool, size_t count, const std::function<void(unsigned, size_t)>& task) {
  if (pool) {
    pool->run(count, task);
  } else {
    for (size_t i = 0; i < count; ++i) task(0, i);
  }
}

void run_pooled_tasks(size_t count, const std::function<void(size_t)>& task) {
  if (count <= 1) {
    if (count == 1) task(0);
    return;
  }
  // Never destroyed: its workers wait on it until the process ends.
  static WorkerPool* const pool = new WorkerPool("pooled-tasks", usable_cpus() - 1);
  pool->run(count, [&task](unsigned, size_t i) { task(i); });
}

}  // namespace orvessa::platform
