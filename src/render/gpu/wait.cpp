/*
 * Turns the library's futures into blocking calls that return a Status. wait_for waits on a single
 * future and judges only the wait itself; whether the request succeeded is recorded by its
 * callback, and the caller checks that afterwards. wait_for_queue shows the whole pattern: make a
 * shared answer, start the request with a callback that holds a second reference, wait, then read
 * the answer. The order matters, because the answer is filled in only while the wait is running.
 */
#include "render/gpu/wait.h"

#include <fmt/format.h>

#include "base/text.h"

namespace orvessa::render::gpu {
// Builds a string of its own, so the result outlives the library's message, which is valid only
// during the callback.
std::string message_text(WGPUStringView message) { return std::string(trim(from_wgpu(message))); }

// Callers pass milliseconds, which convert to nanoseconds without loss: SETUP_TIMEOUT of 30000 ms
// arrives as 30000000000 ns.
Status wait_for(const Instance& instance, WGPUFuture future, std::chrono::nanoseconds timeout,
                std::string_view what) {
  // The completed flag starts at 0 and is set by the library when the future is done.
  WGPUFutureWaitInfo info{future, 0};
  // A negative timeout becomes 0, which polls once without blocking. Cast directly to uint64_t, -1
  // would turn into 18446744073709551615 ns, a wait of centuries.
  const auto timeout_ns = static_cast<uint64_t>(std::max<int64_t>(0, timeout.count()));
  const WGPUWaitStatus status = procs().instance_wait_any(instance.get(), 1, &info, timeout_ns);
  if (status == WGPUWaitStatus::Success && info.completed) return {};
  // Success without the completed flag means the future is still pending, so it is reported as a
  // timeout and the caller does not read an answer nobody has written.
  if (status == WGPUWaitStatus::TimedOut || status == WGPUWaitStatus::Success) {
    return fail(fmt::format("Waiting for {} timed out after {} ms.", what,
                            std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count()));
  }
  // The status is printed as a number because the enumeration names only Success and TimedOut, and
  // the library can return other values.
  return fail(fmt::format("Waiting for {} failed (wait status {}).", what, static_cast<uint32_t>(status)));
}

// Work submitted after this call is not covered. An empty queue is not a special case: the request
// is made and answered in the same way.
Status wait_for_queue(const Instance& instance, const Queue& queue) {
  auto answer = std::make_shared<StatusAnswer<WGPUQueueWorkDoneStatus>>();
  const WGPUFuture future =
      procs().queue_on_submitted_work_done(queue.get(), wait_any_callback(on_status_answer<WGPUQueueWorkDoneStatus>, answer));
  if (Status waited = wait_for(instance, future, IDLE_TIMEOUT, "the GPU's work"); !waited.ok()) return waited;
  // Separates a wait that ended well from work that did, since the library can answer the request
  // with a failure, for example when the device is lost.
  if (!answer->answered || answer->status != WGPUQueueWorkDoneStatus::Success) {
    return fail(fmt::format("The GPU's work did not finish: {}",
                            answer->message.empty() ? "no reason given." : answer->message));
  }
  return {};
}

}  // namespace orvessa::render::gpu
