#pragma once
// Owned GPU objects. Each wrapper holds one reference to a library object and
// gives it back with the matching ...Release when dropped. A copy takes a
// reference of its own (...AddRef); a move hands the reference over.
//
// Members holding GPU objects are declared in creation order, so that
// children are released before the device that made them. The surface is the
// exception, see surface.h.
#include <utility>

#include "render/gpu/library.h"

namespace orvessa::render::gpu {

template <class H, auto AddRef, auto Release>
class Handle {
 public:
  using Raw = H;

  Handle() = default;
  // Adopts a reference the caller owns (as returned by a Create... call);
  // a null handle gives an empty wrapper.
  explicit Handle(H raw) : raw_(raw) {}
  ~Handle() { reset(); }

  Handle(const Handle& o) : raw_(o.raw_) {
    if (raw_) (procs().*AddRef)(raw_);
  }
  Handle& operator=(const Handle& o) {
    if (this != &o) {
      if (o.raw_) (procs().*AddRef)(o.raw_);
      reset();
      raw_ = o.raw_;
    }
    return *this;
  }
  Handle(Handle&& o) noexcept : raw_(std::exchange(o.raw_, nullptr)) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      reset();
      raw_ = std::exchange(o.raw_, nullptr);
    }
    return *this;
  }

  H get() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }

  // Gives up the reference without releasing it.
  [[nodiscard]] H release() { return std::exchange(raw_, nullptr); }
  void reset() {
    if (raw_) (procs().*Release)(std::exchange(raw_, nullptr));
  }

 private:
  H raw_ = nullptr;
};

#define ORV_GPU_OWNED(Name, Raw, field) \
  using Name = Handle<Raw, &Procs::field##_add_ref, &Procs::field##_release>

ORV_GPU_OWNED(Instance, WGPUInstance, instance);
ORV_GPU_OWNED(Adapter, WGPUAdapter, adapter);
ORV_GPU_OWNED(Device, WGPUDevice, device);
ORV_GPU_OWNED(Queue, WGPUQueue, queue);
ORV_GPU_OWNED(Buffer, WGPUBuffer, buffer);
ORV_GPU_OWNED(Texture, WGPUTexture, texture);
ORV_GPU_OWNED(TextureView, WGPUTextureView, texture_view);
ORV_GPU_OWNED(Sampler, WGPUSampler, sampler);
ORV_GPU_OWNED(ShaderModule, WGPUShaderModule, shader_module);
ORV_GPU_OWNED(BindGroupLayout, WGPUBindGroupLayout, bind_group_layout);
ORV_GPU_OWNED(BindGroup, WGPUBindGroup, bind_group);
ORV_GPU_OWNED(PipelineLayout, WGPUPipelineLayout, pipeline_layout);
ORV_GPU_OWNED(RenderPipeline, WGPURenderPipeline, render_pipeline);
ORV_GPU_OWNED(CommandEncoder, WGPUCommandEncoder, command_encoder);
ORV_GPU_OWNED(CommandBuffer, WGPUCommandBuffer, command_buffer);
ORV_GPU_OWNED(RenderPassEncoder, WGPURenderPassEncoder, render_pass_encoder);
ORV_GPU_OWNED(Surface, WGPUSurface, surface);

#undef ORV_GPU_OWNED

}  // namespace orvessa::render::gpu
