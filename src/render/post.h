#pragma once
// The render targets behind the scene and the post-processing steps: the HDR
// image "hdr", a chain of six bloom levels each half the size of the one
// before, and the uniform and bind group of every step of the post shader.
#include <array>
#include <cstdint>
#include <utility>

#include "render/gpu/handle.h"
#include "render/gpu_records.h"

namespace orvessa::render {

struct Renderer;

inline constexpr uint32_t BLOOM_LEVELS = 6;
inline constexpr auto HDR_FORMAT = gpu::WGPUTextureFormat::RGBA16Float;
// The screenshot target's format; its pass always encodes sRGB itself.
inline constexpr auto SCREENSHOT_FORMAT = gpu::WGPUTextureFormat::RGBA8Unorm;

struct BloomMip {
  gpu::Texture texture;
  gpu::TextureView view;
  uint32_t width = 0;
  uint32_t height = 0;
};

// One step of the post shader: its "post uniform" and its "post bg".
struct PostStep {
  gpu::Buffer uniform;
  gpu::BindGroup bind_group;
};

struct PostTargets {
  gpu::Texture hdr_texture;
  gpu::TextureView hdr_view;
  uint32_t hdr_width = 0;
  uint32_t hdr_height = 0;
  std::array<BloomMip, BLOOM_LEVELS> bloom_mips;
  std::array<PostStep, BLOOM_LEVELS> down_steps;     // step i draws level i
  std::array<PostStep, BLOOM_LEVELS - 1> up_steps;   // step j draws level j from level j + 1
  PostStep tonemap_step;                             // into the surface
  PostStep screenshot_step;                          // into the screenshot target
};

// The sizes of "hdr" and of the six bloom levels for a window size and a
// render scale: hdr = max(1, round(size x scale)) (the product in 32-bit
// float, rounded half away from zero, saturated to u32); each level max(1,
// half the one before, rounded down).
struct PostSizes {
  uint32_t hdr_width = 1;
  uint32_t hdr_height = 1;
  std::array<std::pair<uint32_t, uint32_t>, BLOOM_LEVELS> mips{};
};
PostSizes post_sizes(uint32_t width, uint32_t height, float scale);

// The uniform of an output step (tonemap or screenshot) for a frame.
Post output_post_uniform(uint32_t hdr_width, uint32_t hdr_height, float bloom, bool encode_srgb, float vignette,
                         float time, uint32_t tonemapper);

PostTargets create_post_targets(const gpu::Device& device, const gpu::BindGroupLayout& post_layout,
                                const gpu::Sampler& linear_clamp, uint32_t width, uint32_t height, float scale,
                                bool manual_srgb);

// Gives the renderer the targets for the surface size, the applied render
// scale (times the factor of the view's state, Renderer::drawn_scale) and the
// sRGB handling. The ones it had are kept as its spare, and the spare is
// taken again when it has the size asked for: a view that starts and stops
// moving switches between two sizes, and on a device that renders on the CPU
// the first frame into targets made anew took two to six times a frame's
// time (100-300 ms on two busy cores).
void resize_post_targets(Renderer& renderer);

// The factor on the render-scale setting while the view moves, for the
// program's window on an adapter of `type`: on a device that renders on the
// CPU the scene's fragments are nearly the whole of a frame's cost, and a
// moving scene and its bloom are drawn at half the setting there (the
// output pass and the HUD keep the window's size; a still view is drawn
// whole); 1 elsewhere.
float scene_scale_for(gpu::WGPUAdapterType type);

// The size the scene is planned at, in pixels: the "hdr" size of the window's
// `width` x `height` at the render-scale setting. Sizes the simulation gives
// in pixels (sprites, points, the exposure meter's) are planned pixels, so a
// picture drawn smaller keeps its look.
std::pair<uint32_t, uint32_t> planned_scene_size(uint32_t width, uint32_t height, float render_scale);

}  // namespace orvessa::render
