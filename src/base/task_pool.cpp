#include "base/task_pool.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "base/parallel.h"

namespace orvessa {

namespace {

// One call's tasks, on the caller's stack for the length of the call.
struct Job {
  const std::function<void(size_t)>* task = nullptr;
  size_t count = 0;
  std::atomic<size_t> next{0};  // the next task to take; every thread working on the job
};

void work_through(Job& job) {
  for (size_t i = job.next.fetch_add(1, std::memory_order_relaxed); i < job.count;
       i = job.next.fetch_add(1, std::memory_order_relaxed)) {
    (*job.task)(i);
  }
}

class Pool {
 public:
  void run(size_t count, const std::function<void(size_t)>& task) {
    Job job;
    job.task = &task;
    job.count = count;
    bool alone = false;
    {
      std::lock_guard lock(mutex_);
      alone = job_ != nullptr;  // the helpers are busy with another call
      if (!alone) {
        start_helpers();
        job_ = &job;
        ++serial_;
      }
    }
    if (alone) {
      work_through(job);
      return;
    }
    wake_.notify_all();
    work_through(job);
    std::unique_lock lock(mutex_);
    job_ = nullptr;  // no helper joins from here on
    // Every task is taken; those a helper took finish before it leaves.
    left_.wait(lock, [this] { return attached_ == 0; });
  }

 private:
  void start_helpers() {
    if (started_) return;
    started_ = true;
    for (unsigned k = 1; k < hardware_threads(); ++k) std::thread(&Pool::helper, this).detach();
  }

  void helper() {
    uint64_t seen = 0;
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return job_ != nullptr && serial_ != seen; });
        seen = serial_;
        job = job_;
        ++attached_;
      }
      work_through(*job);
      {
        std::lock_guard lock(mutex_);
        --attached_;
      }
      left_.notify_all();
    }
  }

  // Guards everything below; taken by the calling threads and the helpers.
  std::mutex mutex_;
  std::condition_variable wake_;  // a job was posted
  std::condition_variable left_;  // a helper left its job
  Job* job_ = nullptr;            // the call the helpers may join; null between calls
  uint64_t serial_ = 0;           // raised per posted job, so a helper joins each job once
  size_t attached_ = 0;           // helpers inside job_'s tasks
  bool started_ = false;
};

// Never destroyed: the detached helpers wait on it until the process ends.
Pool& pool() {
  static Pool& p = *new Pool();
  return p;
}

}  // namespace

void run_pooled_tasks(size_t count, const std::function<void(size_t)>& task) {
  if (count <= 1) {
    if (count == 1) task(0);
    return;
  }
  pool().run(count, task);
}

}  // namespace orvessa
