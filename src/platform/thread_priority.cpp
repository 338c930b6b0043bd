#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orvessa::platform {

namespace {

// On Linux the nice value belongs to each thread: PRIO_PROCESS with a thread's
// own id changes that thread alone.
id_t this_thread_id() { return static_cast<id_t>(syscall(SYS_gettid)); }

}  // namespace

int this_thread_nice() {
  errno = 0;
  return getpriority(PRIO_PROCESS, this_thread_id());
}

std::error_code lower_this_thread_priority(int steps) {
  errno = 0;
  const int now = getpriority(PRIO_PROCESS, this_thread_id());
  if (now == -1 && errno != 0) return {errno, std::generic_category()};
  const int wanted = std::min(now + std::clamp(steps, 0, 19), 19);
  if (setpriority(PRIO_PROCESS, this_thread_id(), wanted) != 0) return {errno, std::generic_category()};
  return {};
}

}  // namespace orvessa::platform
