#pragma once
// The choices the set-up makes from what the adapter and the surface offer:
// the device limits, the surface format and the present mode.
#include <cstdint>
#include <optional>
#include <span>

#include "render/gpu/webgpu_structs.h"

namespace orvessa::render {

// The largest 2-D texture the renderer asks for, whatever the adapter offers.
inline constexpr uint32_t MAX_TEXTURE_SIZE_CAP = 16384;

// The limits the device is opened with: the WebGPU defaults, except the 2-D
// texture size, which is the adapter's own up to 16384. A limit that the
// adapter falls short of (only the OpenGL back ends do) is lowered to the
// adapter's value, so the device can still be opened.
gpu::WGPULimits required_limits(const gpu::WGPULimits& adapter);

// The first sRGB format in the surface's list, else the first of the list;
// none for an empty list.
std::optional<gpu::WGPUTextureFormat> choose_surface_format(std::span<const gpu::WGPUTextureFormat> formats);

// The present mode for the `vsync` setting among the surface's modes: 0 takes
// Immediate, else Mailbox, else FIFO; 2 takes Mailbox, else FIFO; any other
// value FIFO.
gpu::WGPUPresentMode choose_present_mode(uint32_t vsync, std::span<const gpu::WGPUPresentMode> supported);

}  // namespace orvessa::render
