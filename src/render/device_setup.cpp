/*
 * Settles the device and surface choices as functions of their arguments alone, with no state kept
 * between calls. Each limit is clamped on its own, so one weak spot in an adapter does not lower
 * the rest. The format and present mode come from the surface's lists by a fixed preference, with
 * a fallback when the preferred entry is absent.
 */
#include "render/device_setup.h"

#include <algorithm>

#include "render/gpu/surface.h"

namespace orvessa::render {

using namespace gpu;

WGPULimits required_limits(const WGPULimits& adapter) {
  WGPULimits l;
  // Upper bounds: never above what the adapter has.
  auto at_most = [](uint32_t wanted, uint32_t has) { return std::min(wanted, has); };
  // Byte sizes need the 64-bit version: passed through the 32-bit one, an adapter's 4 GiB would
  // arrive as 0 and win the minimum.
  auto at_most64 = [](uint64_t wanted, uint64_t has) { return std::min(wanted, has); };
  l.maxTextureDimension1D = at_most(8192, adapter.maxTextureDimension1D);
  // An adapter with 32768 gets 16384 here, one with 8192 keeps 8192.
  l.maxTextureDimension2D = at_most(MAX_TEXTURE_SIZE_CAP, adapter.maxTextureDimension2D);
  l.maxTextureDimension3D = at_most(2048, adapter.maxTextureDimension3D);
  l.maxTextureArrayLayers = at_most(256, adapter.maxTextureArrayLayers);
  l.maxBindGroups = at_most(4, adapter.maxBindGroups);
  l.maxBindingsPerBindGroup = at_most(1000, adapter.maxBindingsPerBindGroup);
  l.maxDynamicUniformBuffersPerPipelineLayout = at_most(8, adapter.maxDynamicUniformBuffersPerPipelineLayout);
  l.maxDynamicStorageBuffersPerPipelineLayout = at_most(4, adapter.maxDynamicStorageBuffersPerPipelineLayout);
  l.maxSampledTexturesPerShaderStage = at_most(16, adapter.maxSampledTexturesPerShaderStage);
  l.maxSamplersPerShaderStage = at_most(16, adapter.maxSamplersPerShaderStage);
  l.maxStorageBuffersPerShaderStage = at_most(8, adapter.maxStorageBuffersPerShaderStage);
  l.maxStorageTexturesPerShaderStage = at_most(4, adapter.maxStorageTexturesPerShaderStage);
  l.maxUniformBuffersPerShaderStage = at_most(12, adapter.maxUniformBuffersPerShaderStage);
  l.maxUniformBufferBindingSize = at_most64(65536, adapter.maxUniformBufferBindingSize);
  l.maxStorageBufferBindingSize = at_most64(134217728, adapter.maxStorageBufferBindingSize);
  l.maxVertexBuffers = at_most(8, adapter.maxVertexBuffers);
  l.maxBufferSize = at_most64(268435456, adapter.maxBufferSize);
  l.maxVertexAttributes = at_most(16, adapter.maxVertexAttributes);
  l.maxVertexBufferArrayStride = at_most(2048, adapter.maxVertexBufferArrayStride);
  l.maxColorAttachments = at_most(8, adapter.maxColorAttachments);
  l.maxColorAttachmentBytesPerSample = at_most(32, adapter.maxColorAttachmentBytesPerSample);
  l.maxComputeWorkgroupStorageSize = at_most(16384, adapter.maxComputeWorkgroupStorageSize);
  l.maxComputeInvocationsPerWorkgroup = at_most(256, adapter.maxComputeInvocationsPerWorkgroup);
  l.maxComputeWorkgroupSizeX = at_most(256, adapter.maxComputeWorkgroupSizeX);
  l.maxComputeWorkgroupSizeY = at_most(256, adapter.maxComputeWorkgroupSizeY);
  l.maxComputeWorkgroupSizeZ = at_most(64, adapter.maxComputeWorkgroupSizeZ);
  l.maxComputeWorkgroupsPerDimension = at_most(65535, adapter.maxComputeWorkgroupsPerDimension);
  // Alignments: never finer than the adapter's.
  l.minUniformBufferOffsetAlignment = std::max(256u, adapter.minUniformBufferOffsetAlignment);
  // An alignment is a lower bound, so the larger value is the weaker request: an adapter that
  // manages 64 still gets 256, and storage buffer offsets must then be multiples of 256.
  l.minStorageBufferOffsetAlignment = std::max(256u, adapter.minStorageBufferOffsetAlignment);
  // The rest (bind groups plus vertex buffers, inter-stage variables,
  // immediate data) stays "undefined": the library's defaults.
  return l;
}

std::optional<WGPUTextureFormat> choose_surface_format(std::span<const WGPUTextureFormat> formats) {
  if (formats.empty()) return std::nullopt;
  // The surface's order decides between several sRGB formats. With one of them the GPU encodes
  // linear shader output as it is written.
  for (WGPUTextureFormat f : formats) {
    if (is_srgb(f)) return f;
  }
  return formats.front();
}

WGPUPresentMode choose_present_mode(uint32_t vsync, std::span<const WGPUPresentMode> supported) {
  auto has = [&](WGPUPresentMode m) { return std::find(supported.begin(), supported.end(), m) != supported.end(); };
  if (vsync == 0 && has(WGPUPresentMode::Immediate)) return WGPUPresentMode::Immediate;
  if ((vsync == 0 || vsync == 2) && has(WGPUPresentMode::Mailbox)) return WGPUPresentMode::Mailbox;
  // FIFO needs no look-up, since a WebGPU surface has to offer it. With vsync 2 and only FIFO and
  // Immediate on offer this line is reached, as Immediate is considered for 0 alone.
  return WGPUPresentMode::Fifo;
}

}  // namespace orvessa::render
