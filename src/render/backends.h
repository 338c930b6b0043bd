#pragma once
// Which graphics back ends the renderer asks the GPU library for, and how it
// names them.
#include <string>
#include <string_view>
#include <vector>

#include "render/gpu/adapter.h"

namespace orvessa::render {

// The set-up's sentence when no back end yields an adapter.
inline constexpr std::string_view NO_ADAPTER_MESSAGE =
    "No compatible GPU adapter found (Vulkan or DirectX 12 required)";

// The variable that restricts the back ends: a comma list of "vulkan", "dx12",
// "metal", "gl" and "webgpu".
inline constexpr const char* BACKENDS_VARIABLE = "ORVESSA_GPU_BACKENDS";

// The back ends to try, in order. `variable` is the value of
// ORVESSA_GPU_BACKENDS, or nullptr when it is not set: then the primary set
// (Vulkan, Metal, Direct3D 12 and WebGPU, never OpenGL), of which this
// platform has Vulkan. Names are matched without case and around spaces;
// unknown names are ignored, so a list of nothing usable gives no back end.
// The library's Null back end is never among them.
std::vector<gpu::WGPUBackendType> chosen_backends(const char* variable);

// The back end's name in the adapter description: "Vulkan", "Metal", "Dx12",
// "Dx11", "Gl", "BrowserWebGpu", "Empty".
std::string_view backend_display_name(gpu::WGPUBackendType backend);

// "{adapter name} ({back end})", for example "llvmpipe (LLVM 15.0.6, 256 bits) (Vulkan)".
std::string adapter_description(const gpu::AdapterInfo& info);

// The OpenGL back ends offer only the compatibility feature level.
gpu::WGPUFeatureLevel feature_level_for(gpu::WGPUBackendType backend);

}  // namespace orvessa::render
