#pragma once
// Small makers of the GPU objects the renderer creates over and over: labelled
// buffers (empty or with contents), bind-group layouts from a list of
// bindings, bind groups, and render passes with one colour target.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "render/gpu/handle.h"

namespace orvessa::render::gpu {

// A zero-filled, unmapped buffer.
Buffer create_buffer(const Device& device, std::string_view label, uint64_t size, WGPUBufferUsage usage);

// A buffer created with `bytes` as its contents (mapped at creation, filled,
// unmapped). Its size is the byte count rounded up to 4, as the library needs.
Buffer create_buffer_with_contents(const Device& device, std::string_view label, WGPUBufferUsage usage,
                                   std::span<const uint8_t> bytes);

template <class T>
Buffer create_buffer_with_records(const Device& device, std::string_view label, WGPUBufferUsage usage,
                                  std::span<const T> records) {
  return create_buffer_with_contents(device, label, usage,
                                     {reinterpret_cast<const uint8_t*>(records.data()), records.size_bytes()});
}

template <class T>
void write_buffer(const Queue& queue, const Buffer& buffer, uint64_t offset, std::span<const T> records) {
  procs().queue_write_buffer(queue.get(), buffer.get(), offset, records.data(), records.size_bytes());
}
template <class T>
void write_record(const Queue& queue, const Buffer& buffer, const T& record) {
  procs().queue_write_buffer(queue.get(), buffer.get(), 0, &record, sizeof record);
}

// The kinds of binding the program's layouts use. Textures are float,
// filterable and single-sampled; samplers filter. Storage (read and write)
// serves the tests that gather what shaders compute.
enum class BindingKind { Uniform, ReadOnlyStorage, Storage, Texture2D, TextureCube, Sampler };

struct LayoutBinding {
  uint32_t binding = 0;
  BindingKind kind = BindingKind::Uniform;
  WGPUShaderStage stages = WGPUShaderStage_None;
};

BindGroupLayout create_bind_group_layout(const Device& device, std::string_view label,
                                         std::span<const LayoutBinding> bindings);
inline BindGroupLayout create_bind_group_layout(const Device& device, std::string_view label,
                                                std::initializer_list<LayoutBinding> bindings) {
  return create_bind_group_layout(device, label, std::span<const LayoutBinding>(bindings.begin(), bindings.size()));
}

// One entry of a bind group: a whole buffer, a sampler or a texture view.
WGPUBindGroupEntry bind_buffer(uint32_t binding, const Buffer& buffer);
WGPUBindGroupEntry bind_sampler(uint32_t binding, const Sampler& sampler);
WGPUBindGroupEntry bind_view(uint32_t binding, const TextureView& view);

BindGroup create_bind_group(const Device& device, std::string_view label, const BindGroupLayout& layout,
                            std::span<const WGPUBindGroupEntry> entries);
inline BindGroup create_bind_group(const Device& device, std::string_view label, const BindGroupLayout& layout,
                                   std::initializer_list<WGPUBindGroupEntry> entries) {
  return create_bind_group(device, label, layout, std::span<const WGPUBindGroupEntry>(entries.begin(), entries.size()));
}

PipelineLayout create_pipeline_layout(const Device& device, std::string_view label, const BindGroupLayout& layout);

// A labelled 2-D texture view of a whole texture (the texture's default view
// when the label is empty).
TextureView create_view(const Texture& texture, std::string_view label = {});

// The clear colour of most passes.
inline constexpr WGPUColor OPAQUE_BLACK{0.0, 0.0, 0.0, 1.0};

// A render pass drawing into `view`, cleared to `clear` or, without one,
// keeping what the view holds.
RenderPassEncoder begin_pass(const CommandEncoder& encoder, std::string_view label, WGPUTextureView view,
                             const WGPUColor* clear);
// Ends the pass's recording.
void end_pass(const RenderPassEncoder& pass);
// Finishes what `encoder` recorded and submits it to `queue`.
void submit(const Queue& queue, const CommandEncoder& encoder);

// Copies mip level 0 of `from` (width x height texels) to the same place
// in `to`; the two share a format, `from` may be copied from and `to` into.
void encode_copy_whole(const CommandEncoder& encoder, WGPUTexture from, WGPUTexture to, uint32_t width,
                       uint32_t height);

}  // namespace orvessa::render::gpu
