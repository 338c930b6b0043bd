#pragma once
// Enumerations and flag bits of the GPU library's C API (Dawn's WebGPU), the
// part the program uses. Values are the library's as measured: enumerations are
// 32 bits wide with 0 meaning "undefined"; every flags type is 64 bits wide.
//
// Enumerations are scoped with a fixed 32-bit base, so they pass through the C
// interface unchanged and a value the library adds later still fits. Where a
// comment says "measured here", the value was found by trying the library
// (its validation messages, or a draw read back) and the GPU smoke test
// relies on it.
#include <cstdint>

namespace orvessa::render::gpu {

using WGPUBool = uint32_t;
using WGPUFlags = uint64_t;

enum class WGPUSType : uint32_t {
  ShaderSourceSPIRV = 1,
  ShaderSourceWGSL = 2,
  SurfaceSourceWindowsHWND = 5,
  SurfaceSourceXlibWindow = 6,
  SurfaceSourceWaylandSurface = 7,
  SurfaceSourceXCBWindow = 9,
  CompatibilityModeLimits = 0x00020000,
  TextureBindingViewDimensionDescriptor = 0x00020001,
  DawnCacheDeviceDescriptor = 0x00050007,
  DawnTogglesDescriptor = 0x0005000A,
};

enum class WGPUCallbackMode : uint32_t { WaitAnyOnly = 1, AllowProcessEvents = 2, AllowSpontaneous = 3 };

// ---- Statuses --------------------------------------------------------------

enum class WGPUStatus : uint32_t { Success = 1, Error = 2 };
enum class WGPURequestAdapterStatus : uint32_t { Success = 1, CallbackCancelled = 2, Unavailable = 3, Error = 4 };
enum class WGPURequestDeviceStatus : uint32_t { Success = 1, CallbackCancelled = 2, Error = 3 };
enum class WGPUMapAsyncStatus : uint32_t { Success = 1, CallbackCancelled = 2, Error = 3, Aborted = 4 };
enum class WGPUWaitStatus : uint32_t { Success = 1, TimedOut = 2 };
enum class WGPUCreatePipelineAsyncStatus : uint32_t {
  Success = 1,
  CallbackCancelled = 2,
  ValidationError = 3,
  InternalError = 4,
};
enum class WGPUQueueWorkDoneStatus : uint32_t { Success = 1 };
enum class WGPUCompilationInfoRequestStatus : uint32_t { Success = 1 };
enum class WGPUPopErrorScopeStatus : uint32_t { Success = 1 };  // measured here
enum class WGPUSurfaceGetCurrentTextureStatus : uint32_t {
  SuccessOptimal = 1,
  SuccessSuboptimal = 2,
  Timeout = 3,
  Outdated = 4,
  Lost = 5,
  Error = 6,
};

// ---- Errors ----------------------------------------------------------------

enum class WGPUCompilationMessageType : uint32_t { Error = 1, Warning = 2, Info = 3 };
enum class WGPUErrorType : uint32_t { NoError = 1, Validation = 2, OutOfMemory = 3, Internal = 4, Unknown = 5 };
enum class WGPUErrorFilter : uint32_t { Validation = 1, OutOfMemory = 2, Internal = 3 };
// Measured here: a forced loss reports Unknown 1, a released or destroyed
// device Destroyed 2, a refused device request FailedCreation 4.
enum class WGPUDeviceLostReason : uint32_t { Unknown = 1, Destroyed = 2, CallbackCancelled = 3, FailedCreation = 4 };

// ---- Adapters and devices --------------------------------------------------

enum class WGPUBackendType : uint32_t {
  Undefined = 0,
  Null = 1,
  WebGPU = 2,
  D3D11 = 3,
  D3D12 = 4,
  Metal = 5,
  Vulkan = 6,
  OpenGL = 7,
  OpenGLES = 8,
};
enum class WGPUAdapterType : uint32_t { DiscreteGPU = 1, IntegratedGPU = 2, CPU = 3, Unknown = 4 };
enum class WGPUPowerPreference : uint32_t { Undefined = 0, LowPower = 1, HighPerformance = 2 };
enum class WGPUFeatureLevel : uint32_t { Undefined = 0, Compatibility = 1, Core = 2 };
enum class WGPUFeatureName : uint32_t {
  DepthClipControl = 1,
  Depth32FloatStencil8 = 2,
  TimestampQuery = 3,
  TextureCompressionBC = 4,
  TextureCompressionBCSliced3D = 5,
  TextureCompressionETC2 = 6,
  TextureCompressionASTC = 7,
  TextureCompressionASTCSliced3D = 8,
  IndirectFirstInstance = 9,
  ShaderF16 = 10,
  RG11B10UfloatRenderable = 11,
  BGRA8UnormStorage = 12,
  Float32Filterable = 13,
  Float32Blendable = 14,
  ClipDistances = 15,
  DualSourceBlending = 16,
  Subgroups = 17,
  CoreFeaturesAndLimits = 18,
};

// ---- Textures and samplers -------------------------------------------------

enum class WGPUTextureFormat : uint32_t {
  Undefined = 0,
  R8Unorm = 1,
  R32Float = 12,
  RGBA8Unorm = 18,
  RGBA8UnormSrgb = 19,
  BGRA8Unorm = 23,
  BGRA8UnormSrgb = 24,
  RGB10A2Unorm = 26,
  RG11B10Ufloat = 27,
  RGBA16Float = 34,
  RGBA32Float = 35,
  BC1RGBAUnorm = 44,
  BC1RGBAUnormSrgb = 45,
  BC3RGBAUnorm = 48,
  BC4RUnorm = 50,
  BC5RGUnorm = 52,
  BC7RGBAUnorm = 56,
};
enum class WGPUTextureDimension : uint32_t { Undefined = 0, D1 = 1, D2 = 2, D3 = 3 };
enum class WGPUTextureViewDimension : uint32_t {
  Undefined = 0,
  D1 = 1,
  D2 = 2,
  D2Array = 3,
  Cube = 4,
  CubeArray = 5,
  D3 = 6,
};
enum class WGPUTextureAspect : uint32_t { Undefined = 0, All = 1 };
enum class WGPUAddressMode : uint32_t { Undefined = 0, ClampToEdge = 1, Repeat = 2, MirrorRepeat = 3 };
enum class WGPUFilterMode : uint32_t { Undefined = 0, Nearest = 1, Linear = 2 };
enum class WGPUMipmapFilterMode : uint32_t { Undefined = 0, Nearest = 1, Linear = 2 };
enum class WGPUCompareFunction : uint32_t { Undefined = 0 };

// ---- Bindings --------------------------------------------------------------
// In a bind-group layout entry, 0 (BindingNotUsed) marks the kinds of binding
// the entry is not, so a zero-filled entry with one part set is well formed.

enum class WGPUBufferBindingType : uint32_t {
  BindingNotUsed = 0,
  Undefined = 1,
  Uniform = 2,
  Storage = 3,
  ReadOnlyStorage = 4,
};
enum class WGPUSamplerBindingType : uint32_t {
  BindingNotUsed = 0,
  Undefined = 1,
  Filtering = 2,
  NonFiltering = 3,
  Comparison = 4,
};
enum class WGPUTextureSampleType : uint32_t {
  BindingNotUsed = 0,
  Undefined = 1,
  Float = 2,
  UnfilterableFloat = 3,
  Depth = 4,
  Sint = 5,
  Uint = 6,
};
enum class WGPUStorageTextureAccess : uint32_t { BindingNotUsed = 0 };

// ---- Pipelines -------------------------------------------------------------

// Measured here: step modes above 2 are refused; Instance is 2 (a per-instance
// buffer of one record draws three vertices). Float32x4 is 0x1F: the formats'
// alignment rules follow the WebGPU order, and a colour passed in this format
// reads back exactly.
enum class WGPUVertexStepMode : uint32_t { Undefined = 0, Vertex = 1, Instance = 2 };
enum class WGPUVertexFormat : uint32_t { Float32x4 = 0x1F };
enum class WGPUIndexFormat : uint32_t { Undefined = 0 };
enum class WGPUPrimitiveTopology : uint32_t {
  Undefined = 0,
  PointList = 1,
  LineList = 2,
  LineStrip = 3,
  TriangleList = 4,
  TriangleStrip = 5,
};
enum class WGPUFrontFace : uint32_t { Undefined = 0, CCW = 1, CW = 2 };
enum class WGPUCullMode : uint32_t { Undefined = 0, None = 1, Front = 2, Back = 3 };
enum class WGPUBlendOperation : uint32_t { Undefined = 0, Add = 1 };
enum class WGPUBlendFactor : uint32_t { Undefined = 0, Zero = 1, One = 2, SrcAlpha = 5, OneMinusSrcAlpha = 6 };
enum class WGPUOptionalBool : uint32_t { False = 0, True = 1, Undefined = 2 };

// ---- Render passes ---------------------------------------------------------

enum class WGPULoadOp : uint32_t { Undefined = 0, Load = 1, Clear = 2 };
enum class WGPUStoreOp : uint32_t { Undefined = 0, Store = 1, Discard = 2 };

// ---- Surfaces --------------------------------------------------------------

enum class WGPUPresentMode : uint32_t { Undefined = 0, Fifo = 1, FifoRelaxed = 2, Immediate = 3, Mailbox = 4 };
enum class WGPUCompositeAlphaMode : uint32_t {
  Auto = 0,
  Opaque = 1,
  Premultiplied = 2,
  Unpremultiplied = 3,
  Inherit = 4,
};

// ---- Flags (64 bits) -------------------------------------------------------

using WGPUBufferUsage = WGPUFlags;
inline constexpr WGPUBufferUsage WGPUBufferUsage_None = 0x000;
inline constexpr WGPUBufferUsage WGPUBufferUsage_MapRead = 0x001;
inline constexpr WGPUBufferUsage WGPUBufferUsage_MapWrite = 0x002;
inline constexpr WGPUBufferUsage WGPUBufferUsage_CopySrc = 0x004;
inline constexpr WGPUBufferUsage WGPUBufferUsage_CopyDst = 0x008;
inline constexpr WGPUBufferUsage WGPUBufferUsage_Index = 0x010;
inline constexpr WGPUBufferUsage WGPUBufferUsage_Vertex = 0x020;
inline constexpr WGPUBufferUsage WGPUBufferUsage_Uniform = 0x040;
inline constexpr WGPUBufferUsage WGPUBufferUsage_Storage = 0x080;

using WGPUTextureUsage = WGPUFlags;
inline constexpr WGPUTextureUsage WGPUTextureUsage_None = 0x00;
inline constexpr WGPUTextureUsage WGPUTextureUsage_CopySrc = 0x01;
inline constexpr WGPUTextureUsage WGPUTextureUsage_CopyDst = 0x02;
inline constexpr WGPUTextureUsage WGPUTextureUsage_TextureBinding = 0x04;
inline constexpr WGPUTextureUsage WGPUTextureUsage_StorageBinding = 0x08;
inline constexpr WGPUTextureUsage WGPUTextureUsage_RenderAttachment = 0x10;

using WGPUShaderStage = WGPUFlags;
inline constexpr WGPUShaderStage WGPUShaderStage_None = 0x0;
inline constexpr WGPUShaderStage WGPUShaderStage_Vertex = 0x1;
inline constexpr WGPUShaderStage WGPUShaderStage_Fragment = 0x2;
inline constexpr WGPUShaderStage WGPUShaderStage_Compute = 0x4;

using WGPUMapMode = WGPUFlags;
inline constexpr WGPUMapMode WGPUMapMode_None = 0x0;
inline constexpr WGPUMapMode WGPUMapMode_Read = 0x1;
inline constexpr WGPUMapMode WGPUMapMode_Write = 0x2;

using WGPUColorWriteMask = WGPUFlags;
inline constexpr WGPUColorWriteMask WGPUColorWriteMask_None = 0x0;
inline constexpr WGPUColorWriteMask WGPUColorWriteMask_All = 0xF;

}  // namespace orvessa::render::gpu
