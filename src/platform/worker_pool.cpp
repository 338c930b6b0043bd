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
  uint64_t round = 0;             // raised for every computation
  bool open = false;              // workers may still join the current computation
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
  if (workers_ == 0 || count <= 1) {
    for (size_t i = 0; i < count; ++i) task(0, i);
    return;
  }
  {
    std::lock_guard lock(s.mutex);
    s.next.store(0, std::memory_order_relaxed);
    s.task = &task;
    s.count = count;
    s.open = true;
    ++s.round;
  }
  s.start.notify_all();
  s.take_tasks(0, task, count);
  // Every task has been handed out; those still running are inside a worker.
  std::unique_lock lock(s.mutex);
  s.left.wait(lock, [&] { return s.active == 0; });
  s.open = false;
  s.task = nullptr;
}

void run_tasks_on(WorkerPool* pool, size_t count, const std::function<void(unsigned, size_t)>& task) {
  if (pool) {
    pool->run(count, task);
  } else {
    for (size_t i = 0; i < count; ++i) task(0, i);
  }
}

}  // namespace orvessa::platform
