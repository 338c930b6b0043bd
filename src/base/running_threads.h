#pragma once
// Detached threads of one kind that may still be inside the GPU driver when
// the process ends, counted so that its end can wait a moment for them.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvessa {

class RunningThreads {
 public:
  void started() {
    const std::lock_guard lock(mutex_);
    ++count_;
  }

  void ended() {
    {
      const std::lock_guard lock(mutex_);
      --count_;
    }
    changed_.notify_all();
  }

  // Whether every thread counted has ended, waiting up to `wait` for it.
  bool all_ended(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, wait, [this] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;                 // guards `count_`; every thread
  std::condition_variable changed_;  // a thread has ended
  unsigned count_ = 0;
};

}  // namespace orvessa
