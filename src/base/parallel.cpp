#include "base/parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace orvessa {

void run_tasks(size_t count, unsigned threads, const std::function<void(unsigned, size_t)>& task) {
  threads = static_cast<unsigned>(std::clamp<size_t>(std::min<size_t>(threads, count), 1, 256));
  std::atomic<size_t> next{0};  // the next task to hand out; touched by every helper of this call
  auto work = [&](unsigned worker) {
    for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      task(worker, i);
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (unsigned w = 1; w < threads; ++w) {
    try {
      helpers.emplace_back(work, w);
    } catch (const std::system_error&) {
      break;  // the system is out of threads: those that run take every task
    }
  }
  work(0);
  for (auto& h : helpers) h.join();
}

}  // namespace orvessa
