#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace orvessa::platform {

// On Linux a nice value belongs to one thread, addressed by its thread id.
int this_thread_nice() {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  return errno == 0 ? nice : 0;
}

void enter_background_priority() {
  if (this_thread_nice() >= BACKGROUND_NICE) return;
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), BACKGROUND_NICE);
}

void run_in_background(const std::function<void()>& work) {
  std::thread thread;
  try {
    thread = std::thread([&work] {
      enter_background_priority();
      work();
    });
  } catch (const std::system_error&) {
    work();
    return;
  }
  thread.join();
}

}  // namespace orvessa::platform
