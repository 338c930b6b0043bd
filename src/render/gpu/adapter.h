#pragma once
// Finding an adapter. Back ends are always named: a request that names none
// may be answered by the library's Null back end, on which everything
// "succeeds" and nothing is drawn.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "render/gpu/handle.h"

namespace orvessa::render::gpu {

struct AdapterRequest {
  WGPUBackendType backend = WGPUBackendType::Vulkan;  // never Undefined
  WGPUPowerPreference power_preference = WGPUPowerPreference::HighPerformance;
  WGPUFeatureLevel feature_level = WGPUFeatureLevel::Core;
  WGPUSurface compatible_surface = nullptr;  // optional: the adapter must be able to present to it
};

// An adapter of exactly the requested back end. Fails with a sentence when the
// back end has no adapter on this machine, and refuses a Null adapter.
Result<Adapter> request_adapter(const Instance& instance, const AdapterRequest& request);

struct AdapterInfo {
  std::string vendor;
  std::string architecture;
  std::string device;
  std::string description;
  WGPUBackendType backend = WGPUBackendType::Undefined;
  WGPUAdapterType type = WGPUAdapterType::Unknown;
  uint32_t vendor_id = 0;
  uint32_t device_id = 0;
};

Result<AdapterInfo> adapter_info(const Adapter& adapter);
Result<WGPULimits> adapter_limits(const Adapter& adapter);

// The back end's name as the library spells it: "Vulkan", "D3D12", "Metal", ...
std::string_view backend_name(WGPUBackendType backend);

}  // namespace orvessa::render::gpu
