/*
 * Turns the library's asynchronous adapter request into a blocking call that returns either an
 * adapter or an error sentence. request_adapter starts the request and waits; on_adapter, run by
 * the library, fills the AdapterAnswer that both work on. The adapter is then described through
 * adapter_info and kept only if its back end is the one asked for.
 */
#include "render/gpu/adapter.h"

#include <fmt/format.h>

#include "render/gpu/wait.h"

namespace orvessa::render::gpu {
namespace {

struct AdapterAnswer {
  // Tells a callback that never ran from one that reported failure, since status starts at a zero
  // value that is no answer.
  bool answered = false;
  WGPURequestAdapterStatus status{};
  Adapter adapter;
  std::string message;
};

void on_adapter(WGPURequestAdapterStatus status, WGPUAdapter adapter, WGPUStringView message, void* userdata1,
                void*) {
  auto answer = take_in_callback<AdapterAnswer>(userdata1);
  answer->answered = true;
  answer->status = status;
  answer->adapter = Adapter(adapter);
  // The library's text is only lent for the length of the callback, so it is kept as a string of
  // its own.
  answer->message = message_text(message);
}

}  // namespace

std::string_view backend_name(WGPUBackendType backend) {
  switch (backend) {
    case WGPUBackendType::Undefined: return "Undefined";
    case WGPUBackendType::Null: return "Null";
    case WGPUBackendType::WebGPU: return "WebGPU";
    case WGPUBackendType::D3D11: return "D3D11";
    case WGPUBackendType::D3D12: return "D3D12";
    case WGPUBackendType::Metal: return "Metal";
    case WGPUBackendType::Vulkan: return "Vulkan";
    case WGPUBackendType::OpenGL: return "OpenGL";
    case WGPUBackendType::OpenGLES: return "OpenGLES";
  }
  // Reached only by a value outside the listed enumerators, such as one a newer library might
  // report; with no default case, the compiler can still warn about an unnamed enumerator.
  return "Unknown";
}

Result<Adapter> request_adapter(const Instance& instance, const AdapterRequest& request) {
  ORV_CHECK(request.backend != WGPUBackendType::Undefined, "an adapter request must name its back end");
  const std::string_view wanted = backend_name(request.backend);

  WGPURequestAdapterOptions options;
  options.featureLevel = request.feature_level;
  options.powerPreference = request.power_preference;
  options.backendType = request.backend;
  options.compatibleSurface = request.compatible_surface;

  // Shared ownership instead of a plain local: when the wait fails this function returns early,
  // and a callback arriving later must still have somewhere to write.
  auto answer = std::make_shared<AdapterAnswer>();
  const WGPUFuture future =
      procs().instance_request_adapter(instance.get(), &options, wait_any_callback(on_adapter, answer));

  if (Status waited = wait_for(instance, future, SETUP_TIMEOUT, fmt::format("a {} adapter", wanted)); !waited.ok()) {
    return std::move(waited).take_error();
  }
  if (!answer->answered) return fail(fmt::format("The {} adapter request was never answered.", wanted));
  if (answer->status != WGPURequestAdapterStatus::Success || !answer->adapter) {
    return fail(fmt::format("No {} adapter is available: {}", wanted,
                            answer->message.empty() ? "the GPU library gave no reason." : answer->message));
  }

  Adapter adapter = std::move(answer->adapter);
  Result<AdapterInfo> info = adapter_info(adapter);
  if (!info.ok()) return std::move(info).take_error();
  // Tested apart from the mismatch below, which would let a Null adapter through when Null itself
  // was requested.
  if (info->backend == WGPUBackendType::Null) {
    return fail("The GPU library offered only its Null back end, which draws nothing.");
  }
  if (info->backend != request.backend) {
    return fail(fmt::format("A {} adapter was requested but the GPU library offered a {} adapter.", wanted,
                            backend_name(info->backend)));
  }
  return adapter;
}

Result<AdapterInfo> adapter_info(const Adapter& adapter) {
  WGPUAdapterInfo raw;
  if (procs().adapter_get_info(adapter.get(), &raw) != WGPUStatus::Success) {
    return fail("The GPU library could not describe the adapter.");
  }
  AdapterInfo info{
      .vendor = std::string(from_wgpu(raw.vendor)),
      .architecture = std::string(from_wgpu(raw.architecture)),
      .device = std::string(from_wgpu(raw.device)),
      .description = std::string(from_wgpu(raw.description)),
      .backend = raw.backendType,
      .type = raw.adapterType,
      .vendor_id = raw.vendorID,
      .device_id = raw.deviceID,
  };
  // Comes after the copies above because raw's strings point into memory that this releases; the
  // returned info owns its own.
  procs().adapter_info_free_members(raw);
  return info;
}

Result<WGPULimits> adapter_limits(const Adapter& adapter) {
  WGPULimits limits;
  if (procs().adapter_get_limits(adapter.get(), &limits) != WGPUStatus::Success) {
    return fail("The GPU library could not report the adapter's limits.");
  }
  return limits;
}

}  // namespace orvessa::render::gpu
