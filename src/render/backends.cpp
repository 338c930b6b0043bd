/*
 * Turns the text of a back-end list into the back ends to try, and derives from a back end its
 * display name and feature level. The list is read in two steps: names are gathered as written,
 * then put into the fixed order of TRY_ORDER. Nothing here keeps state or calls the GPU library.
 */
#include "render/backends.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text.h"

namespace orvessa::render {

using gpu::WGPUBackendType;

namespace {

// The order in which a list's back ends are tried.
constexpr WGPUBackendType TRY_ORDER[] = {WGPUBackendType::Vulkan, WGPUBackendType::Metal, WGPUBackendType::D3D12,
                                         WGPUBackendType::WebGPU, WGPUBackendType::OpenGLES,
                                         WGPUBackendType::OpenGL};

// The primary set on this platform: Metal and Direct3D 12 do not exist here
// and the library has no WebGPU back end of its own on Linux.
constexpr WGPUBackendType PRIMARY[] = {WGPUBackendType::Vulkan};

}  // namespace

std::vector<WGPUBackendType> chosen_backends(const char* variable) {
  if (!variable) return {std::begin(PRIMARY), std::end(PRIMARY)};
  std::vector<WGPUBackendType> named;
  std::string_view rest = variable;
  while (true) {
    // For the last name comma is npos, so substr takes all that remains and the loop ends below.
    const size_t comma = rest.find(',');
    const std::string_view name = trim(rest.substr(0, comma));
    if (eq_bytes_ignore_case(name, "vulkan")) named.push_back(WGPUBackendType::Vulkan);
    if (eq_bytes_ignore_case(name, "dx12")) named.push_back(WGPUBackendType::D3D12);
    if (eq_bytes_ignore_case(name, "metal")) named.push_back(WGPUBackendType::Metal);
    if (eq_bytes_ignore_case(name, "webgpu")) named.push_back(WGPUBackendType::WebGPU);
    // One name stands for two back ends, both of which are displayed as "Gl".
    if (eq_bytes_ignore_case(name, "gl")) {
      named.push_back(WGPUBackendType::OpenGLES);
      named.push_back(WGPUBackendType::OpenGL);
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  std::vector<WGPUBackendType> ordered;
  // Walking TRY_ORDER rather than the names makes the order written irrelevant and drops
  // duplicates: "gl,vulkan,gl" gives Vulkan, OpenGLES, OpenGL.
  for (WGPUBackendType b : TRY_ORDER) {
    if (std::find(named.begin(), named.end(), b) != named.end()) ordered.push_back(b);
  }
  return ordered;
}

std::string_view backend_display_name(WGPUBackendType backend) {
  switch (backend) {
    case WGPUBackendType::Vulkan: return "Vulkan";
    case WGPUBackendType::Metal: return "Metal";
    case WGPUBackendType::D3D12: return "Dx12";
    case WGPUBackendType::D3D11: return "Dx11";
    case WGPUBackendType::OpenGL:
    case WGPUBackendType::OpenGLES: return "Gl";
    case WGPUBackendType::WebGPU: return "BrowserWebGpu";
    case WGPUBackendType::Null:
    case WGPUBackendType::Undefined: return "Empty";
  }
  // The switch has no default, so a value outside the listed enumerators ends here.
  return "Empty";
}

std::string adapter_description(const gpu::AdapterInfo& info) {
  // An adapter with an empty device name is shown by its description instead.
  const std::string& name = info.device.empty() ? info.description : info.device;
  return fmt::format("{} ({})", name, backend_display_name(info.backend));
}

gpu::WGPUFeatureLevel feature_level_for(WGPUBackendType backend) {
  const bool gl = backend == WGPUBackendType::OpenGL || backend == WGPUBackendType::OpenGLES;
  return gl ? gpu::WGPUFeatureLevel::Compatibility : gpu::WGPUFeatureLevel::Core;
}

}  // namespace orvessa::render
