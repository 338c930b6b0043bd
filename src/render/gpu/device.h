#pragma once
// Opening a device, and the device's error reporting: errors that no error
// scope catches are logged under orvessa::render (the library itself never
// stops on a validation error), and a lost device ends the program through
// the crash log.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "render/gpu/handle.h"

namespace orvessa::render::gpu {

// Called when the device is lost for any reason other than its own release.
using DeviceLostHandler = void (*)(WGPUDeviceLostReason reason, std::string_view message);

// The default handler: logs the loss and stops through the crash handler,
// which writes the crash log. A lost device cannot draw again.
[[noreturn]] void end_on_device_lost(WGPUDeviceLostReason reason, std::string_view message);

struct DeviceRequest {
  std::string_view label;                // carried in the library's diagnostics
  std::vector<WGPUFeatureName> features;
  std::optional<WGPULimits> limits;      // none: the WebGPU defaults
  DeviceLostHandler on_lost = end_on_device_lost;
  const WGPUChainedStruct* extensions = nullptr;  // chained into the device descriptor
};

Result<Device> request_device(const Instance& instance, const Adapter& adapter, const DeviceRequest& request);

Result<WGPULimits> device_limits(const Device& device);

// An error caught by an error scope.
struct GpuError {
  WGPUErrorType type = WGPUErrorType::NoError;
  std::string message;
};

// Error scopes catch the errors of the calls between push and pop instead of
// the logging callback. Pop answers with the first caught error, or none.
void push_error_scope(const Device& device, WGPUErrorFilter filter);
Result<std::optional<GpuError>> pop_error_scope(const Instance& instance, const Device& device);
// Pops the scope and fails with its caught error's message, or with why the
// scope could not be read.
Status end_error_scope(const Instance& instance, const Device& device);

std::string_view error_type_name(WGPUErrorType type);

}  // namespace orvessa::render::gpu
