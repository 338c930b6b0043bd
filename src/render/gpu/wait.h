#pragma once
// Waiting for the GPU library's asynchronous answers. Every request of the
// program uses the callback mode WaitAnyOnly: its callback runs inside
// wait_for on the waiting thread (or, if the caller gave up, when the instance
// is released), never on a thread of the library's own.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "render/gpu/handle.h"

namespace orvessa::render::gpu {

// How long a set-up request (adapter, device) may take. The software driver
// answers in about 0.1 s; a slow machine gets plenty of room.
inline constexpr std::chrono::milliseconds SETUP_TIMEOUT{30000};
// How long a read-back of a rendered frame may take.
inline constexpr std::chrono::milliseconds READBACK_TIMEOUT{20000};
// How long waiting for everything submitted so far may take: only a guard
// against a GPU that never answers. Tests and benchmarks submit many frames
// before they wait, and on the software driver of a busy machine that work
// alone can take minutes.
inline constexpr std::chrono::milliseconds IDLE_TIMEOUT{std::chrono::minutes(10)};

// Blocks until `future` completes (its callback has then run) or the timeout
// passes. Needs an instance created with timed waits (create_instance does).
// `what` names the request in the failure: "Waiting for {what} timed out ...".
Status wait_for(const Instance& instance, WGPUFuture future, std::chrono::nanoseconds timeout,
                std::string_view what);

// Blocks until the GPU has finished everything submitted to `queue` so far
// (at most IDLE_TIMEOUT).
Status wait_for_queue(const Instance& instance, const Queue& queue);

// A message of the library as one text, without the line breaks and spaces
// it often ends with.
std::string message_text(WGPUStringView message);

// State a callback fills in. The caller keeps one reference and the callback
// gets another through its userdata, so a callback that runs after the
// caller has given up waiting still writes into live memory.
template <class State>
void* share_with_callback(const std::shared_ptr<State>& state) {
  return new std::shared_ptr<State>(state);
}
// A callback record for a request answered inside wait_for: `callback` gets
// `state` back through take_in_callback.
template <class Callback, class State>
WGPUCallbackInfo<Callback> wait_any_callback(Callback callback, const std::shared_ptr<State>& state) {
  WGPUCallbackInfo<Callback> info;
  info.mode = WGPUCallbackMode::WaitAnyOnly;
  info.callback = callback;
  info.userdata1 = share_with_callback(state);
  return info;
}

// In the callback: takes back the reference handed over above (exactly once).
template <class State>
std::shared_ptr<State> take_in_callback(void* userdata) {
  std::unique_ptr<std::shared_ptr<State>> box(static_cast<std::shared_ptr<State>*>(userdata));
  return std::move(*box);
}

// The answer of a request whose callback reports a status and a message
// (buffer mapping, queue work done).
template <class S>
struct StatusAnswer {
  bool answered = false;
  S status{};
  std::string message;
};
template <class S>
void on_status_answer(S status, WGPUStringView message, void* userdata1, void*) {
  auto answer = take_in_callback<StatusAnswer<S>>(userdata1);
  answer->answered = true;
  answer->status = status;
  answer->message = message_text(message);
}

}  // namespace orvessa::render::gpu
