/*
 * Turns the library's asynchronous device and error-scope requests into calls that block and
 * return a Result. Each request shares an answer struct with its callback: the callback fills it
 * in, wait_for blocks on the request's future, and the caller then reads the struct. The
 * device-lost and uncaptured-error callbacks work differently: request_device installs them in the
 * device descriptor, and they can fire long after it has returned.
 */
#include "render/gpu/device.h"

#include <fmt/format.h>

#include "base/log.h"
#include "platform/display_loss.h"
#include "render/gpu/wait.h"

namespace orvessa::render::gpu {
namespace {

constexpr const char* LOG_TARGET = "orvessa::render";

// request_device returns early when its wait fails, so the answer is held by a shared_ptr and not
// in that function's stack frame, where a late callback would write into dead memory.
struct DeviceAnswer {
  bool answered = false;
  WGPURequestDeviceStatus status{};
  Device device;
  std::string message;
};

void on_device(WGPURequestDeviceStatus status, WGPUDevice device, WGPUStringView message, void* userdata1, void*) {
  auto answer = take_in_callback<DeviceAnswer>(userdata1);
  answer->answered = true;
  answer->status = status;
  // Adopts the reference without adding one. A null device gives an empty wrapper, which
  // request_device tests for.
  answer->device = Device(device);
  // The library's string view holds only during the callback, so the text is kept as an owned
  // string.
  answer->message = message_text(message);
}

void on_uncaptured_error(const WGPUDevice*, WGPUErrorType type, WGPUStringView message, void*, void*) {
  log::error(LOG_TARGET, "GPU {} error: {}", error_type_name(type), message_text(message));
}

// Runs once per device, from whichever thread notices the loss. userdata1 is
// the handler, boxed on the heap for this one call.
void on_device_lost(const WGPUDevice*, WGPUDeviceLostReason reason, WGPUStringView message, void* userdata1,
                    void*) {
  // Takes the box over before anything else, so that the early return below frees it too.
  std::unique_ptr<DeviceLostHandler> handler(static_cast<DeviceLostHandler*>(userdata1));
  switch (reason) {
    case WGPUDeviceLostReason::Destroyed:          // released or destroyed by the program
    case WGPUDeviceLostReason::CallbackCancelled:  // the instance went first
    case WGPUDeviceLostReason::FailedCreation:     // request_device reports this itself
      log::debug(LOG_TARGET, "GPU device closed (reason {}): {}", static_cast<uint32_t>(reason),
                 message_text(message));
      return;
    default:
      (*handler)(reason, message_text(message));
  }
}

// `status` says whether the scope could be read and `type` what it caught; a scope that caught
// nothing is read successfully and has type NoError.
struct ScopeAnswer {
  bool answered = false;
  WGPUPopErrorScopeStatus status{};
  WGPUErrorType type = WGPUErrorType::NoError;
  std::string message;
};

void on_pop_error_scope(WGPUPopErrorScopeStatus status, WGPUErrorType type, WGPUStringView message,
                        void* userdata1, void*) {
  auto answer = take_in_callback<ScopeAnswer>(userdata1);
  answer->answered = true;
  answer->status = status;
  answer->type = type;
  answer->message = message_text(message);
}

}  // namespace

void end_on_device_lost(WGPUDeviceLostReason reason, std::string_view message) {
  // The display going away takes the window's surface with it: a close, not
  // a crash.
  platform::wait_if_display_gone(message);
  const std::string text =
      fmt::format("The GPU device was lost (reason {}): {}", static_cast<uint32_t>(reason), message);
  log::error(LOG_TARGET, "{}", text);
  // This call must not return: running off the end of a [[noreturn]] function is undefined
  // behaviour.
  check_failed(__FILE__, __LINE__, "GPU device lost", text.c_str());
}

std::string_view error_type_name(WGPUErrorType type) {
  switch (type) {
    case WGPUErrorType::NoError: return "no";
    case WGPUErrorType::Validation: return "validation";
    case WGPUErrorType::OutOfMemory: return "out-of-memory";
    case WGPUErrorType::Internal: return "internal";
    case WGPUErrorType::Unknown: return "unknown";
  }
  // Reached only by a value outside the enumerators above. With no default case, a compiler that
  // checks enum switches can point out a new one.
  return "unknown";
}

Result<Device> request_device(const Instance& instance, const Adapter& adapter, const DeviceRequest& request) {
  // on_device_lost calls through this pointer without testing it, so a null one is stopped here
  // and not at the loss.
  ORV_CHECK(request.on_lost != nullptr, "a device request needs a device-lost handler");
  WGPUDeviceDescriptor descriptor;
  descriptor.nextInChain = request.extensions;
  descriptor.label = to_wgpu(request.label);
  descriptor.requiredFeatureCount = request.features.size();
  descriptor.requiredFeatures = request.features.data();
  descriptor.requiredLimits = request.limits ? &*request.limits : nullptr;
  // Lets the loss be reported at any moment and on any thread, with no future to wait for; a
  // handler must cope with that.
  descriptor.deviceLostCallbackInfo.mode = WGPUCallbackMode::AllowSpontaneous;
  descriptor.deviceLostCallbackInfo.callback = on_device_lost;
  // Boxed because a function pointer does not portably convert to void*. on_device_lost deletes
  // the box.
  descriptor.deviceLostCallbackInfo.userdata1 = new DeviceLostHandler(request.on_lost);
  descriptor.uncapturedErrorCallbackInfo.callback = on_uncaptured_error;

  auto answer = std::make_shared<DeviceAnswer>();
  const WGPUFuture future =
      procs().adapter_request_device(adapter.get(), &descriptor, wait_any_callback(on_device, answer));

  if (Status waited = wait_for(instance, future, SETUP_TIMEOUT, "the GPU device"); !waited.ok()) {
    return std::move(waited).take_error();
  }
  // Tested before `status`, which until the callback runs holds only its zero initial value and
  // not a reply.
  if (!answer->answered) return fail("The GPU device request was never answered.");
  if (answer->status != WGPURequestDeviceStatus::Success || !answer->device) {
    return fail(answer->message.empty() ? std::string("The GPU library gave no reason.") : answer->message);
  }
  // Moves the reference out of the shared answer, so the caller becomes its owner without an extra
  // add-ref.
  return std::move(answer->device);
}

Result<WGPULimits> device_limits(const Device& device) {
  WGPULimits limits;
  if (procs().device_get_limits(device.get(), &limits) != WGPUStatus::Success) {
    return fail("The GPU library could not report the device's limits.");
  }
  return limits;
}

// Scopes nest as a stack on the device: a pop answers for the latest push, so each push needs its
// own pop.
void push_error_scope(const Device& device, WGPUErrorFilter filter) {
  procs().device_push_error_scope(device.get(), filter);
}

// Has three outcomes: an error when the scope could not be read, an empty optional when it caught
// nothing, and a GpuError when it caught something.
Result<std::optional<GpuError>> pop_error_scope(const Instance& instance, const Device& device) {
  auto answer = std::make_shared<ScopeAnswer>();
  const WGPUFuture future = procs().device_pop_error_scope(device.get(), wait_any_callback(on_pop_error_scope, answer));
  if (Status waited = wait_for(instance, future, SETUP_TIMEOUT, "an error scope"); !waited.ok()) {
    return std::move(waited).take_error();
  }
  // Without an answer the message is still empty, and the error then ends in "no reason given."
  if (!answer->answered || answer->status != WGPUPopErrorScopeStatus::Success) {
    return fail(fmt::format("The GPU error scope could not be read: {}",
                            answer->message.empty() ? "no reason given." : answer->message));
  }
  if (answer->type == WGPUErrorType::NoError) return std::optional<GpuError>();
  return std::optional<GpuError>(GpuError{answer->type, std::move(answer->message)});
}

Status end_error_scope(const Instance& instance, const Device& device) {
  Result<std::optional<GpuError>> error = pop_error_scope(instance, device);
  if (!error.ok()) return std::move(error).take_error();
  // `*error` is the optional inside the Result, so this asks whether the scope caught anything.
  // The error's type is dropped here; callers that need it use pop_error_scope.
  if (*error) return fail(std::move((*error)->message));
  return {};
}

}  // namespace orvessa::render::gpu
