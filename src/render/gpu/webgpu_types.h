#pragma once
// Opaque handles, strings, futures and callback records of the GPU library's C
// API. The descriptor structs are in webgpu_structs.h.
//
// Every struct here and there is passed to a library built elsewhere, so its
// size and every offset the program writes are checked against the library's
// own layout (read from its debug information) with static_assert.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "render/gpu/webgpu_enums.h"

// Checks one struct's size, and the offset of one of its fields.
#define ORV_GPU_SIZE(Type, bytes) static_assert(sizeof(Type) == (bytes), #Type " does not match the GPU library")
#define ORV_GPU_OFFSET(Type, field, bytes) \
  static_assert(offsetof(Type, field) == (bytes), #Type "." #field " does not match the GPU library")

namespace orvessa::render::gpu {

// ---- Opaque handles --------------------------------------------------------

#define ORV_GPU_HANDLE(Name) \
  struct Name##Impl;         \
  using Name = Name##Impl*

ORV_GPU_HANDLE(WGPUInstance);
ORV_GPU_HANDLE(WGPUAdapter);
ORV_GPU_HANDLE(WGPUDevice);
ORV_GPU_HANDLE(WGPUQueue);
ORV_GPU_HANDLE(WGPUBuffer);
ORV_GPU_HANDLE(WGPUTexture);
ORV_GPU_HANDLE(WGPUTextureView);
ORV_GPU_HANDLE(WGPUSampler);
ORV_GPU_HANDLE(WGPUShaderModule);
ORV_GPU_HANDLE(WGPUBindGroupLayout);
ORV_GPU_HANDLE(WGPUBindGroup);
ORV_GPU_HANDLE(WGPUPipelineLayout);
ORV_GPU_HANDLE(WGPURenderPipeline);
ORV_GPU_HANDLE(WGPUCommandEncoder);
ORV_GPU_HANDLE(WGPUCommandBuffer);
ORV_GPU_HANDLE(WGPURenderPassEncoder);
ORV_GPU_HANDLE(WGPUQuerySet);
ORV_GPU_HANDLE(WGPUSurface);

#undef ORV_GPU_HANDLE

// ---- Strings ---------------------------------------------------------------

// A string that is not necessarily NUL-terminated; `length` SIZE_MAX means it is.
struct WGPUStringView {
  const char* data = nullptr;
  size_t length = SIZE_MAX;
};
ORV_GPU_SIZE(WGPUStringView, 16);
ORV_GPU_OFFSET(WGPUStringView, length, 8);

// A view of our text for the library; the text must outlive the call.
inline WGPUStringView to_wgpu(std::string_view text) { return WGPUStringView{text.data(), text.size()}; }

// The library's text as a view; empty for a null string.
inline std::string_view from_wgpu(WGPUStringView s) {
  if (!s.data) return {};
  if (s.length == SIZE_MAX) return std::string_view(s.data);
  return std::string_view(s.data, s.length);
}

// ---- Chained structs -------------------------------------------------------

struct WGPUChainedStruct {
  const WGPUChainedStruct* next = nullptr;
  WGPUSType sType{};
};
ORV_GPU_SIZE(WGPUChainedStruct, 16);
ORV_GPU_OFFSET(WGPUChainedStruct, sType, 8);

// ---- Futures ---------------------------------------------------------------

struct WGPUFuture {
  uint64_t id = 0;
};
ORV_GPU_SIZE(WGPUFuture, 8);

struct WGPUFutureWaitInfo {
  WGPUFuture future;
  WGPUBool completed = 0;
};
ORV_GPU_SIZE(WGPUFutureWaitInfo, 16);
ORV_GPU_OFFSET(WGPUFutureWaitInfo, completed, 8);

// ---- Callbacks -------------------------------------------------------------
// Each asynchronous call takes its callback record by value. `userdata1` and
// `userdata2` are handed back unchanged.

struct WGPUCompilationInfo;

using WGPURequestAdapterCallback = void (*)(WGPURequestAdapterStatus status, WGPUAdapter adapter,
                                            WGPUStringView message, void* userdata1, void* userdata2);
using WGPURequestDeviceCallback = void (*)(WGPURequestDeviceStatus status, WGPUDevice device, WGPUStringView message,
                                           void* userdata1, void* userdata2);
using WGPUBufferMapCallback = void (*)(WGPUMapAsyncStatus status, WGPUStringView message, void* userdata1,
                                       void* userdata2);
using WGPUQueueWorkDoneCallback = void (*)(WGPUQueueWorkDoneStatus status, WGPUStringView message, void* userdata1,
                                           void* userdata2);
using WGPUCompilationInfoCallback = void (*)(WGPUCompilationInfoRequestStatus status,
                                             const WGPUCompilationInfo* info, void* userdata1, void* userdata2);
using WGPUCreateRenderPipelineAsyncCallback = void (*)(WGPUCreatePipelineAsyncStatus status,
                                                       WGPURenderPipeline pipeline, WGPUStringView message,
                                                       void* userdata1, void* userdata2);
using WGPUPopErrorScopeCallback = void (*)(WGPUPopErrorScopeStatus status, WGPUErrorType type,
                                           WGPUStringView message, void* userdata1, void* userdata2);
using WGPUUncapturedErrorCallback = void (*)(const WGPUDevice* device, WGPUErrorType type, WGPUStringView message,
                                             void* userdata1, void* userdata2);
using WGPUDeviceLostCallback = void (*)(const WGPUDevice* device, WGPUDeviceLostReason reason,
                                        WGPUStringView message, void* userdata1, void* userdata2);

// The common shape of every callback record that has a mode.
template <class Callback>
struct WGPUCallbackInfo {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUCallbackMode mode{};
  Callback callback = nullptr;
  void* userdata1 = nullptr;
  void* userdata2 = nullptr;
};

using WGPURequestAdapterCallbackInfo = WGPUCallbackInfo<WGPURequestAdapterCallback>;
using WGPURequestDeviceCallbackInfo = WGPUCallbackInfo<WGPURequestDeviceCallback>;
using WGPUBufferMapCallbackInfo = WGPUCallbackInfo<WGPUBufferMapCallback>;
using WGPUQueueWorkDoneCallbackInfo = WGPUCallbackInfo<WGPUQueueWorkDoneCallback>;
using WGPUCompilationInfoCallbackInfo = WGPUCallbackInfo<WGPUCompilationInfoCallback>;
using WGPUPopErrorScopeCallbackInfo = WGPUCallbackInfo<WGPUPopErrorScopeCallback>;
using WGPUCreateRenderPipelineAsyncCallbackInfo = WGPUCallbackInfo<WGPUCreateRenderPipelineAsyncCallback>;
using WGPUDeviceLostCallbackInfo = WGPUCallbackInfo<WGPUDeviceLostCallback>;

ORV_GPU_SIZE(WGPURequestAdapterCallbackInfo, 40);
ORV_GPU_OFFSET(WGPURequestAdapterCallbackInfo, mode, 8);
ORV_GPU_OFFSET(WGPURequestAdapterCallbackInfo, callback, 16);
ORV_GPU_OFFSET(WGPURequestAdapterCallbackInfo, userdata1, 24);
ORV_GPU_OFFSET(WGPURequestAdapterCallbackInfo, userdata2, 32);
ORV_GPU_SIZE(WGPURequestDeviceCallbackInfo, 40);
ORV_GPU_SIZE(WGPUBufferMapCallbackInfo, 40);
ORV_GPU_SIZE(WGPUQueueWorkDoneCallbackInfo, 40);
ORV_GPU_SIZE(WGPUCompilationInfoCallbackInfo, 40);
ORV_GPU_SIZE(WGPUPopErrorScopeCallbackInfo, 40);
ORV_GPU_SIZE(WGPUCreateRenderPipelineAsyncCallbackInfo, 40);
ORV_GPU_SIZE(WGPUDeviceLostCallbackInfo, 40);

// The uncaptured-error record has no mode: the library calls it whenever an
// error has no error scope to go to.
struct WGPUUncapturedErrorCallbackInfo {
  const WGPUChainedStruct* nextInChain = nullptr;
  WGPUUncapturedErrorCallback callback = nullptr;
  void* userdata1 = nullptr;
  void* userdata2 = nullptr;
};
ORV_GPU_SIZE(WGPUUncapturedErrorCallbackInfo, 32);
ORV_GPU_OFFSET(WGPUUncapturedErrorCallbackInfo, callback, 8);
ORV_GPU_OFFSET(WGPUUncapturedErrorCallbackInfo, userdata1, 16);
ORV_GPU_OFFSET(WGPUUncapturedErrorCallbackInfo, userdata2, 24);

}  // namespace orvessa::render::gpu
