/*
 * Gives each frame its image from a window surface or an offscreen texture; the factory picks the
 * mode, and configure, acquire and present branch on it. configure has to run first: offscreen it
 * makes the texture that acquire hands out, and for a window it sets configured_, which tells the
 * destructor and move assignment whether a surface must be unconfigured.
 */
#include "render/output.h"

#include <utility>

namespace orvessa::render {

using namespace gpu;

AcquireAction acquire_action(WGPUSurfaceGetCurrentTextureStatus status) {
  switch (status) {
    case WGPUSurfaceGetCurrentTextureStatus::SuccessOptimal:
    case WGPUSurfaceGetCurrentTextureStatus::SuccessSuboptimal: return AcquireAction::Draw;
    case WGPUSurfaceGetCurrentTextureStatus::Outdated:
    case WGPUSurfaceGetCurrentTextureStatus::Lost: return AcquireAction::Reconfigure;
    // Timeout ends up here with every status not named above, so an unfamiliar status skips a
    // frame instead of drawing without an image.
    default: return AcquireAction::Skip;
  }
}

std::string_view surface_error_name(WGPUSurfaceGetCurrentTextureStatus status) {
  return status == WGPUSurfaceGetCurrentTextureStatus::Timeout ? "Timeout" : "Other";
}

FrameOutput FrameOutput::window(Surface surface) {
  FrameOutput out;
  out.surface_ = std::move(surface);
  return out;
}

FrameOutput FrameOutput::offscreen() {
  FrameOutput out;
  out.offscreen_mode_ = true;
  return out;
}

FrameOutput::~FrameOutput() { unconfigure(); }

// Clearing the source's configured_ keeps its destructor from unconfiguring the surface that now
// belongs to this object.
FrameOutput::FrameOutput(FrameOutput&& o) noexcept
    : surface_(std::move(o.surface_)),
      offscreen_(std::move(o.offscreen_)),
      offscreen_mode_(o.offscreen_mode_),
      configured_(std::exchange(o.configured_, false)),
      injected_(o.injected_),
      configure_count_(o.configure_count_) {}

FrameOutput& FrameOutput::operator=(FrameOutput&& o) noexcept {
  if (this != &o) {
    // Has to come before the moves, while surface_ is still the old surface.
    unconfigure();
    surface_ = std::move(o.surface_);
    offscreen_ = std::move(o.offscreen_);
    offscreen_mode_ = o.offscreen_mode_;
    configured_ = std::exchange(o.configured_, false);
    injected_ = o.injected_;
    configure_count_ = o.configure_count_;
  }
  return *this;
}

void FrameOutput::unconfigure() {
  if (configured_ && surface_) procs().surface_unconfigure(surface_.get());
  configured_ = false;
}

void FrameOutput::configure(const WGPUSurfaceConfiguration& config) {
  ++configure_count_;
  if (!offscreen_mode_) {
    procs().surface_configure(surface_.get(), &config);
    configured_ = true;
    return;
  }
  WGPUTextureDescriptor descriptor;
  descriptor.label = to_wgpu("offscreen output");
  descriptor.usage = config.usage | WGPUTextureUsage_CopySrc;
  descriptor.size = {config.width, config.height, 1};
  descriptor.format = config.format;
  offscreen_ = Texture(procs().device_create_texture(config.device, &descriptor));
}

SurfaceFrame FrameOutput::acquire() {
  // The exchange empties injected_, so an injected status answers one acquire, in either mode, and
  // the next one is real again.
  if (injected_) return SurfaceFrame{Texture(), *std::exchange(injected_, std::nullopt)};
  if (offscreen_mode_) return SurfaceFrame{offscreen_, WGPUSurfaceGetCurrentTextureStatus::SuccessOptimal};
  return current_texture(surface_);
}

void FrameOutput::present() {
  if (!offscreen_mode_) procs().surface_present(surface_.get());
}

}  // namespace orvessa::render
