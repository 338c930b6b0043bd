/*
 * Wraps the surface calls of the GPU library in owning types and plain vectors. An X11 window
 * becomes a Surface, which is then asked together with an adapter for its capabilities, and later
 * once per frame for the texture to draw into. Memory the library hands out is either copied and
 * given back here or put into an owning wrapper, so callers free nothing by hand. Configuring and
 * presenting are not done here, and a surface must be configured before current_texture can yield
 * a texture.
 */
#include "render/gpu/surface.h"

namespace orvessa::render::gpu {

Result<Surface> create_surface(const Instance& instance, const XlibWindow& window) {
  // Tested before the library sees the values. An X11 window id of 0 means no window, so it is
  // refused like a null display.
  if (!window.display || !window.window) return fail("The window has no X11 display or window to draw into.");
  WGPUSurfaceSourceXlibWindow source;
  source.display = window.display;
  source.window = window.window;
  WGPUSurfaceDescriptor descriptor;
  // The platform part is chained onto a generic descriptor, and it is this chained struct that
  // tells the library the window is an Xlib one. It has to outlive the creation call.
  descriptor.nextInChain = &source.chain;
  Surface surface(procs().instance_create_surface(instance.get(), &descriptor));
  if (!surface) return fail("The GPU library could not create a surface for the X11 window.");
  return surface;
}

// The answer holds for this pair of surface and adapter only; another adapter may support other
// formats or present modes for the same window.
Result<SurfaceCapabilities> surface_capabilities(const Surface& surface, const Adapter& adapter) {
  WGPUSurfaceCapabilities raw;
  if (procs().surface_get_capabilities(surface.get(), adapter.get(), &raw) != WGPUStatus::Success) {
    return fail("The GPU library could not tell what the window's surface supports.");
  }
  SurfaceCapabilities caps;
  caps.usages = raw.usages;
  // Copied in the library's order, since the first format is the preferred one; sorting or
  // removing entries here would lose that. A count of 0 leaves an empty vector.
  caps.formats.assign(raw.formats, raw.formats + raw.formatCount);
  caps.present_modes.assign(raw.presentModes, raw.presentModes + raw.presentModeCount);
  caps.alpha_modes.assign(raw.alphaModes, raw.alphaModes + raw.alphaModeCount);
  // The arrays in raw belong to the library and are released here, so this must stay after the
  // three copies above. The vectors in caps do not refer to them.
  procs().surface_capabilities_free_members(raw);
  return caps;
}

// Tells whether the GPU converts between linear and sRGB values when it reads or writes the
// format. It lists the sRGB formats this program's enumeration declares, including the
// block-compressed BC1 one, which can be sampled but not drawn into. A new sRGB format must be
// added here or it will count as linear.
bool is_srgb(WGPUTextureFormat format) {
  switch (format) {
    case WGPUTextureFormat::RGBA8UnormSrgb:
    case WGPUTextureFormat::BGRA8UnormSrgb:
    case WGPUTextureFormat::BC1RGBAUnormSrgb: return true;
    default: return false;
  }
}

// Suboptimal still counts as usable: the texture can be drawn and presented, though the surface no
// longer matches the window perfectly and may be worth configuring again. A texture without a
// Success status, or the status without a texture, is not enough.
bool SurfaceFrame::usable() const {
  return texture && (status == WGPUSurfaceGetCurrentTextureStatus::SuccessOptimal ||
                     status == WGPUSurfaceGetCurrentTextureStatus::SuccessSuboptimal);
}

// Does not judge the result: a failed request comes back as a frame whose usable() is false, with
// the status kept so that the caller can choose between skipping the frame and configuring the
// surface again.
SurfaceFrame current_texture(const Surface& surface) {
  WGPUSurfaceTexture raw;
  procs().surface_get_current_texture(surface.get(), &raw);
  // The library passes a reference to the caller with the raw handle; wrapping it in Texture makes
  // the frame its owner, so the raw handle must not be released separately.
  return SurfaceFrame{Texture(raw.texture), raw.status};
}

}  // namespace orvessa::render::gpu
