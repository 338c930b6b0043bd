/*
 * Mirrors the memory layout of the C API's structs, so that the program can fill one on its own
 * side and pass a pointer to it straight to the library. Larger descriptors are built from smaller
 * ones, either embedded by value or reached through a pointer with a count beside it. Optional
 * extras hang off nextInChain as structs tagged with their type. Nothing here owns memory: the
 * strings, arrays and chained structs a descriptor points to must stay alive until the call that
 * reads it returns. Field order, width and padding are part of the contract, so an edit to a
 * struct must go with the size and offset checks after it.
 */
#pragma once
// Descriptor and information structs of the GPU library's C API, the part the
// program uses, each checked against the library's layout.
//
// Sections: instance, adapter and device; buffers, textures and samplers;
// shaders; bindings; render pipelines; passes and copies; surfaces.
//
// Defaults are the library's "undefined" values wherever it has one, so a
// descriptor that sets only what it needs is well formed.
#include <cstddef>
#include <cstdint>

#include "render/gpu/webgpu_types.h"

namespace orvessa::render::gpu {

// All ones marks a limit as not set. Zero could not do so, because it is a number a limit can
// really have.
inline constexpr uint32_t WGPU_LIMIT_U32_UNDEFINED = UINT32_MAX;
inline constexpr uint64_t WGPU_LIMIT_U64_UNDEFINED = UINT64_MAX;
// Stands for no slice at all, since slice 0 is a real slice of a 3D texture.
inline constexpr uint32_t WGPU_DEPTH_SLICE_UNDEFINED = UINT32_MAX;
inline constexpr uint32_t WGPU_MIP_LEVEL_COUNT_UNDEFINED = UINT32_MAX;
inline constexpr uint32_t WGPU_ARRAY_LAYER_COUNT_UNDEFINED = UINT32_MAX;
// Means from the given offset to the end of the buffer: with offset 256 in a buffer of 1024 bytes
// it covers 768 bytes.
inline constexpr uint64_t WGPU_WHOLE_SIZE = UINT64_MAX;
// The same idea for mapped ranges, whose sizes are size_t rather than uint64_t.
inline constexpr size_t WGPU_WHOLE_MAP_SIZE = SIZE_MAX;

// ---- Instance, adapter and device ------------------------------------------

struct WGPUInstanceCapabilities {
  // Head of a linked list of extension structs, with null ending the list. Where a struct has this
  // pointer it comes first, at offset 0, which is why the checks below start with the field after
  // it.
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUBool timedWaitAnyEnable = 0;
  size_t timedWaitAnyMaxCount = 0;
};
// The expected numbers assume a 64-bit target with 8-byte pointers and size_t. Here that gives 8
// for the pointer, 4 for the flag, 4 of padding so that the count starts at 16, and 8 for the
// count, 24 in total.
ORV_GPU_SIZE(WGPUInstanceCapabilities, 24);
ORV_GPU_OFFSET(WGPUInstanceCapabilities, timedWaitAnyEnable, 8);
ORV_GPU_OFFSET(WGPUInstanceCapabilities, timedWaitAnyMaxCount, 16);

struct WGPUInstanceDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  // Embedded by value, so it brings its own chain pointer along: the 24 bytes start at offset 8
  // and end at 32.
  WGPUInstanceCapabilities capabilities;
};
ORV_GPU_SIZE(WGPUInstanceDescriptor, 32);
ORV_GPU_OFFSET(WGPUInstanceDescriptor, capabilities, 8);

struct WGPURequestAdapterOptions {
  const WGPUChainedStruct* nextInChain = nullptr;
  // Undefined leaves the choice to the library, here and in the power preference and backend
  // below.
  WGPUFeatureLevel featureLevel = WGPUFeatureLevel::Undefined;
  WGPUPowerPreference powerPreference = WGPUPowerPreference::Undefined;
  WGPUBool forceFallbackAdapter = 0;
  WGPUBackendType backendType = WGPUBackendType::Undefined;
  // Set it to get an adapter that can present to this surface; null asks for no such match. The
  // surface therefore has to exist before the adapter is requested.
  WGPUSurface compatibleSurface = nullptr;
};
ORV_GPU_SIZE(WGPURequestAdapterOptions, 32);
ORV_GPU_OFFSET(WGPURequestAdapterOptions, featureLevel, 8);
ORV_GPU_OFFSET(WGPURequestAdapterOptions, powerPreference, 12);
ORV_GPU_OFFSET(WGPURequestAdapterOptions, forceFallbackAdapter, 16);
ORV_GPU_OFFSET(WGPURequestAdapterOptions, backendType, 20);
ORV_GPU_OFFSET(WGPURequestAdapterOptions, compatibleSurface, 24);

// Filled by the library; its strings are freed with AdapterInfoFreeMembers.
struct WGPUAdapterInfo {
  // Not const, unlike the chain pointer of the descriptors, because the library writes into this
  // struct and may write into what is chained to it.
  WGPUChainedStruct* nextInChain = nullptr;
  // A string view takes 16 bytes, which puts the four strings at 8, 24, 40 and 56 and the first
  // enum at 72.
  WGPUStringView vendor;
  WGPUStringView architecture;
  WGPUStringView device;
  WGPUStringView description;
  WGPUBackendType backendType = WGPUBackendType::Undefined;
  // Braces give the enum's numeric zero until the library writes the real type.
  WGPUAdapterType adapterType{};
  uint32_t vendorID = 0;
  uint32_t deviceID = 0;
  uint32_t subgroupMinSize = 0;
  uint32_t subgroupMaxSize = 0;
};
ORV_GPU_SIZE(WGPUAdapterInfo, 96);
ORV_GPU_OFFSET(WGPUAdapterInfo, vendor, 8);
ORV_GPU_OFFSET(WGPUAdapterInfo, architecture, 24);
ORV_GPU_OFFSET(WGPUAdapterInfo, device, 40);
ORV_GPU_OFFSET(WGPUAdapterInfo, description, 56);
ORV_GPU_OFFSET(WGPUAdapterInfo, backendType, 72);
ORV_GPU_OFFSET(WGPUAdapterInfo, adapterType, 76);
ORV_GPU_OFFSET(WGPUAdapterInfo, vendorID, 80);
ORV_GPU_OFFSET(WGPUAdapterInfo, deviceID, 84);
ORV_GPU_OFFSET(WGPUAdapterInfo, subgroupMinSize, 88);
ORV_GPU_OFFSET(WGPUAdapterInfo, subgroupMaxSize, 92);

// Every limit defaults to "undefined" (all ones): as required limits that
// means the WebGPU default; as a query result every field is overwritten.
struct WGPULimits {
  WGPUChainedStruct* nextInChain = nullptr;
  // The library reads these by position, so their order must stay as it is. The run of 32-bit
  // limits fills offsets 8 to 63 without gaps, and the first 64-bit limit lands on 64.
  uint32_t maxTextureDimension1D = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxTextureDimension2D = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxTextureDimension3D = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxTextureArrayLayers = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxBindGroups = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxBindGroupsPlusVertexBuffers = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxBindingsPerBindGroup = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxDynamicUniformBuffersPerPipelineLayout = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxDynamicStorageBuffersPerPipelineLayout = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxSampledTexturesPerShaderStage = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxSamplersPerShaderStage = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxStorageBuffersPerShaderStage = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxStorageTexturesPerShaderStage = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxUniformBuffersPerShaderStage = WGPU_LIMIT_U32_UNDEFINED;
  uint64_t maxUniformBufferBindingSize = WGPU_LIMIT_U64_UNDEFINED;
  uint64_t maxStorageBufferBindingSize = WGPU_LIMIT_U64_UNDEFINED;
  // The two alignments work the other way round from the maximums: a smaller number is the better
  // limit. Offsets of buffer bindings, dynamic ones included, must be multiples of them.
  uint32_t minUniformBufferOffsetAlignment = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t minStorageBufferOffsetAlignment = WGPU_LIMIT_U32_UNDEFINED;
  // Ends at 92, so 4 bytes of padding follow before the 64-bit maxBufferSize at 96.
  uint32_t maxVertexBuffers = WGPU_LIMIT_U32_UNDEFINED;
  uint64_t maxBufferSize = WGPU_LIMIT_U64_UNDEFINED;
  uint32_t maxVertexAttributes = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxVertexBufferArrayStride = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxInterStageShaderVariables = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxColorAttachments = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxColorAttachmentBytesPerSample = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxComputeWorkgroupStorageSize = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxComputeInvocationsPerWorkgroup = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxComputeWorkgroupSizeX = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxComputeWorkgroupSizeY = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxComputeWorkgroupSizeZ = WGPU_LIMIT_U32_UNDEFINED;
  uint32_t maxComputeWorkgroupsPerDimension = WGPU_LIMIT_U32_UNDEFINED;
  // Takes bytes 148 to 151, which fills the struct exactly to 152 with no padding at the end.
  uint32_t maxImmediateSize = WGPU_LIMIT_U32_UNDEFINED;
};
ORV_GPU_SIZE(WGPULimits, 152);
ORV_GPU_OFFSET(WGPULimits, maxTextureDimension1D, 8);
ORV_GPU_OFFSET(WGPULimits, maxTextureDimension2D, 12);
ORV_GPU_OFFSET(WGPULimits, maxTextureDimension3D, 16);
ORV_GPU_OFFSET(WGPULimits, maxTextureArrayLayers, 20);
ORV_GPU_OFFSET(WGPULimits, maxBindGroups, 24);
// Limits without a check of their own are held in place by their neighbours: maxBindGroups at 24
// and this one at 32 leave room for exactly one 32-bit field at 28.
ORV_GPU_OFFSET(WGPULimits, maxBindingsPerBindGroup, 32);
ORV_GPU_OFFSET(WGPULimits, maxSampledTexturesPerShaderStage, 44);
ORV_GPU_OFFSET(WGPULimits, maxUniformBuffersPerShaderStage, 60);
ORV_GPU_OFFSET(WGPULimits, maxUniformBufferBindingSize, 64);
ORV_GPU_OFFSET(WGPULimits, maxStorageBufferBindingSize, 72);
ORV_GPU_OFFSET(WGPULimits, minUniformBufferOffsetAlignment, 80);
ORV_GPU_OFFSET(WGPULimits, minStorageBufferOffsetAlignment, 84);
ORV_GPU_OFFSET(WGPULimits, maxVertexBuffers, 88);
ORV_GPU_OFFSET(WGPULimits, maxBufferSize, 96);
ORV_GPU_OFFSET(WGPULimits, maxVertexAttributes, 104);
ORV_GPU_OFFSET(WGPULimits, maxInterStageShaderVariables, 112);
ORV_GPU_OFFSET(WGPULimits, maxColorAttachments, 116);
ORV_GPU_OFFSET(WGPULimits, maxComputeWorkgroupStorageSize, 124);
ORV_GPU_OFFSET(WGPULimits, maxComputeWorkgroupsPerDimension, 144);
ORV_GPU_OFFSET(WGPULimits, maxImmediateSize, 148);

struct WGPUQueueDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
};
ORV_GPU_SIZE(WGPUQueueDescriptor, 24);
ORV_GPU_OFFSET(WGPUQueueDescriptor, label, 8);

struct WGPUDeviceDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
  // Number of elements behind requiredFeatures; 0 with a null pointer is an empty list. The device
  // request fails if the adapter lacks one of the listed features, so query the adapter first.
  size_t requiredFeatureCount = 0;
  const WGPUFeatureName* requiredFeatures = nullptr;
  // Null asks for the default limits. A limit above what the adapter supports makes the request
  // fail.
  const WGPULimits* requiredLimits = nullptr;
  // The three embedded structs follow one another without gaps: the queue descriptor takes 24
  // bytes from 48, the device-lost callback 40 from 72, and the uncaptured-error callback 32 from
  // 112, ending at 144.
  WGPUQueueDescriptor defaultQueue;
  WGPUDeviceLostCallbackInfo deviceLostCallbackInfo;
  WGPUUncapturedErrorCallbackInfo uncapturedErrorCallbackInfo;
};
ORV_GPU_SIZE(WGPUDeviceDescriptor, 144);
ORV_GPU_OFFSET(WGPUDeviceDescriptor, label, 8);
ORV_GPU_OFFSET(WGPUDeviceDescriptor, requiredFeatureCount, 24);
ORV_GPU_OFFSET(WGPUDeviceDescriptor, requiredFeatures, 32);
ORV_GPU_OFFSET(WGPUDeviceDescriptor, requiredLimits, 40);
ORV_GPU_OFFSET(WGPUDeviceDescriptor, defaultQueue, 48);
ORV_GPU_OFFSET(WGPUDeviceDescriptor, deviceLostCallbackInfo, 72);
ORV_GPU_OFFSET(WGPUDeviceDescriptor, uncapturedErrorCallbackInfo, 112);

// The library's cache of compiled shaders and pipeline data, kept by the
// program: load answers the size of the value stored under the key (0: none)
// and copies it when `value` has room for it.
using WGPUDawnLoadCacheDataFunction = size_t (*)(const void* key, size_t key_size, void* value, size_t value_size,
                                                 void* userdata);
using WGPUDawnStoreCacheDataFunction = void (*)(const void* key, size_t key_size, const void* value,
                                                size_t value_size, void* userdata);
// Takes effect when the device descriptor's nextInChain points at its chain member. Since chain is
// the first member, its address is also the address of the whole struct, which is how the library
// gets from the one to the other.
struct WGPUDawnCacheDeviceDescriptor {
  // The tag tells the library which struct lies behind the pointer, so it must match this type.
  // The header takes 16 bytes: the next pointer, the 4-byte tag and 4 of padding.
  WGPUChainedStruct chain{nullptr, WGPUSType::DawnCacheDeviceDescriptor};
  WGPUStringView isolationKey;
  WGPUDawnLoadCacheDataFunction loadDataFunction = nullptr;
  WGPUDawnStoreCacheDataFunction storeDataFunction = nullptr;
  // Handed back as the userdata argument of both functions. What it points to must live for as
  // long as the device may call them.
  void* functionUserdata = nullptr;
};
ORV_GPU_SIZE(WGPUDawnCacheDeviceDescriptor, 56);
ORV_GPU_OFFSET(WGPUDawnCacheDeviceDescriptor, isolationKey, 16);
ORV_GPU_OFFSET(WGPUDawnCacheDeviceDescriptor, loadDataFunction, 32);
ORV_GPU_OFFSET(WGPUDawnCacheDeviceDescriptor, storeDataFunction, 40);
ORV_GPU_OFFSET(WGPUDawnCacheDeviceDescriptor, functionUserdata, 48);

// ---- Buffers, textures and samplers ----------------------------------------

struct WGPUBufferDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
  // None is not a usable value: a buffer needs at least one usage, and later operations are
  // checked against the ones given here. The flags are 64 bits wide, which is why size starts at
  // 32.
  WGPUBufferUsage usage = WGPUBufferUsage_None;
  uint64_t size = 0;
  // When set, the buffer starts out mapped and can be filled without a staging copy. Its size must
  // then be a multiple of 4, and it must be unmapped before a submitted command uses it.
  WGPUBool mappedAtCreation = 0;
};
ORV_GPU_SIZE(WGPUBufferDescriptor, 48);
ORV_GPU_OFFSET(WGPUBufferDescriptor, label, 8);
ORV_GPU_OFFSET(WGPUBufferDescriptor, usage, 24);
ORV_GPU_OFFSET(WGPUBufferDescriptor, size, 32);
ORV_GPU_OFFSET(WGPUBufferDescriptor, mappedAtCreation, 40);

struct WGPUExtent3D {
  // Has no useful default and must be set. Height and depth default to 1, so {640, 480} describes
  // a single 2D image of that size.
  uint32_t width = 0;
  uint32_t height = 1;
  uint32_t depthOrArrayLayers = 1;
};
// Made of 32-bit fields alone, so it needs just 4-byte alignment and can sit at offset 36 in the
// texture descriptor, right after the dimension.
ORV_GPU_SIZE(WGPUExtent3D, 12);
ORV_GPU_OFFSET(WGPUExtent3D, height, 4);
ORV_GPU_OFFSET(WGPUExtent3D, depthOrArrayLayers, 8);

struct WGPUOrigin3D {
  uint32_t x = 0;
  uint32_t y = 0;
  // Selects the depth slice of a 3D texture or the layer of a 2D array; x and y count texels.
  uint32_t z = 0;
};
ORV_GPU_SIZE(WGPUOrigin3D, 12);
ORV_GPU_OFFSET(WGPUOrigin3D, y, 4);
ORV_GPU_OFFSET(WGPUOrigin3D, z, 8);

struct WGPUTextureDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
  WGPUTextureUsage usage = WGPUTextureUsage_None;
  WGPUTextureDimension dimension = WGPUTextureDimension::D2;
  WGPUExtent3D size;
  WGPUTextureFormat format = WGPUTextureFormat::Undefined;
  // A real count, not "undefined", so a mip chain has to be asked for. A full chain for 1024 by
  // 1024 has 11 levels, from 1024 down to 1.
  uint32_t mipLevelCount = 1;
  // WebGPU accepts 1 or 4. It must equal the multisample count of the pipelines that draw into the
  // texture.
  uint32_t sampleCount = 1;
  // Lists formats besides the texture's own that its views may use, such as the sRGB twin of a
  // plain format. Views in the texture's own format need no entry.
  size_t viewFormatCount = 0;
  const WGPUTextureFormat* viewFormats = nullptr;
};
ORV_GPU_SIZE(WGPUTextureDescriptor, 80);
ORV_GPU_OFFSET(WGPUTextureDescriptor, label, 8);
ORV_GPU_OFFSET(WGPUTextureDescriptor, usage, 24);
ORV_GPU_OFFSET(WGPUTextureDescriptor, dimension, 32);
ORV_GPU_OFFSET(WGPUTextureDescriptor, size, 36);
ORV_GPU_OFFSET(WGPUTextureDescriptor, format, 48);
ORV_GPU_OFFSET(WGPUTextureDescriptor, mipLevelCount, 52);
ORV_GPU_OFFSET(WGPUTextureDescriptor, sampleCount, 56);
ORV_GPU_OFFSET(WGPUTextureDescriptor, viewFormatCount, 64);
ORV_GPU_OFFSET(WGPUTextureDescriptor, viewFormats, 72);

// Chained to a texture descriptor: the view dimension its texture bindings use.
// Needed for cube textures at the compatibility feature level; accepted at core.
struct WGPUTextureBindingViewDimensionDescriptor {
  // The tag by which the library recognises this struct when it walks the texture descriptor's
  // chain.
  WGPUChainedStruct chain{nullptr, WGPUSType::TextureBindingViewDimensionDescriptor};
  WGPUTextureViewDimension textureBindingViewDimension = WGPUTextureViewDimension::Undefined;
};
ORV_GPU_SIZE(WGPUTextureBindingViewDimensionDescriptor, 24);
ORV_GPU_OFFSET(WGPUTextureBindingViewDimensionDescriptor, textureBindingViewDimension, 16);

struct WGPUTextureViewDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
  // Undefined takes the texture's own format.
  WGPUTextureFormat format = WGPUTextureFormat::Undefined;
  // Undefined derives the dimension from the texture: a 2D texture with one layer gives a 2D view,
  // one with more layers a 2D array. A cube view therefore has to be asked for by name.
  WGPUTextureViewDimension dimension = WGPUTextureViewDimension::Undefined;
  uint32_t baseMipLevel = 0;
  // The default covers the levels left after baseMipLevel: with base 2 in a texture of 5 levels
  // the view has 3.
  uint32_t mipLevelCount = WGPU_MIP_LEVEL_COUNT_UNDEFINED;
  uint32_t baseArrayLayer = 0;
  // The default depends on the view dimension: 1 layer for a plain 2D view, 6 for a cube, and for
  // array views the layers left after baseArrayLayer.
  uint32_t arrayLayerCount = WGPU_ARRAY_LAYER_COUNT_UNDEFINED;
  WGPUTextureAspect aspect = WGPUTextureAspect::All;
  // None makes the view inherit the texture's usages; other values must be a subset of them. The
  // 64-bit flags start at 56, after 4 bytes of padding behind aspect.
  WGPUTextureUsage usage = WGPUTextureUsage_None;
};
ORV_GPU_SIZE(WGPUTextureViewDescriptor, 64);
ORV_GPU_OFFSET(WGPUTextureViewDescriptor, label, 8);
ORV_GPU_OFFSET(WGPUTextureViewDescriptor, format, 24);
ORV_GPU_OFFSET(WGPUTextureViewDescriptor, dimension, 28);
ORV_GPU_OFFSET(WGPUTextureViewDescriptor, baseMipLevel, 32);
ORV_GPU_OFFSET(WGPUTextureViewDescriptor, mipLevelCount, 36);
ORV_GPU_OFFSET(WGPUTextureViewDescriptor, baseArrayLayer, 40);
ORV_GPU_OFFSET(WGPUTextureViewDescriptor, arrayLayerCount, 44);
ORV_GPU_OFFSET(WGPUTextureViewDescriptor, aspect, 48);
ORV_GPU_OFFSET(WGPUTextureViewDescriptor, usage, 56);

struct WGPUSamplerDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
  WGPUAddressMode addressModeU = WGPUAddressMode::ClampToEdge;
  WGPUAddressMode addressModeV = WGPUAddressMode::ClampToEdge;
  WGPUAddressMode addressModeW = WGPUAddressMode::ClampToEdge;
  // All three filters default to nearest, so smooth scaling needs Linear set explicitly.
  WGPUFilterMode magFilter = WGPUFilterMode::Nearest;
  WGPUFilterMode minFilter = WGPUFilterMode::Nearest;
  WGPUMipmapFilterMode mipmapFilter = WGPUMipmapFilterMode::Nearest;
  float lodMinClamp = 0.0f;
  // High enough to cut nothing off: a texture whose side fits in 32 bits has at most 32 levels,
  // numbered 0 to 31.
  float lodMaxClamp = 32.0f;
  // Undefined makes an ordinary sampler. Another value makes a comparison sampler, which fits only
  // a binding declared for comparison.
  WGPUCompareFunction compare = WGPUCompareFunction::Undefined;
  // The one 16-bit field here, followed by 2 bytes of padding up to 64. Values above 1 require all
  // three filters to be linear.
  uint16_t maxAnisotropy = 1;
};
ORV_GPU_SIZE(WGPUSamplerDescriptor, 64);
ORV_GPU_OFFSET(WGPUSamplerDescriptor, label, 8);
ORV_GPU_OFFSET(WGPUSamplerDescriptor, addressModeU, 24);
ORV_GPU_OFFSET(WGPUSamplerDescriptor, addressModeV, 28);
ORV_GPU_OFFSET(WGPUSamplerDescriptor, addressModeW, 32);
ORV_GPU_OFFSET(WGPUSamplerDescriptor, magFilter, 36);
ORV_GPU_OFFSET(WGPUSamplerDescriptor, minFilter, 40);
ORV_GPU_OFFSET(WGPUSamplerDescriptor, mipmapFilter, 44);
ORV_GPU_OFFSET(WGPUSamplerDescriptor, lodMinClamp, 48);
ORV_GPU_OFFSET(WGPUSamplerDescriptor, lodMaxClamp, 52);
ORV_GPU_OFFSET(WGPUSamplerDescriptor, compare, 56);
ORV_GPU_OFFSET(WGPUSamplerDescriptor, maxAnisotropy, 60);

// ---- Shaders ---------------------------------------------------------------

struct WGPUShaderModuleDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
};
ORV_GPU_SIZE(WGPUShaderModuleDescriptor, 24);
ORV_GPU_OFFSET(WGPUShaderModuleDescriptor, label, 8);

// Chained to a shader-module descriptor: the WGSL source.
struct WGPUShaderSourceWGSL {
  WGPUChainedStruct chain{nullptr, WGPUSType::ShaderSourceWGSL};
  // Borrowed text, so it has to stay valid until the call that creates the module returns.
  WGPUStringView code;
};
ORV_GPU_SIZE(WGPUShaderSourceWGSL, 32);
ORV_GPU_OFFSET(WGPUShaderSourceWGSL, code, 16);

// Line and column count from 1; offset and length are bytes of the source.
struct WGPUCompilationMessage {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView message;
  WGPUCompilationMessageType type{};
  // A line and position of 0 mean that the message belongs to no particular place in the source.
  uint64_t lineNum = 0;
  uint64_t linePos = 0;
  uint64_t offset = 0;
  uint64_t length = 0;
};
ORV_GPU_SIZE(WGPUCompilationMessage, 64);
ORV_GPU_OFFSET(WGPUCompilationMessage, message, 8);
ORV_GPU_OFFSET(WGPUCompilationMessage, type, 24);
ORV_GPU_OFFSET(WGPUCompilationMessage, lineNum, 32);
ORV_GPU_OFFSET(WGPUCompilationMessage, linePos, 40);
ORV_GPU_OFFSET(WGPUCompilationMessage, offset, 48);
ORV_GPU_OFFSET(WGPUCompilationMessage, length, 56);

struct WGPUCompilationInfo {
  const WGPUChainedStruct* nextInChain = nullptr;
  size_t messageCount = 0;
  // The array belongs to the library and is valid during the callback that delivers it, so copy
  // out what is needed later. Elements lie 64 bytes apart, the size checked above: the third
  // message starts at byte 128.
  const WGPUCompilationMessage* messages = nullptr;
};
ORV_GPU_SIZE(WGPUCompilationInfo, 24);
ORV_GPU_OFFSET(WGPUCompilationInfo, messageCount, 8);
ORV_GPU_OFFSET(WGPUCompilationInfo, messages, 16);

// ---- Bindings --------------------------------------------------------------

struct WGPUBufferBindingLayout {
  const WGPUChainedStruct* nextInChain = nullptr;
  // Says that the entry holding this layout is not a buffer binding. This differs from
  // "undefined", which would declare a buffer of the default type.
  WGPUBufferBindingType type = WGPUBufferBindingType::BindingNotUsed;
  // When set, the offset is supplied each time the bind group is set, so one group can step
  // through many blocks of a buffer.
  WGPUBool hasDynamicOffset = 0;
  // 0 postpones the size check to draw time; a real size lets it happen once, when the bind group
  // is created.
  uint64_t minBindingSize = 0;
};
ORV_GPU_SIZE(WGPUBufferBindingLayout, 24);
ORV_GPU_OFFSET(WGPUBufferBindingLayout, type, 8);
ORV_GPU_OFFSET(WGPUBufferBindingLayout, hasDynamicOffset, 12);
ORV_GPU_OFFSET(WGPUBufferBindingLayout, minBindingSize, 16);

struct WGPUSamplerBindingLayout {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUSamplerBindingType type = WGPUSamplerBindingType::BindingNotUsed;
};
ORV_GPU_SIZE(WGPUSamplerBindingLayout, 16);
ORV_GPU_OFFSET(WGPUSamplerBindingLayout, type, 8);

struct WGPUTextureBindingLayout {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUTextureSampleType sampleType = WGPUTextureSampleType::BindingNotUsed;
  // Undefined means a plain 2D view once the binding is in use, so cube and array textures must
  // state their dimension.
  WGPUTextureViewDimension viewDimension = WGPUTextureViewDimension::Undefined;
  WGPUBool multisampled = 0;
};
ORV_GPU_SIZE(WGPUTextureBindingLayout, 24);
ORV_GPU_OFFSET(WGPUTextureBindingLayout, sampleType, 8);
ORV_GPU_OFFSET(WGPUTextureBindingLayout, viewDimension, 12);
ORV_GPU_OFFSET(WGPUTextureBindingLayout, multisampled, 16);

struct WGPUStorageTextureBindingLayout {
  const WGPUChainedStruct* nextInChain = nullptr;
  // If this is set, format must be set as well, because a storage texture binding has no default
  // format.
  WGPUStorageTextureAccess access = WGPUStorageTextureAccess::BindingNotUsed;
  WGPUTextureFormat format = WGPUTextureFormat::Undefined;
  WGPUTextureViewDimension viewDimension = WGPUTextureViewDimension::Undefined;
};
ORV_GPU_SIZE(WGPUStorageTextureBindingLayout, 24);
ORV_GPU_OFFSET(WGPUStorageTextureBindingLayout, access, 8);
ORV_GPU_OFFSET(WGPUStorageTextureBindingLayout, format, 12);
ORV_GPU_OFFSET(WGPUStorageTextureBindingLayout, viewDimension, 16);

// Exactly one of buffer, sampler, texture and storageTexture is used.
struct WGPUBindGroupLayoutEntry {
  const WGPUChainedStruct* nextInChain = nullptr;
  // The number in the shader's @binding attribute. The bind group entry that fills this slot
  // carries the same number, and the two are matched by it rather than by array position.
  uint32_t binding = 0;
  // None hides the binding from the shaders, so set a bit for each stage that reads it.
  WGPUShaderStage visibility = WGPUShaderStage_None;
  // 0 leaves it an ordinary single binding rather than an array.
  uint32_t bindingArraySize = 0;
  // All four layouts are present in memory whichever is used: 24 bytes from 32, 16 from 56, 24
  // from 72 and 24 from 96, ending at 120. Their BindingNotUsed defaults let the caller fill in
  // one and leave the rest alone.
  WGPUBufferBindingLayout buffer;
  WGPUSamplerBindingLayout sampler;
  WGPUTextureBindingLayout texture;
  WGPUStorageTextureBindingLayout storageTexture;
};
ORV_GPU_SIZE(WGPUBindGroupLayoutEntry, 120);
ORV_GPU_OFFSET(WGPUBindGroupLayoutEntry, binding, 8);
ORV_GPU_OFFSET(WGPUBindGroupLayoutEntry, visibility, 16);
ORV_GPU_OFFSET(WGPUBindGroupLayoutEntry, bindingArraySize, 24);
ORV_GPU_OFFSET(WGPUBindGroupLayoutEntry, buffer, 32);
ORV_GPU_OFFSET(WGPUBindGroupLayoutEntry, sampler, 56);
ORV_GPU_OFFSET(WGPUBindGroupLayoutEntry, texture, 72);
ORV_GPU_OFFSET(WGPUBindGroupLayoutEntry, storageTexture, 96);

struct WGPUBindGroupLayoutDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
  size_t entryCount = 0;
  // The order of the entries is free, but two of them may not share a binding number.
  const WGPUBindGroupLayoutEntry* entries = nullptr;
};
ORV_GPU_SIZE(WGPUBindGroupLayoutDescriptor, 40);
ORV_GPU_OFFSET(WGPUBindGroupLayoutDescriptor, entryCount, 24);
ORV_GPU_OFFSET(WGPUBindGroupLayoutDescriptor, entries, 32);

// One of buffer (with offset and size), sampler and textureView is set.
struct WGPUBindGroupEntry {
  const WGPUChainedStruct* nextInChain = nullptr;
  uint32_t binding = 0;
  WGPUBuffer buffer = nullptr;
  // Must be a multiple of the device's minimum offset alignment for the kind of buffer binding; 0
  // fits in any case.
  uint64_t offset = 0;
  // By default the binding runs from offset to the end of the buffer. Give a size when binding one
  // block out of a larger buffer.
  uint64_t size = WGPU_WHOLE_SIZE;
  WGPUSampler sampler = nullptr;
  WGPUTextureView textureView = nullptr;
};
ORV_GPU_SIZE(WGPUBindGroupEntry, 56);
ORV_GPU_OFFSET(WGPUBindGroupEntry, binding, 8);
ORV_GPU_OFFSET(WGPUBindGroupEntry, buffer, 16);
ORV_GPU_OFFSET(WGPUBindGroupEntry, offset, 24);
ORV_GPU_OFFSET(WGPUBindGroupEntry, size, 32);
ORV_GPU_OFFSET(WGPUBindGroupEntry, sampler, 40);
ORV_GPU_OFFSET(WGPUBindGroupEntry, textureView, 48);

struct WGPUBindGroupDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
  // The entries must fill exactly the bindings this layout declares, with none missing and none
  // extra.
  WGPUBindGroupLayout layout = nullptr;
  size_t entryCount = 0;
  const WGPUBindGroupEntry* entries = nullptr;
};
ORV_GPU_SIZE(WGPUBindGroupDescriptor, 48);
ORV_GPU_OFFSET(WGPUBindGroupDescriptor, layout, 24);
ORV_GPU_OFFSET(WGPUBindGroupDescriptor, entryCount, 32);
ORV_GPU_OFFSET(WGPUBindGroupDescriptor, entries, 40);

struct WGPUPipelineLayoutDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
  size_t bindGroupLayoutCount = 0;
  // The position in the array is the group number: element 0 describes @group(0), element 1
  // @group(1).
  const WGPUBindGroupLayout* bindGroupLayouts = nullptr;
  // Bytes of immediate data the shaders may use, up to the device's maxImmediateSize; 0 means
  // none.
  uint32_t immediateSize = 0;
};
ORV_GPU_SIZE(WGPUPipelineLayoutDescriptor, 48);
ORV_GPU_OFFSET(WGPUPipelineLayoutDescriptor, bindGroupLayoutCount, 24);
ORV_GPU_OFFSET(WGPUPipelineLayoutDescriptor, bindGroupLayouts, 32);
ORV_GPU_OFFSET(WGPUPipelineLayoutDescriptor, immediateSize, 40);

// ---- Render pipelines ------------------------------------------------------

struct WGPUConstantEntry {
  const WGPUChainedStruct* nextInChain = nullptr;
  // Name of the shader's override constant, or its numeric @id written as text.
  WGPUStringView key;
  // Travels as a double whatever the constant's type is, and is converted to that type when the
  // pipeline is created.
  double value = 0.0;
};
ORV_GPU_SIZE(WGPUConstantEntry, 32);
ORV_GPU_OFFSET(WGPUConstantEntry, key, 8);
ORV_GPU_OFFSET(WGPUConstantEntry, value, 24);

struct WGPUVertexAttribute {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUVertexFormat format{};
  // Counted from the start of the vertex, not of the buffer. With two floats of position followed
  // by four of colour, the offsets are 0 and 8 and the layout's arrayStride is 24.
  uint64_t offset = 0;
  // Must equal the @location number of the vertex shader input that receives the attribute.
  uint32_t shaderLocation = 0;
};
ORV_GPU_SIZE(WGPUVertexAttribute, 32);
ORV_GPU_OFFSET(WGPUVertexAttribute, format, 8);
ORV_GPU_OFFSET(WGPUVertexAttribute, offset, 16);
ORV_GPU_OFFSET(WGPUVertexAttribute, shaderLocation, 24);

struct WGPUVertexBufferLayout {
  const WGPUChainedStruct* nextInChain = nullptr;
  // Undefined advances once per vertex; data that changes per instance needs Instance set.
  WGPUVertexStepMode stepMode = WGPUVertexStepMode::Undefined;
  // Bytes from one element to the next, a multiple of 4. Left at 0, every vertex reads the same
  // element.
  uint64_t arrayStride = 0;
  size_t attributeCount = 0;
  const WGPUVertexAttribute* attributes = nullptr;
};
ORV_GPU_SIZE(WGPUVertexBufferLayout, 40);
ORV_GPU_OFFSET(WGPUVertexBufferLayout, stepMode, 8);
ORV_GPU_OFFSET(WGPUVertexBufferLayout, arrayStride, 16);
ORV_GPU_OFFSET(WGPUVertexBufferLayout, attributeCount, 24);
ORV_GPU_OFFSET(WGPUVertexBufferLayout, attributes, 32);

struct WGPUVertexState {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUShaderModule module = nullptr;
  WGPUStringView entryPoint;
  size_t constantCount = 0;
  const WGPUConstantEntry* constants = nullptr;
  size_t bufferCount = 0;
  // The position in the array is the slot number used when a vertex buffer is set during the pass.
  const WGPUVertexBufferLayout* buffers = nullptr;
};
ORV_GPU_SIZE(WGPUVertexState, 64);
ORV_GPU_OFFSET(WGPUVertexState, module, 8);
ORV_GPU_OFFSET(WGPUVertexState, entryPoint, 16);
ORV_GPU_OFFSET(WGPUVertexState, constantCount, 32);
ORV_GPU_OFFSET(WGPUVertexState, constants, 40);
ORV_GPU_OFFSET(WGPUVertexState, bufferCount, 48);
ORV_GPU_OFFSET(WGPUVertexState, buffers, 56);

struct WGPUPrimitiveState {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUPrimitiveTopology topology = WGPUPrimitiveTopology::TriangleList;
  // Needed just for strip topologies drawn with indices, where it fixes the index value that
  // restarts a strip. Leave it undefined for lists.
  WGPUIndexFormat stripIndexFormat = WGPUIndexFormat::Undefined;
  WGPUFrontFace frontFace = WGPUFrontFace::CCW;
  // Nothing is culled by default, so the winding of the triangles has no effect on what is drawn
  // until this is changed.
  WGPUCullMode cullMode = WGPUCullMode::None;
  WGPUBool unclippedDepth = 0;
};
ORV_GPU_SIZE(WGPUPrimitiveState, 32);
ORV_GPU_OFFSET(WGPUPrimitiveState, topology, 8);
ORV_GPU_OFFSET(WGPUPrimitiveState, stripIndexFormat, 12);
ORV_GPU_OFFSET(WGPUPrimitiveState, frontFace, 16);
ORV_GPU_OFFSET(WGPUPrimitiveState, cullMode, 20);
ORV_GPU_OFFSET(WGPUPrimitiveState, unclippedDepth, 24);

// The program draws without depth or stencil attachments; this is declared
// for the pipeline descriptor's pointer and its layout is checked all the same.
struct WGPUStencilFaceState {
  // The four fields hold the library's 4-byte enum values as plain integers, with 0 for
  // "undefined".
  uint32_t compare = 0;
  uint32_t failOp = 0;
  uint32_t depthFailOp = 0;
  uint32_t passOp = 0;
};
ORV_GPU_SIZE(WGPUStencilFaceState, 16);

struct WGPUDepthStencilState {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUTextureFormat format = WGPUTextureFormat::Undefined;
  // Three states, so that "not set" can be told apart from false.
  WGPUOptionalBool depthWriteEnabled = WGPUOptionalBool::Undefined;
  WGPUCompareFunction depthCompare = WGPUCompareFunction::Undefined;
  // Two faces of 16 bytes each, at 20 and 36, bring the read mask to 52. The struct has no
  // padding, so the last float at 68 ends it at 72.
  WGPUStencilFaceState stencilFront;
  WGPUStencilFaceState stencilBack;
  uint32_t stencilReadMask = UINT32_MAX;
  uint32_t stencilWriteMask = UINT32_MAX;
  int32_t depthBias = 0;
  float depthBiasSlopeScale = 0.0f;
  float depthBiasClamp = 0.0f;
};
ORV_GPU_SIZE(WGPUDepthStencilState, 72);
ORV_GPU_OFFSET(WGPUDepthStencilState, depthWriteEnabled, 12);
ORV_GPU_OFFSET(WGPUDepthStencilState, stencilFront, 20);
ORV_GPU_OFFSET(WGPUDepthStencilState, stencilBack, 36);
ORV_GPU_OFFSET(WGPUDepthStencilState, stencilReadMask, 52);
ORV_GPU_OFFSET(WGPUDepthStencilState, depthBiasClamp, 68);

struct WGPUMultisampleState {
  const WGPUChainedStruct* nextInChain = nullptr;
  // Must match the sample count of the attachments drawn into; the default mask below lets every
  // sample be written.
  uint32_t count = 1;
  uint32_t mask = UINT32_MAX;
  WGPUBool alphaToCoverageEnabled = 0;
};
ORV_GPU_SIZE(WGPUMultisampleState, 24);
ORV_GPU_OFFSET(WGPUMultisampleState, count, 8);
ORV_GPU_OFFSET(WGPUMultisampleState, mask, 12);
ORV_GPU_OFFSET(WGPUMultisampleState, alphaToCoverageEnabled, 16);

struct WGPUBlendComponent {
  // The defaults compute source * 1 + destination * 0, which simply replaces the destination. With
  // SrcAlpha and OneMinusSrcAlpha instead, a source of 1.0 at alpha 0.25 over 0.5 gives 0.25 +
  // 0.375 = 0.625.
  WGPUBlendOperation operation = WGPUBlendOperation::Add;
  WGPUBlendFactor srcFactor = WGPUBlendFactor::One;
  WGPUBlendFactor dstFactor = WGPUBlendFactor::Zero;
};
ORV_GPU_SIZE(WGPUBlendComponent, 12);
ORV_GPU_OFFSET(WGPUBlendComponent, srcFactor, 4);
ORV_GPU_OFFSET(WGPUBlendComponent, dstFactor, 8);

struct WGPUBlendState {
  WGPUBlendComponent color;
  WGPUBlendComponent alpha;
};
ORV_GPU_SIZE(WGPUBlendState, 24);
ORV_GPU_OFFSET(WGPUBlendState, alpha, 12);

struct WGPUColorTargetState {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUTextureFormat format = WGPUTextureFormat::Undefined;
  // Null turns blending off for this target. The state pointed to must live until the pipeline has
  // been created.
  const WGPUBlendState* blend = nullptr;
  WGPUColorWriteMask writeMask = WGPUColorWriteMask_All;
};
ORV_GPU_SIZE(WGPUColorTargetState, 32);
ORV_GPU_OFFSET(WGPUColorTargetState, format, 8);
ORV_GPU_OFFSET(WGPUColorTargetState, blend, 16);
ORV_GPU_OFFSET(WGPUColorTargetState, writeMask, 24);

struct WGPUFragmentState {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUShaderModule module = nullptr;
  WGPUStringView entryPoint;
  size_t constantCount = 0;
  const WGPUConstantEntry* constants = nullptr;
  // Targets correspond by position to the fragment shader's @location outputs and to the colour
  // attachments of the pass, so order and formats must agree in all three.
  size_t targetCount = 0;
  const WGPUColorTargetState* targets = nullptr;
};
ORV_GPU_SIZE(WGPUFragmentState, 64);
ORV_GPU_OFFSET(WGPUFragmentState, module, 8);
ORV_GPU_OFFSET(WGPUFragmentState, entryPoint, 16);
ORV_GPU_OFFSET(WGPUFragmentState, targetCount, 48);
ORV_GPU_OFFSET(WGPUFragmentState, targets, 56);

struct WGPURenderPipelineDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
  // Null lets the library derive a layout from the shaders. Bind groups must then use layouts
  // obtained from that pipeline, so pipelines meant to share bind groups need an explicit one.
  WGPUPipelineLayout layout = nullptr;
  // The mandatory vertex, primitive and multisample states are embedded, while the optional
  // depth-stencil and fragment states are pointers that may be null. That gives 64 bytes from 32,
  // 32 from 96, a pointer at 128, 24 from 136 and the last pointer at 160.
  WGPUVertexState vertex;
  WGPUPrimitiveState primitive;
  const WGPUDepthStencilState* depthStencil = nullptr;
  WGPUMultisampleState multisample;
  const WGPUFragmentState* fragment = nullptr;
};
ORV_GPU_SIZE(WGPURenderPipelineDescriptor, 168);
ORV_GPU_OFFSET(WGPURenderPipelineDescriptor, label, 8);
ORV_GPU_OFFSET(WGPURenderPipelineDescriptor, layout, 24);
ORV_GPU_OFFSET(WGPURenderPipelineDescriptor, vertex, 32);
ORV_GPU_OFFSET(WGPURenderPipelineDescriptor, primitive, 96);
ORV_GPU_OFFSET(WGPURenderPipelineDescriptor, depthStencil, 128);
ORV_GPU_OFFSET(WGPURenderPipelineDescriptor, multisample, 136);
ORV_GPU_OFFSET(WGPURenderPipelineDescriptor, fragment, 160);

// ---- Passes and copies -----------------------------------------------------

struct WGPUCommandEncoderDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
};
ORV_GPU_SIZE(WGPUCommandEncoderDescriptor, 24);
ORV_GPU_OFFSET(WGPUCommandEncoderDescriptor, label, 8);

struct WGPUCommandBufferDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
};
ORV_GPU_SIZE(WGPUCommandBufferDescriptor, 24);
ORV_GPU_OFFSET(WGPUCommandBufferDescriptor, label, 8);

// Doubles, so one type can carry clear values for float and integer formats. The default is
// transparent black.
struct WGPUColor {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 0.0;
};
ORV_GPU_SIZE(WGPUColor, 32);
ORV_GPU_OFFSET(WGPUColor, a, 24);

struct WGPURenderPassColorAttachment {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUTextureView view = nullptr;
  // Must stay undefined unless the view is of a 3D texture, where it picks the slice to draw into.
  uint32_t depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
  // Single-sample view that receives the averaged result of a multisampled view at the end of the
  // pass; null skips the resolve.
  WGPUTextureView resolveTarget = nullptr;
  // Clear fills the view with clearValue before the first draw. To draw on top of earlier content
  // use Load, which ignores clearValue.
  WGPULoadOp loadOp = WGPULoadOp::Clear;
  WGPUStoreOp storeOp = WGPUStoreOp::Store;
  WGPUColor clearValue;
};
ORV_GPU_SIZE(WGPURenderPassColorAttachment, 72);
ORV_GPU_OFFSET(WGPURenderPassColorAttachment, view, 8);
ORV_GPU_OFFSET(WGPURenderPassColorAttachment, depthSlice, 16);
ORV_GPU_OFFSET(WGPURenderPassColorAttachment, resolveTarget, 24);
ORV_GPU_OFFSET(WGPURenderPassColorAttachment, loadOp, 32);
ORV_GPU_OFFSET(WGPURenderPassColorAttachment, storeOp, 36);
ORV_GPU_OFFSET(WGPURenderPassColorAttachment, clearValue, 40);

// Declared for the pass descriptor's pointers only; the program sets neither.
struct WGPURenderPassDepthStencilAttachment;
struct WGPUPassTimestampWrites;

struct WGPURenderPassDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
  size_t colorAttachmentCount = 0;
  const WGPURenderPassColorAttachment* colorAttachments = nullptr;
  // Null means the pass has no depth or stencil, so its pipelines must have a null depthStencil
  // too. The type is incomplete here, which is enough for a pointer but not for creating one.
  const WGPURenderPassDepthStencilAttachment* depthStencilAttachment = nullptr;
  WGPUQuerySet occlusionQuerySet = nullptr;
  const WGPUPassTimestampWrites* timestampWrites = nullptr;
};
ORV_GPU_SIZE(WGPURenderPassDescriptor, 64);
ORV_GPU_OFFSET(WGPURenderPassDescriptor, colorAttachmentCount, 24);
ORV_GPU_OFFSET(WGPURenderPassDescriptor, colorAttachments, 32);
ORV_GPU_OFFSET(WGPURenderPassDescriptor, depthStencilAttachment, 40);
ORV_GPU_OFFSET(WGPURenderPassDescriptor, occlusionQuerySet, 48);
ORV_GPU_OFFSET(WGPURenderPassDescriptor, timestampWrites, 56);

// Rows of a buffer copy must be a multiple of this many bytes apart.
inline constexpr uint32_t WGPU_COPY_BYTES_PER_ROW_ALIGNMENT = 256;
// May stay in place where a stride is not needed: for a copy one row high, or for the rows per
// image of a single layer.
inline constexpr uint32_t WGPU_COPY_STRIDE_UNDEFINED = UINT32_MAX;

struct WGPUTexelCopyBufferLayout {
  uint64_t offset = 0;
  // Round the row size up to the alignment above: 100 texels of 4 bytes are 400 bytes, so rows lie
  // 512 apart. The last row needs no padding, so 50 such rows take 49 * 512 + 400 = 25488 bytes.
  // Code reading the buffer must step by the padded stride.
  uint32_t bytesPerRow = WGPU_COPY_STRIDE_UNDEFINED;
  uint32_t rowsPerImage = WGPU_COPY_STRIDE_UNDEFINED;
};
ORV_GPU_SIZE(WGPUTexelCopyBufferLayout, 16);
ORV_GPU_OFFSET(WGPUTexelCopyBufferLayout, bytesPerRow, 8);
ORV_GPU_OFFSET(WGPUTexelCopyBufferLayout, rowsPerImage, 12);

struct WGPUTexelCopyBufferInfo {
  // Embedded at offset 0. This struct and the texture one below have no chain pointer, so they
  // cannot be extended.
  WGPUTexelCopyBufferLayout layout;
  WGPUBuffer buffer = nullptr;
};
ORV_GPU_SIZE(WGPUTexelCopyBufferInfo, 24);
ORV_GPU_OFFSET(WGPUTexelCopyBufferInfo, buffer, 16);

struct WGPUTexelCopyTextureInfo {
  WGPUTexture texture = nullptr;
  uint32_t mipLevel = 0;
  // Corner of the region within the chosen mip level, not within the full-size image. Its 4-byte
  // alignment lets it follow mipLevel at 12 without a gap.
  WGPUOrigin3D origin;
  WGPUTextureAspect aspect = WGPUTextureAspect::All;
};
ORV_GPU_SIZE(WGPUTexelCopyTextureInfo, 32);
ORV_GPU_OFFSET(WGPUTexelCopyTextureInfo, mipLevel, 8);
ORV_GPU_OFFSET(WGPUTexelCopyTextureInfo, origin, 12);
ORV_GPU_OFFSET(WGPUTexelCopyTextureInfo, aspect, 24);

// ---- Surfaces --------------------------------------------------------------

struct WGPUSurfaceDescriptor {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUStringView label;
};
ORV_GPU_SIZE(WGPUSurfaceDescriptor, 24);
ORV_GPU_OFFSET(WGPUSurfaceDescriptor, label, 8);

// Chained to a surface descriptor: an X11 window through Xlib.
struct WGPUSurfaceSourceXlibWindow {
  WGPUChainedStruct chain{nullptr, WGPUSType::SurfaceSourceXlibWindow};
  // An untyped pointer, so this header does not need Xlib's. The connection must stay open for as
  // long as the surface is in use.
  void* display = nullptr;  // Display*
  uint64_t window = 0;      // Window (an XID)
};
ORV_GPU_SIZE(WGPUSurfaceSourceXlibWindow, 32);
ORV_GPU_OFFSET(WGPUSurfaceSourceXlibWindow, display, 16);
ORV_GPU_OFFSET(WGPUSurfaceSourceXlibWindow, window, 24);

// Filled by the library; its lists are freed with SurfaceCapabilitiesFreeMembers.
struct WGPUSurfaceCapabilities {
  WGPUChainedStruct* nextInChain = nullptr;
  // The usages the surface supports; the usage in a surface configuration must be chosen from
  // these.
  WGPUTextureUsage usages = WGPUTextureUsage_None;
  size_t formatCount = 0;
  // Ordered by preference, so the first entry is the natural choice. The list belongs to the
  // library, so copy the chosen value out before freeing the struct's members.
  const WGPUTextureFormat* formats = nullptr;
  size_t presentModeCount = 0;
  const WGPUPresentMode* presentModes = nullptr;
  size_t alphaModeCount = 0;
  const WGPUCompositeAlphaMode* alphaModes = nullptr;
};
ORV_GPU_SIZE(WGPUSurfaceCapabilities, 64);
ORV_GPU_OFFSET(WGPUSurfaceCapabilities, usages, 8);
ORV_GPU_OFFSET(WGPUSurfaceCapabilities, formatCount, 16);
ORV_GPU_OFFSET(WGPUSurfaceCapabilities, formats, 24);
ORV_GPU_OFFSET(WGPUSurfaceCapabilities, presentModeCount, 32);
ORV_GPU_OFFSET(WGPUSurfaceCapabilities, presentModes, 40);
ORV_GPU_OFFSET(WGPUSurfaceCapabilities, alphaModeCount, 48);
ORV_GPU_OFFSET(WGPUSurfaceCapabilities, alphaModes, 56);

struct WGPUSurfaceConfiguration {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUDevice device = nullptr;
  WGPUTextureFormat format = WGPUTextureFormat::Undefined;
  // Enough for drawing. Copying a frame back out also needs the copy-source usage, if the surface
  // offers it.
  WGPUTextureUsage usage = WGPUTextureUsage_RenderAttachment;
  // Size in pixels. Both must be set to non-zero values, and the surface configured again when the
  // window changes size.
  uint32_t width = 0;
  uint32_t height = 0;
  size_t viewFormatCount = 0;
  const WGPUTextureFormat* viewFormats = nullptr;
  WGPUCompositeAlphaMode alphaMode = WGPUCompositeAlphaMode::Auto;
  // Fifo waits for the display's refresh and is the mode a surface can be relied on to support;
  // check the capabilities before choosing another.
  WGPUPresentMode presentMode = WGPUPresentMode::Fifo;
};
ORV_GPU_SIZE(WGPUSurfaceConfiguration, 64);
ORV_GPU_OFFSET(WGPUSurfaceConfiguration, device, 8);
ORV_GPU_OFFSET(WGPUSurfaceConfiguration, format, 16);
ORV_GPU_OFFSET(WGPUSurfaceConfiguration, usage, 24);
ORV_GPU_OFFSET(WGPUSurfaceConfiguration, width, 32);
ORV_GPU_OFFSET(WGPUSurfaceConfiguration, height, 36);
ORV_GPU_OFFSET(WGPUSurfaceConfiguration, viewFormatCount, 40);
ORV_GPU_OFFSET(WGPUSurfaceConfiguration, viewFormats, 48);
ORV_GPU_OFFSET(WGPUSurfaceConfiguration, alphaMode, 56);
ORV_GPU_OFFSET(WGPUSurfaceConfiguration, presentMode, 60);

// The texture is the caller's reference: release it after presenting.
struct WGPUSurfaceTexture {
  WGPUChainedStruct* nextInChain = nullptr;
  WGPUTexture texture = nullptr;
  // Look at this before touching the texture, which is null when none could be acquired. An
  // outdated or lost surface has to be configured or created again first.
  WGPUSurfaceGetCurrentTextureStatus status{};
};
ORV_GPU_SIZE(WGPUSurfaceTexture, 24);
ORV_GPU_OFFSET(WGPUSurfaceTexture, texture, 8);
ORV_GPU_OFFSET(WGPUSurfaceTexture, status, 16);

}  // namespace orvessa::render::gpu
