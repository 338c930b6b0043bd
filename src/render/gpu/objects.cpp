/*
 * Fills in the library's descriptors for common GPU objects and wraps each new reference in an
 * owning handle. Descriptors point at labels, entries and local structs, so all of these must live
 * until the library call returns. Drawing goes from begin_pass through end_pass to submit, on one
 * encoder. Validation errors are not returned from here: they reach the device's error scope or
 * its uncaptured-error callback.
 */
#include "render/gpu/objects.h"

#include <cstring>
#include <vector>

namespace orvessa::render::gpu {

// The size is passed on as given, without the rounding that create_buffer_with_contents does.
Buffer create_buffer(const Device& device, std::string_view label, uint64_t size, WGPUBufferUsage usage) {
  WGPUBufferDescriptor descriptor;
  descriptor.label = to_wgpu(label);
  descriptor.usage = usage;
  descriptor.size = size;
  return Buffer(procs().device_create_buffer(device.get(), &descriptor));
}

// The rounding uses integer division: 5 bytes give (5 + 3) / 4 * 4 = 8, while 8 stays 8 and 0
// stays 0. Padding bytes keep the zeros that a new buffer starts with.
Buffer create_buffer_with_contents(const Device& device, std::string_view label, WGPUBufferUsage usage,
                                   std::span<const uint8_t> bytes) {
  // A buffer mapped at creation must have a size that is a multiple of 4.
  const uint64_t size = (uint64_t{bytes.size()} + 3) / 4 * 4;
  WGPUBufferDescriptor descriptor;
  descriptor.label = to_wgpu(label);
  descriptor.usage = usage;
  descriptor.size = size;
  // Mapping at creation lets the contents be written directly, so `usage` needs no
  // copy-destination flag for them.
  descriptor.mappedAtCreation = 1;
  Buffer buffer(procs().device_create_buffer(device.get(), &descriptor));
  // With no buffer there is nothing to map or unmap; the caller gets the empty wrapper and can
  // test it.
  if (!buffer) return buffer;
  if (void* mapped = procs().buffer_get_mapped_range(buffer.get(), 0, size)) {
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(mapped, bytes.data(), bytes.size());
  }
  // The queue cannot use a buffer while it is mapped. `mapped` is invalid from here on.
  procs().buffer_unmap(buffer.get());
  return buffer;
}

BindGroupLayout create_bind_group_layout(const Device& device, std::string_view label,
                                         std::span<const LayoutBinding> bindings) {
  std::vector<WGPUBindGroupLayoutEntry> entries;
  for (const LayoutBinding& b : bindings) {
    // The reference is good only until the next emplace_back, which may move the entries, so each
    // one is completed within its own pass of the loop.
    WGPUBindGroupLayoutEntry& e = entries.emplace_back();
    e.binding = b.binding;
    e.visibility = b.stages;
    // An entry describes exactly one kind of resource, so each case sets only the buffer, texture
    // or sampler part and leaves the others at their defaults.
    switch (b.kind) {
      case BindingKind::Uniform: e.buffer.type = WGPUBufferBindingType::Uniform; break;
      case BindingKind::ReadOnlyStorage: e.buffer.type = WGPUBufferBindingType::ReadOnlyStorage; break;
      case BindingKind::Storage: e.buffer.type = WGPUBufferBindingType::Storage; break;
      case BindingKind::Texture2D:
        e.texture.sampleType = WGPUTextureSampleType::Float;
        e.texture.viewDimension = WGPUTextureViewDimension::D2;
        break;
      case BindingKind::TextureCube:
        e.texture.sampleType = WGPUTextureSampleType::Float;
        e.texture.viewDimension = WGPUTextureViewDimension::Cube;
        break;
      case BindingKind::Sampler: e.sampler.type = WGPUSamplerBindingType::Filtering; break;
    }
  }
  WGPUBindGroupLayoutDescriptor descriptor;
  descriptor.label = to_wgpu(label);
  descriptor.entryCount = entries.size();
  descriptor.entries = entries.data();
  return BindGroupLayout(procs().device_create_bind_group_layout(device.get(), &descriptor));
}

// The entry holds the raw handle and takes no reference, so `buffer` must stay alive until the
// bind group is created. The same goes for the sampler and the view below.
WGPUBindGroupEntry bind_buffer(uint32_t binding, const Buffer& buffer) {
  WGPUBindGroupEntry e;
  e.binding = binding;
  e.buffer = buffer.get();
  return e;
}

WGPUBindGroupEntry bind_sampler(uint32_t binding, const Sampler& sampler) {
  WGPUBindGroupEntry e;
  e.binding = binding;
  e.sampler = sampler.get();
  return e;
}

WGPUBindGroupEntry bind_view(uint32_t binding, const TextureView& view) {
  WGPUBindGroupEntry e;
  e.binding = binding;
  e.textureView = view.get();
  return e;
}

// Entries are matched to the layout by binding number, not by their order in the span.
BindGroup create_bind_group(const Device& device, std::string_view label, const BindGroupLayout& layout,
                            std::span<const WGPUBindGroupEntry> entries) {
  WGPUBindGroupDescriptor descriptor;
  descriptor.label = to_wgpu(label);
  descriptor.layout = layout.get();
  descriptor.entryCount = entries.size();
  descriptor.entries = entries.data();
  return BindGroup(procs().device_create_bind_group(device.get(), &descriptor));
}

// The single layout becomes group 0, so shaders used with this pipeline layout find their bindings
// in that group.
PipelineLayout create_pipeline_layout(const Device& device, std::string_view label, const BindGroupLayout& layout) {
  const WGPUBindGroupLayout layouts[] = {layout.get()};
  WGPUPipelineLayoutDescriptor descriptor;
  descriptor.label = to_wgpu(label);
  descriptor.bindGroupLayoutCount = 1;
  descriptor.bindGroupLayouts = layouts;
  return PipelineLayout(procs().device_create_pipeline_layout(device.get(), &descriptor));
}

TextureView create_view(const Texture& texture, std::string_view label) {
  // A null descriptor asks for the default view. The labelled path below sets nothing but the
  // label, so both cover the same texels.
  if (label.empty()) return TextureView(procs().texture_create_view(texture.get(), nullptr));
  WGPUTextureViewDescriptor descriptor;
  descriptor.label = to_wgpu(label);
  return TextureView(procs().texture_create_view(texture.get(), &descriptor));
}

RenderPassEncoder begin_pass(const CommandEncoder& encoder, std::string_view label, WGPUTextureView view,
                             const WGPUColor* clear) {
  WGPURenderPassColorAttachment colour;
  colour.view = view;
  // Load keeps what earlier passes drew, so a pass that draws over another gives no clear colour.
  colour.loadOp = clear ? WGPULoadOp::Clear : WGPULoadOp::Load;
  // Without Store the pass's result could be discarded when it ends.
  colour.storeOp = WGPUStoreOp::Store;
  if (clear) colour.clearValue = *clear;
  WGPURenderPassDescriptor descriptor;
  descriptor.label = to_wgpu(label);
  descriptor.colorAttachmentCount = 1;
  descriptor.colorAttachments = &colour;
  return RenderPassEncoder(procs().command_encoder_begin_render_pass(encoder.get(), &descriptor));
}

// A pass must be ended before its encoder is finished, so this comes before submit.
void end_pass(const RenderPassEncoder& pass) { procs().render_pass_encoder_end(pass.get()); }

// Finishing closes the encoder: nothing more can be recorded in it, and a further submission needs
// a new one.
void submit(const Queue& queue, const CommandEncoder& encoder) {
  const Procs& p = procs();
  // Released on return, which is fine once submitted, as the library keeps what the queued work
  // needs.
  const CommandBuffer commands(p.command_encoder_finish(encoder.get(), nullptr));
  const WGPUCommandBuffer raw = commands.get();
  p.queue_submit(queue.get(), 1, &raw);
}

// Only records the copy, which takes place once the encoder is submitted. It must be recorded
// outside a render pass.
void encode_copy_whole(const CommandEncoder& encoder, WGPUTexture from, WGPUTexture to, uint32_t width,
                       uint32_t height) {
  WGPUTexelCopyTextureInfo source;
  source.texture = from;
  WGPUTexelCopyTextureInfo destination;
  destination.texture = to;
  // The depth of 1 limits the copy to a single layer.
  const WGPUExtent3D size{width, height, 1};
  procs().command_encoder_copy_texture_to_texture(encoder.get(), &source, &destination, &size);
}

}  // namespace orvessa::render::gpu
