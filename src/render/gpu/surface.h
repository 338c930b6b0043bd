#pragma once
// Presentation surfaces: created from a native window, asked what they
// support, and the texture to draw the next frame into.
//
// Release a configured surface before the device it was configured with: the
// library's swap chain still refers to the device when the surface goes, and
// the other order crashes inside the library (seen under Xvfb). A surface is
// created before the device (the adapter request names it), so an owner must
// declare the surface member after the device, or release it by hand.
#include <cstdint>
#include <vector>

#include "base/result.h"
#include "render/gpu/handle.h"

namespace orvessa::render::gpu {

// An X11 window reached through Xlib.
struct XlibWindow {
  void* display = nullptr;  // Display*
  uint64_t window = 0;      // Window
};

Result<Surface> create_surface(const Instance& instance, const XlibWindow& window);

struct SurfaceCapabilities {
  WGPUTextureUsage usages = WGPUTextureUsage_None;
  std::vector<WGPUTextureFormat> formats;         // the surface's preference first
  std::vector<WGPUPresentMode> present_modes;
  std::vector<WGPUCompositeAlphaMode> alpha_modes;
};

// What `surface` supports when presented to by devices of `adapter`.
Result<SurfaceCapabilities> surface_capabilities(const Surface& surface, const Adapter& adapter);

bool is_srgb(WGPUTextureFormat format);

// The texture for the next frame, with the library's status. The texture is
// set for the two Success statuses; Timeout, Outdated and Lost ask the caller
// to skip the frame or configure the surface again.
struct SurfaceFrame {
  Texture texture;
  WGPUSurfaceGetCurrentTextureStatus status = WGPUSurfaceGetCurrentTextureStatus::Error;

  bool usable() const;
};

SurfaceFrame current_texture(const Surface& surface);

}  // namespace orvessa::render::gpu
