/*
 * Builds and replaces the set of images and shader inputs that the bloom and output steps work
 * with. Sizes are settled first, then textures and views are made, and last the steps, since a
 * bind group needs the views it points at. By their bindings, the down steps read from the HDR
 * image along the shrinking chain, the up steps read back towards level 0, and both output steps
 * read the HDR image together with level 0. On a resize the renderer's current and spare sets
 * trade places, or a new set is made and the current one becomes the spare.
 */
#include "render/post.h"

#include <cmath>

#include <fmt/format.h>

#include "render/gpu/objects.h"
#include "render/renderer.h"

namespace orvessa::render {

using namespace gpu;

namespace {

// round(value x scale) in 32-bit float, half away from zero, saturated to u32, at least 1.
uint32_t scaled_size(uint32_t value, float scale) {
  const float product = std::round(static_cast<float>(value) * scale);
  // The negated test catches NaN, for which every comparison is false; zero and negative products
  // end here too, so no texture gets a zero side.
  if (!(product > 1.0f)) return 1;  // also NaN
  // As a float this constant is 2^32, so whatever passes fits in 32 bits; casting a larger float
  // would be undefined.
  if (product >= 4294967295.0f) return UINT32_MAX;
  return static_cast<uint32_t>(product);
}

// Each target is drawn into by one step and sampled by another, hence the two fixed usages.
Texture create_target(const Device& device, std::string_view label, uint32_t width, uint32_t height,
                      WGPUTextureUsage more_usage = WGPUTextureUsage_None) {
  WGPUTextureDescriptor descriptor;
  descriptor.label = to_wgpu(label);
  descriptor.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding | more_usage;
  descriptor.size = {width, height, 1};
  descriptor.format = HDR_FORMAT;
  return Texture(procs().device_create_texture(device.get(), &descriptor));
}

PostStep create_step(const Device& device, const BindGroupLayout& layout, const Sampler& sampler, const Post& values,
                     const TextureView& source, const TextureView& bloom) {
  PostStep step;
  step.uniform = create_buffer_with_records(device, "post uniform", WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst,
                                            std::span<const Post>(&values, 1));
  step.bind_group = create_bind_group(
      device, "post bg", layout,
      {bind_buffer(0, step.uniform), bind_view(1, source), bind_sampler(2, sampler), bind_view(3, bloom)});
  return step;
}

}  // namespace

// For 1920 x 1080 at scale 1 the levels are 960 x 540, 480 x 270, 240 x 135, 120 x 67, 60 x 33 and
// 30 x 16. A side that reaches 1 stays there while the other goes on halving.
PostSizes post_sizes(uint32_t width, uint32_t height, float scale) {
  PostSizes s;
  s.hdr_width = scaled_size(width, scale);
  s.hdr_height = scaled_size(height, scale);
  uint32_t w = s.hdr_width, h = s.hdr_height;
  for (auto& mip : s.mips) {
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
    mip = {w, h};
  }
  return s;
}

Post output_post_uniform(uint32_t hdr_width, uint32_t hdr_height, float bloom, bool encode_srgb, float vignette,
                         float time, uint32_t tonemapper) {
  Post p;
  p.texel = {1.0f / static_cast<float>(hdr_width), 1.0f / static_cast<float>(hdr_height), bloom, 0.0f};
  // Only the fraction of the time is passed on: 12.75 becomes 0.75.
  p.params = {encode_srgb ? 1.0f : 0.0f, vignette, time - std::trunc(time), static_cast<float>(tonemapper)};
  return p;
}

PostTargets create_post_targets(const Device& device, const BindGroupLayout& post_layout, const Sampler& linear_clamp,
                                uint32_t width, uint32_t height, float scale, bool manual_srgb) {
  const PostSizes sizes = post_sizes(width, height, scale);
  PostTargets t;
  t.hdr_width = sizes.hdr_width;
  t.hdr_height = sizes.hdr_height;
  // A kept backdrop is copied out of "hdr" and back in (backdrop.h).
  t.hdr_texture = create_target(device, "hdr", t.hdr_width, t.hdr_height,
                                WGPUTextureUsage_CopySrc | WGPUTextureUsage_CopyDst);
  t.hdr_view = create_view(t.hdr_texture);
  for (uint32_t i = 0; i < BLOOM_LEVELS; ++i) {
    BloomMip& mip = t.bloom_mips[i];
    mip.width = sizes.mips[i].first;
    mip.height = sizes.mips[i].second;
    mip.texture = create_target(device, fmt::format("bloom{}", i), mip.width, mip.height);
    mip.view = create_view(mip.texture);
  }

  // Down step i reads the level above it (the HDR image for step 0) with
  // half-texel steps of that level; binding 3 is not read there.
  for (uint32_t i = 0; i < BLOOM_LEVELS; ++i) {
    const uint32_t src_w = i == 0 ? t.hdr_width : t.bloom_mips[i - 1].width;
    const uint32_t src_h = i == 0 ? t.hdr_height : t.bloom_mips[i - 1].height;
    Post values;
    // Step 0 alone carries 1 in the last component, which tells the shader it is reading the HDR
    // image. From a 1920 wide source the horizontal step is 0.5 / 1920.
    values.texel = {0.5f / static_cast<float>(src_w), 0.5f / static_cast<float>(src_h), 0.0f, i == 0 ? 1.0f : 0.0f};
    values.params = {0, 0, 0, 0};
    const TextureView& source = i == 0 ? t.hdr_view : t.bloom_mips[i - 1].view;
    // The layout wants a view at binding 3 even when it goes unread. The HDR view fits because
    // bloom steps draw into the levels, and a pass may not sample the texture it draws into.
    t.down_steps[i] = create_step(device, post_layout, linear_clamp, values, source, t.hdr_view);
  }
  // Up step j reads level j + 1 with whole-texel steps of that level.
  for (uint32_t j = 0; j + 1 < BLOOM_LEVELS; ++j) {
    const BloomMip& source = t.bloom_mips[j + 1];
    Post values;
    values.texel = {1.0f / static_cast<float>(source.width), 1.0f / static_cast<float>(source.height), 0.0f, 0.0f};
    values.params = {0, 0, 0, 0};
    t.up_steps[j] = create_step(device, post_layout, linear_clamp, values, source.view, t.hdr_view);
  }
  const Post output = output_post_uniform(t.hdr_width, t.hdr_height, 0.05f, manual_srgb, 0.35f, 0.0f, 0);
  // Both output steps start from the same values but own separate uniform buffers, so one can be
  // rewritten without changing the other.
  t.tonemap_step = create_step(device, post_layout, linear_clamp, output, t.hdr_view, t.bloom_mips[0].view);
  t.screenshot_step = create_step(device, post_layout, linear_clamp, output, t.hdr_view, t.bloom_mips[0].view);
  return t;
}

void resize_post_targets(Renderer& r) {
  const float scale = r.applied_settings.render_scale * r.drawn_scale;
  const PostSizes sizes = post_sizes(r.surface_config.width, r.surface_config.height, scale);
  // Everything in the targets follows from the size of "hdr".
  if (r.spare_post.hdr_texture && r.spare_post.hdr_width == sizes.hdr_width &&
      r.spare_post.hdr_height == sizes.hdr_height) {
    // The swap creates nothing on the GPU, and the uniforms come back holding what they held when
    // that set was put aside.
    std::swap(r.post, r.spare_post);
    return;
  }
  // The new targets are made before the old ones go, so a failure in between
  // never leaves the renderer without targets.
  PostTargets made = create_post_targets(r.device, r.post_layout, r.linear_clamp, r.surface_config.width,
                                         r.surface_config.height, scale, r.manual_srgb);
  // The current set becomes the spare and the former spare is dropped, so three sets exist briefly
  // before this line and two after it.
  r.spare_post = std::exchange(r.post, std::move(made));
}

float scene_scale_for(WGPUAdapterType type) { return type == WGPUAdapterType::CPU ? 0.5f : 1.0f; }

// Leaves out drawn_scale, unlike resize_post_targets, so the planned size stays put while the
// drawn one shrinks: 1920 x 1080 at 0.75 is planned as 1440 x 810 even when drawn at half that.
std::pair<uint32_t, uint32_t> planned_scene_size(uint32_t width, uint32_t height, float render_scale) {
  return {scaled_size(width, render_scale), scaled_size(height, render_scale)};
}

}  // namespace orvessa::render
