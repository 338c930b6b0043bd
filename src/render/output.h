#pragma once
// Where each frame is drawn and presented: the window's surface or, for tests
// and benchmarks, an offscreen texture that stands in for it (same sizes and
// formats, "presenting" does nothing).
#include <cstdint>
#include <optional>
#include <string_view>

#include "render/gpu/surface.h"

namespace orvessa::render {

// What a frame does after asking for the next image.
enum class AcquireAction {
  Draw,         // an image was given (optimal or suboptimal)
  Reconfigure,  // the surface is outdated or lost: configure it again and skip the frame
  Skip,         // timeout or another failure: log it and skip the frame
};
AcquireAction acquire_action(gpu::WGPUSurfaceGetCurrentTextureStatus status);
// The failure's name in the warning "surface error: {}": "Timeout" or "Other".
// (The library reports no out-of-memory status of its own.)
std::string_view surface_error_name(gpu::WGPUSurfaceGetCurrentTextureStatus status);

class FrameOutput {
 public:
  FrameOutput() = default;
  static FrameOutput window(gpu::Surface surface);
  static FrameOutput offscreen();

  // A configured surface is unconfigured before it is released.
  ~FrameOutput();
  FrameOutput(FrameOutput&& o) noexcept;
  FrameOutput& operator=(FrameOutput&& o) noexcept;
  FrameOutput(const FrameOutput&) = delete;
  FrameOutput& operator=(const FrameOutput&) = delete;

  bool is_offscreen() const { return offscreen_mode_; }
  const gpu::Surface& surface() const { return surface_; }
  // The offscreen image (render attachment and copy source); empty for a window.
  const gpu::Texture& offscreen_texture() const { return offscreen_; }

  // Configures the surface, or makes the offscreen image at the configured
  // size and format (with `config.device`).
  void configure(const gpu::WGPUSurfaceConfiguration& config);
  gpu::SurfaceFrame acquire();
  void present();

  // For tests: the next acquire answers `status` without an image, as a
  // surface does when the window system takes it away.
  void fail_next_acquire(gpu::WGPUSurfaceGetCurrentTextureStatus status) { injected_ = status; }
  // How many times configure ran, for tests of reconfiguration.
  uint32_t configure_count() const { return configure_count_; }

 private:
  void unconfigure();

  gpu::Surface surface_;
  gpu::Texture offscreen_;
  bool offscreen_mode_ = false;
  bool configured_ = false;
  std::optional<gpu::WGPUSurfaceGetCurrentTextureStatus> injected_;
  uint32_t configure_count_ = 0;
};

}  // namespace orvessa::render
