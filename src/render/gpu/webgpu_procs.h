/*
 * Describes the library's C interface as data, so that it can be resolved at run time. Each alias
 * fixes one function's signature, and ORV_GPU_PROCS pairs the alias's name with a field name;
 * expanding that list with different macros yields the table's fields here and lets other code
 * walk the same functions without a second list. The signatures must match the library's exactly,
 * because a pointer obtained by name carries no type and the compiler cannot notice a mismatch.
 * Requests that return a WGPUFuture deliver their result through the callback record passed to
 * them, not through the return value.
 */
#pragma once
// The functions of the GPU library the program calls: one function-pointer
// type each, and the table `Procs` that the loader fills through the library's
// wgpuGetProcAddress (library.h). Nothing links against the library.
//
// To use another function: declare its type below, add it to ORV_GPU_PROCS.
#include <cstddef>
#include <cstdint>

#include "render/gpu/webgpu_structs.h"

namespace orvessa::render::gpu {

using WGPUProc = void (*)();
using WGPUProcGetProcAddress = WGPUProc (*)(WGPUStringView name);

// ---- Instance --------------------------------------------------------------
using WGPUProcCreateInstance = WGPUInstance (*)(const WGPUInstanceDescriptor* descriptor);
using WGPUProcInstanceRequestAdapter = WGPUFuture (*)(WGPUInstance instance, const WGPURequestAdapterOptions* options,
                                                      WGPURequestAdapterCallbackInfo callback_info);
using WGPUProcInstanceWaitAny = WGPUWaitStatus (*)(WGPUInstance instance, size_t future_count,
                                                   WGPUFutureWaitInfo* futures, uint64_t timeout_ns);
using WGPUProcInstanceProcessEvents = void (*)(WGPUInstance instance);
using WGPUProcInstanceCreateSurface = WGPUSurface (*)(WGPUInstance instance, const WGPUSurfaceDescriptor* descriptor);
using WGPUProcInstanceAddRef = void (*)(WGPUInstance instance);
using WGPUProcInstanceRelease = void (*)(WGPUInstance instance);

// ---- Adapter ---------------------------------------------------------------
using WGPUProcAdapterGetInfo = WGPUStatus (*)(WGPUAdapter adapter, WGPUAdapterInfo* info);
using WGPUProcAdapterInfoFreeMembers = void (*)(WGPUAdapterInfo info);
using WGPUProcAdapterGetLimits = WGPUStatus (*)(WGPUAdapter adapter, WGPULimits* limits);
using WGPUProcAdapterHasFeature = WGPUBool (*)(WGPUAdapter adapter, WGPUFeatureName feature);
using WGPUProcAdapterRequestDevice = WGPUFuture (*)(WGPUAdapter adapter, const WGPUDeviceDescriptor* descriptor,
                                                    WGPURequestDeviceCallbackInfo callback_info);
using WGPUProcAdapterAddRef = void (*)(WGPUAdapter adapter);
using WGPUProcAdapterRelease = void (*)(WGPUAdapter adapter);

// ---- Device ----------------------------------------------------------------
using WGPUProcDeviceGetQueue = WGPUQueue (*)(WGPUDevice device);
using WGPUProcDeviceGetLimits = WGPUStatus (*)(WGPUDevice device, WGPULimits* limits);
using WGPUProcDeviceHasFeature = WGPUBool (*)(WGPUDevice device, WGPUFeatureName feature);
using WGPUProcDeviceCreateBuffer = WGPUBuffer (*)(WGPUDevice device, const WGPUBufferDescriptor* descriptor);
using WGPUProcDeviceCreateTexture = WGPUTexture (*)(WGPUDevice device, const WGPUTextureDescriptor* descriptor);
using WGPUProcDeviceCreateSampler = WGPUSampler (*)(WGPUDevice device, const WGPUSamplerDescriptor* descriptor);
using WGPUProcDeviceCreateShaderModule = WGPUShaderModule (*)(WGPUDevice device,
                                                              const WGPUShaderModuleDescriptor* descriptor);
using WGPUProcDeviceCreateBindGroupLayout = WGPUBindGroupLayout (*)(WGPUDevice device,
                                                                    const WGPUBindGroupLayoutDescriptor* descriptor);
using WGPUProcDeviceCreateBindGroup = WGPUBindGroup (*)(WGPUDevice device, const WGPUBindGroupDescriptor* descriptor);
using WGPUProcDeviceCreatePipelineLayout = WGPUPipelineLayout (*)(WGPUDevice device,
                                                                  const WGPUPipelineLayoutDescriptor* descriptor);
using WGPUProcDeviceCreateRenderPipeline = WGPURenderPipeline (*)(WGPUDevice device,
                                                                  const WGPURenderPipelineDescriptor* descriptor);
using WGPUProcDeviceCreateRenderPipelineAsync = WGPUFuture (*)(WGPUDevice device,
                                                             const WGPURenderPipelineDescriptor* descriptor,
                                                             WGPUCreateRenderPipelineAsyncCallbackInfo callback_info);
using WGPUProcDeviceCreateCommandEncoder = WGPUCommandEncoder (*)(WGPUDevice device,
                                                                  const WGPUCommandEncoderDescriptor* descriptor);
using WGPUProcDevicePushErrorScope = void (*)(WGPUDevice device, WGPUErrorFilter filter);
using WGPUProcDevicePopErrorScope = WGPUFuture (*)(WGPUDevice device, WGPUPopErrorScopeCallbackInfo callback_info);
using WGPUProcDeviceForceLoss = void (*)(WGPUDevice device, WGPUDeviceLostReason reason, WGPUStringView message);
using WGPUProcDeviceDestroy = void (*)(WGPUDevice device);
using WGPUProcDeviceAddRef = void (*)(WGPUDevice device);
using WGPUProcDeviceRelease = void (*)(WGPUDevice device);

// ---- Queue -----------------------------------------------------------------
using WGPUProcQueueSubmit = void (*)(WGPUQueue queue, size_t command_count, const WGPUCommandBuffer* commands);
using WGPUProcQueueWriteBuffer = void (*)(WGPUQueue queue, WGPUBuffer buffer, uint64_t buffer_offset,
                                          const void* data, size_t size);
using WGPUProcQueueWriteTexture = void (*)(WGPUQueue queue, const WGPUTexelCopyTextureInfo* destination,
                                           const void* data, size_t data_size,
                                           const WGPUTexelCopyBufferLayout* data_layout,
                                           const WGPUExtent3D* write_size);
using WGPUProcQueueOnSubmittedWorkDone = WGPUFuture (*)(WGPUQueue queue,
                                                        WGPUQueueWorkDoneCallbackInfo callback_info);
using WGPUProcQueueAddRef = void (*)(WGPUQueue queue);
using WGPUProcQueueRelease = void (*)(WGPUQueue queue);

// ---- Buffer ----------------------------------------------------------------
using WGPUProcBufferMapAsync = WGPUFuture (*)(WGPUBuffer buffer, WGPUMapMode mode, size_t offset, size_t size,
                                              WGPUBufferMapCallbackInfo callback_info);
using WGPUProcBufferGetConstMappedRange = const void* (*)(WGPUBuffer buffer, size_t offset, size_t size);
using WGPUProcBufferGetMappedRange = void* (*)(WGPUBuffer buffer, size_t offset, size_t size);
using WGPUProcBufferUnmap = void (*)(WGPUBuffer buffer);
using WGPUProcBufferGetSize = uint64_t (*)(WGPUBuffer buffer);
using WGPUProcBufferDestroy = void (*)(WGPUBuffer buffer);
using WGPUProcBufferAddRef = void (*)(WGPUBuffer buffer);
using WGPUProcBufferRelease = void (*)(WGPUBuffer buffer);

// ---- Texture and view ------------------------------------------------------
using WGPUProcTextureCreateView = WGPUTextureView (*)(WGPUTexture texture,
                                                      const WGPUTextureViewDescriptor* descriptor);
using WGPUProcTextureGetWidth = uint32_t (*)(WGPUTexture texture);
using WGPUProcTextureGetHeight = uint32_t (*)(WGPUTexture texture);
using WGPUProcTextureGetFormat = WGPUTextureFormat (*)(WGPUTexture texture);
using WGPUProcTextureDestroy = void (*)(WGPUTexture texture);
using WGPUProcTextureAddRef = void (*)(WGPUTexture texture);
using WGPUProcTextureRelease = void (*)(WGPUTexture texture);
using WGPUProcTextureViewAddRef = void (*)(WGPUTextureView view);
using WGPUProcTextureViewRelease = void (*)(WGPUTextureView view);

// ---- Sampler, shader module, bindings, pipelines ---------------------------
using WGPUProcSamplerAddRef = void (*)(WGPUSampler sampler);
using WGPUProcSamplerRelease = void (*)(WGPUSampler sampler);
using WGPUProcShaderModuleGetCompilationInfo = WGPUFuture (*)(WGPUShaderModule module,
                                                              WGPUCompilationInfoCallbackInfo callback_info);
using WGPUProcShaderModuleAddRef = void (*)(WGPUShaderModule module);
using WGPUProcShaderModuleRelease = void (*)(WGPUShaderModule module);
using WGPUProcBindGroupLayoutAddRef = void (*)(WGPUBindGroupLayout layout);
using WGPUProcBindGroupLayoutRelease = void (*)(WGPUBindGroupLayout layout);
using WGPUProcBindGroupAddRef = void (*)(WGPUBindGroup group);
using WGPUProcBindGroupRelease = void (*)(WGPUBindGroup group);
using WGPUProcPipelineLayoutAddRef = void (*)(WGPUPipelineLayout layout);
using WGPUProcPipelineLayoutRelease = void (*)(WGPUPipelineLayout layout);
using WGPUProcRenderPipelineAddRef = void (*)(WGPURenderPipeline pipeline);
using WGPUProcRenderPipelineRelease = void (*)(WGPURenderPipeline pipeline);

// ---- Command encoding ------------------------------------------------------
using WGPUProcCommandEncoderBeginRenderPass = WGPURenderPassEncoder (*)(WGPUCommandEncoder encoder,
                                                                        const WGPURenderPassDescriptor* descriptor);
using WGPUProcCommandEncoderCopyBufferToBuffer = void (*)(WGPUCommandEncoder encoder, WGPUBuffer source,
                                                          uint64_t source_offset, WGPUBuffer destination,
                                                          uint64_t destination_offset, uint64_t size);
using WGPUProcCommandEncoderCopyTextureToBuffer = void (*)(WGPUCommandEncoder encoder,
                                                           const WGPUTexelCopyTextureInfo* source,
                                                           const WGPUTexelCopyBufferInfo* destination,
                                                           const WGPUExtent3D* copy_size);
using WGPUProcCommandEncoderCopyTextureToTexture = void (*)(WGPUCommandEncoder encoder,
                                                            const WGPUTexelCopyTextureInfo* source,
                                                            const WGPUTexelCopyTextureInfo* destination,
                                                            const WGPUExtent3D* copy_size);
using WGPUProcCommandEncoderFinish = WGPUCommandBuffer (*)(WGPUCommandEncoder encoder,
                                                           const WGPUCommandBufferDescriptor* descriptor);
using WGPUProcCommandEncoderAddRef = void (*)(WGPUCommandEncoder encoder);
using WGPUProcCommandEncoderRelease = void (*)(WGPUCommandEncoder encoder);
using WGPUProcCommandBufferAddRef = void (*)(WGPUCommandBuffer commands);
using WGPUProcCommandBufferRelease = void (*)(WGPUCommandBuffer commands);

using WGPUProcRenderPassEncoderSetPipeline = void (*)(WGPURenderPassEncoder pass, WGPURenderPipeline pipeline);
using WGPUProcRenderPassEncoderSetBindGroup = void (*)(WGPURenderPassEncoder pass, uint32_t group_index,
                                                       WGPUBindGroup group, size_t dynamic_offset_count,
                                                       const uint32_t* dynamic_offsets);
using WGPUProcRenderPassEncoderSetVertexBuffer = void (*)(WGPURenderPassEncoder pass, uint32_t slot,
                                                          WGPUBuffer buffer, uint64_t offset, uint64_t size);
using WGPUProcRenderPassEncoderSetScissorRect = void (*)(WGPURenderPassEncoder pass, uint32_t x, uint32_t y,
                                                         uint32_t width, uint32_t height);
using WGPUProcRenderPassEncoderSetViewport = void (*)(WGPURenderPassEncoder pass, float x, float y, float width,
                                                      float height, float min_depth, float max_depth);
using WGPUProcRenderPassEncoderDraw = void (*)(WGPURenderPassEncoder pass, uint32_t vertex_count,
                                               uint32_t instance_count, uint32_t first_vertex,
                                               uint32_t first_instance);
using WGPUProcRenderPassEncoderEnd = void (*)(WGPURenderPassEncoder pass);
using WGPUProcRenderPassEncoderAddRef = void (*)(WGPURenderPassEncoder pass);
using WGPUProcRenderPassEncoderRelease = void (*)(WGPURenderPassEncoder pass);

// ---- Surface ---------------------------------------------------------------
using WGPUProcSurfaceGetCapabilities = WGPUStatus (*)(WGPUSurface surface, WGPUAdapter adapter,
                                                      WGPUSurfaceCapabilities* capabilities);
using WGPUProcSurfaceCapabilitiesFreeMembers = void (*)(WGPUSurfaceCapabilities capabilities);
using WGPUProcSurfaceConfigure = void (*)(WGPUSurface surface, const WGPUSurfaceConfiguration* config);
using WGPUProcSurfaceUnconfigure = void (*)(WGPUSurface surface);
using WGPUProcSurfaceGetCurrentTexture = void (*)(WGPUSurface surface, WGPUSurfaceTexture* surface_texture);
using WGPUProcSurfacePresent = void (*)(WGPUSurface surface);
using WGPUProcSurfaceAddRef = void (*)(WGPUSurface surface);
using WGPUProcSurfaceRelease = void (*)(WGPUSurface surface);

// Every function of the table: X(name after "wgpu", field name).
#define ORV_GPU_PROCS(X)                                                          \
  X(CreateInstance, create_instance)                                              \
  X(InstanceRequestAdapter, instance_request_adapter)                             \
  X(InstanceWaitAny, instance_wait_any)                                           \
  X(InstanceProcessEvents, instance_process_events)                               \
  X(InstanceCreateSurface, instance_create_surface)                               \
  X(InstanceAddRef, instance_add_ref)                                             \
  X(InstanceRelease, instance_release)                                            \
  X(AdapterGetInfo, adapter_get_info)                                             \
  X(AdapterInfoFreeMembers, adapter_info_free_members)                            \
  X(AdapterGetLimits, adapter_get_limits)                                         \
  X(AdapterHasFeature, adapter_has_feature)                                       \
  X(AdapterRequestDevice, adapter_request_device)                                 \
  X(AdapterAddRef, adapter_add_ref)                                               \
  X(AdapterRelease, adapter_release)                                              \
  X(DeviceGetQueue, device_get_queue)                                             \
  X(DeviceGetLimits, device_get_limits)                                           \
  X(DeviceHasFeature, device_has_feature)                                         \
  X(DeviceCreateBuffer, device_create_buffer)                                     \
  X(DeviceCreateTexture, device_create_texture)                                   \
  X(DeviceCreateSampler, device_create_sampler)                                   \
  X(DeviceCreateShaderModule, device_create_shader_module)                        \
  X(DeviceCreateBindGroupLayout, device_create_bind_group_layout)                 \
  X(DeviceCreateBindGroup, device_create_bind_group)                              \
  X(DeviceCreatePipelineLayout, device_create_pipeline_layout)                    \
  X(DeviceCreateRenderPipeline, device_create_render_pipeline)                    \
  X(DeviceCreateRenderPipelineAsync, device_create_render_pipeline_async)         \
  X(DeviceCreateCommandEncoder, device_create_command_encoder)                    \
  X(DevicePushErrorScope, device_push_error_scope)                                \
  X(DevicePopErrorScope, device_pop_error_scope)                                  \
  X(DeviceForceLoss, device_force_loss)                                           \
  X(DeviceDestroy, device_destroy)                                                \
  X(DeviceAddRef, device_add_ref)                                                 \
  X(DeviceRelease, device_release)                                                \
  X(QueueSubmit, queue_submit)                                                    \
  X(QueueWriteBuffer, queue_write_buffer)                                         \
  X(QueueWriteTexture, queue_write_texture)                                       \
  X(QueueOnSubmittedWorkDone, queue_on_submitted_work_done)                       \
  X(QueueAddRef, queue_add_ref)                                                   \
  X(QueueRelease, queue_release)                                                  \
  X(BufferMapAsync, buffer_map_async)                                             \
  X(BufferGetConstMappedRange, buffer_get_const_mapped_range)                     \
  X(BufferGetMappedRange, buffer_get_mapped_range)                                \
  X(BufferUnmap, buffer_unmap)                                                    \
  X(BufferGetSize, buffer_get_size)                                               \
  X(BufferDestroy, buffer_destroy)                                                \
  X(BufferAddRef, buffer_add_ref)                                                 \
  X(BufferRelease, buffer_release)                                                \
  X(TextureCreateView, texture_create_view)                                       \
  X(TextureGetWidth, texture_get_width)                                           \
  X(TextureGetHeight, texture_get_height)                                         \
  X(TextureGetFormat, texture_get_format)                                         \
  X(TextureDestroy, texture_destroy)                                              \
  X(TextureAddRef, texture_add_ref)                                               \
  X(TextureRelease, texture_release)                                              \
  X(TextureViewAddRef, texture_view_add_ref)                                      \
  X(TextureViewRelease, texture_view_release)                                     \
  X(SamplerAddRef, sampler_add_ref)                                               \
  X(SamplerRelease, sampler_release)                                              \
  X(ShaderModuleGetCompilationInfo, shader_module_get_compilation_info)           \
  X(ShaderModuleAddRef, shader_module_add_ref)                                    \
  X(ShaderModuleRelease, shader_module_release)                                   \
  X(BindGroupLayoutAddRef, bind_group_layout_add_ref)                             \
  X(BindGroupLayoutRelease, bind_group_layout_release)                            \
  X(BindGroupAddRef, bind_group_add_ref)                                          \
  X(BindGroupRelease, bind_group_release)                                         \
  X(PipelineLayoutAddRef, pipeline_layout_add_ref)                                \
  X(PipelineLayoutRelease, pipeline_layout_release)                               \
  X(RenderPipelineAddRef, render_pipeline_add_ref)                                \
  X(RenderPipelineRelease, render_pipeline_release)                               \
  X(CommandEncoderBeginRenderPass, command_encoder_begin_render_pass)             \
  X(CommandEncoderCopyBufferToBuffer, command_encoder_copy_buffer_to_buffer)      \
  X(CommandEncoderCopyTextureToBuffer, command_encoder_copy_texture_to_buffer)    \
  X(CommandEncoderCopyTextureToTexture, command_encoder_copy_texture_to_texture)  \
  X(CommandEncoderFinish, command_encoder_finish)                                 \
  X(CommandEncoderAddRef, command_encoder_add_ref)                                \
  X(CommandEncoderRelease, command_encoder_release)                               \
  X(CommandBufferAddRef, command_buffer_add_ref)                                  \
  X(CommandBufferRelease, command_buffer_release)                                 \
  X(RenderPassEncoderSetPipeline, render_pass_encoder_set_pipeline)               \
  X(RenderPassEncoderSetBindGroup, render_pass_encoder_set_bind_group)            \
  X(RenderPassEncoderSetVertexBuffer, render_pass_encoder_set_vertex_buffer)      \
  X(RenderPassEncoderSetScissorRect, render_pass_encoder_set_scissor_rect)        \
  X(RenderPassEncoderSetViewport, render_pass_encoder_set_viewport)               \
  X(RenderPassEncoderDraw, render_pass_encoder_draw)                              \
  X(RenderPassEncoderEnd, render_pass_encoder_end)                                \
  X(RenderPassEncoderAddRef, render_pass_encoder_add_ref)                         \
  X(RenderPassEncoderRelease, render_pass_encoder_release)                        \
  X(SurfaceGetCapabilities, surface_get_capabilities)                             \
  X(SurfaceCapabilitiesFreeMembers, surface_capabilities_free_members)            \
  X(SurfaceConfigure, surface_configure)                                          \
  X(SurfaceUnconfigure, surface_unconfigure)                                      \
  X(SurfaceGetCurrentTexture, surface_get_current_texture)                        \
  X(SurfacePresent, surface_present)                                              \
  X(SurfaceAddRef, surface_add_ref)                                               \
  X(SurfaceRelease, surface_release)

// The resolved functions. Filled completely or not at all: a library missing
// any one of them is refused at load.
struct Procs {
// Turns one list entry into one member: X(QueueSubmit, queue_submit) becomes `WGPUProcQueueSubmit
// queue_submit = nullptr;`. The first name is pasted after WGPUProc, so it must match an alias
// above letter for letter, and an entry without its alias does not compile. The same name with
// "wgpu" in front is the library's own, here wgpuQueueSubmit. The null default makes an entry that
// has not been resolved recognisable, but calling through it is undefined behaviour, so the table
// must be filled before any GPU call.
#define ORV_GPU_PROC_FIELD(Name, field) WGPUProc##Name field = nullptr;
  // Expands to one member for each list entry, in list order, so the table and the list cannot
  // drift apart. An alias declared above but left out of the list gets no field, and code that
  // calls it through the table fails to compile. Adding or reordering entries changes the struct's
  // layout, so everything that includes this header has to be rebuilt together. The helper macro
  // is undefined right after, which keeps its name free for other expansions of the list.
  ORV_GPU_PROCS(ORV_GPU_PROC_FIELD)
#undef ORV_GPU_PROC_FIELD
};

}  // namespace orvessa::render::gpu
