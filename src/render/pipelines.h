#pragma once
// The render pipelines and their shader modules. Every pipeline follows one
// row of PIPELINE_TABLE; a pass's issue creates its module and its row's
// pipeline in the set-up with compile_module and create_render_pipeline.
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "render/gpu/blob_cache.h"
#include "render/gpu/handle.h"
#include "render/gpu/objects.h"

namespace orvessa::render {

// Rows of the table, in the order the set-up creates them.
enum class PipelineId : uint32_t {
  Sky,
  Stars,
  Orbits,
  Bodies,
  DeepSky,
  Galaxy,
  BloomDown,
  BloomUp,
  Tonemap,
  TonemapScreenshot,
  Hud,
};
inline constexpr uint32_t PIPELINE_COUNT = 11;

// The bind-group layouts, one group each.
enum class LayoutId : uint32_t { Globals, Sky, Body, Dso, Galaxy, Post, Text };
inline constexpr uint32_t LAYOUT_COUNT = 7;

struct LayoutRow {
  std::string_view label;           // the bind-group layout's
  std::string_view pipeline_label;  // the pipeline layout's
  std::span<const gpu::LayoutBinding> bindings;
};

const LayoutRow& layout_row(LayoutId id);

enum class Blend {
  None,           // replace
  Additive,       // colour = src + dst; alpha = dst (kept)
  Premultiplied,  // colour and alpha = src + dst x (1 - src alpha)
};

struct PipelineRow {
  std::string_view label;
  std::string_view module;          // the shader module's label; vertex entry vs_main
  std::string_view fragment_entry;
  uint64_t vertex_stride = 0;       // 0: no vertex buffer
  gpu::WGPUVertexStepMode step_mode = gpu::WGPUVertexStepMode::Undefined;
  uint32_t attribute_count = 0;     // vec4<f32> attributes at 0, 16, 32, 48 for locations 0..3
  gpu::WGPUPrimitiveTopology topology = gpu::WGPUPrimitiveTopology::TriangleList;
  bool surface_format = false;      // the target is the surface's format, else RGBA16F or `format`
  gpu::WGPUTextureFormat format = gpu::WGPUTextureFormat::RGBA16Float;
  Blend blend = Blend::None;
  LayoutId layout = LayoutId::Globals;
};

const PipelineRow& pipeline_row(PipelineId id);

// The row as a device draws it: the galaxy's faces in the cubes' format,
// which depends on the device.
PipelineRow device_pipeline_row(PipelineId id, gpu::WGPUTextureFormat cube_format);

// The modules whose source is the shared prelude, one line feed, then their own.
bool uses_prelude(std::string_view module);

// The WGSL text of a module from the sources built into the program; empty
// when the program has no such source.
std::string module_source(std::string_view module);

// Compiles a module of the program. Its messages are logged under
// orvessa::render; a built-in shader that does not compile is a broken build
// and stops the program through the crash log.
gpu::ShaderModule compile_module(const gpu::Instance& instance, const gpu::Device& device, std::string_view module);

// A pipeline as its row says, with `layout` (the row's pipeline layout) and
// `module`; no depth or stencil, one sample, all channels written.
gpu::RenderPipeline create_render_pipeline(const gpu::Device& device, const gpu::PipelineLayout& layout,
                                           const gpu::ShaderModule& module, const PipelineRow& row,
                                           gpu::WGPUTextureFormat surface_format);

// Whether the set-up creates its pipelines synchronously: for the program's
// own window on a driver that renders on the CPU, whose shader cache the
// warm-up fills (at a first start; every later start reads it). Pipelines
// created on the GPU library's worker threads compile, on the software
// driver, to code filed under other keys in that cache than the same
// pipelines created synchronously, which is how the warm-up creates them.
// Everywhere else, a GPU above all, on the library's worker threads, so that
// the driver's translation runs on every core.
bool synchronous_pipelines(bool program_window, gpu::WGPUAdapterType adapter);

// One pipeline created on the GPU library's worker threads while its
// holder goes on. It keeps no place inside the holder, which may move
// meanwhile: what the pipeline is made with is given again where it is
// taken. A pipeline the library fails to create while the device has the
// GPU library cache is created once more without it, on the taking thread
// (see BlobCache::Bypass).
class WorkerPipeline {
 public:
  void start(const gpu::Device& device, const gpu::PipelineLayout& layout, const gpu::ShaderModule& module,
             const PipelineRow& row, gpu::WGPUTextureFormat surface_format, const gpu::BlobCache* cache);
  bool started() const { return answer_ != nullptr; }
  // Waits up to `timeout` for the library's answer; an error if none came.
  Status wait(const gpu::Instance& instance, std::chrono::nanoseconds timeout) const;
  // Once answered: the pipeline, made with the same `device`, `layout` and
  // `module` it was started with. It is taken once.
  gpu::RenderPipeline take(const gpu::Instance& instance, const gpu::Device& device,
                           const gpu::PipelineLayout& layout, const gpu::ShaderModule& module);

  struct Answer;

 private:
  gpu::WGPUFuture future_{};
  std::shared_ptr<Answer> answer_;
  PipelineRow row_;
  gpu::WGPUTextureFormat surface_format_{};
  const gpu::BlobCache* cache_ = nullptr;
};

// The set-up's pipelines, synchronously, one after another on the calling
// thread, or all started on the GPU library's worker threads before the
// first is waited for (see synchronous_pipelines). A pipeline that fails
// while the device has the GPU library cache `cache`, the library throwing
// included (which only the one-after-another way can catch), is created once
// more without it (see BlobCache::Bypass). A built-in pipeline the library cannot
// create is a broken build: its message is logged under orvessa::render and
// the program stops through the crash log.
class PipelineBatch {
 public:
  explicit PipelineBatch(bool synchronous = false, const gpu::BlobCache* cache = nullptr)
      : synchronous_(synchronous), cache_(cache) {}

  // Starts creating a pipeline like create_render_pipeline; `out` receives
  // it here (synchronously) or in finish, and it, `device`, `layout` and
  // `module` must stay where they are until then. Concurrently, nothing
  // waits here for the library's answer.
  void start(const gpu::Instance& instance, const gpu::Device& device, const gpu::PipelineLayout& layout,
             const gpu::ShaderModule& module, const PipelineRow& row, gpu::WGPUTextureFormat surface_format,
             gpu::RenderPipeline& out);

  // Waits for every started pipeline and hands each to its `out`.
  void finish(const gpu::Instance& instance);

 private:
  struct Pending {
    WorkerPipeline job;
    gpu::RenderPipeline* out = nullptr;
    const gpu::Device* device = nullptr;
    const gpu::PipelineLayout* layout = nullptr;
    const gpu::ShaderModule* module = nullptr;
  };

  bool synchronous_ = false;
  const gpu::BlobCache* cache_ = nullptr;
  std::vector<Pending> pending_;
};

// One field per row of the table.
struct Pipelines {
  gpu::RenderPipeline sky;
  gpu::RenderPipeline stars;
  gpu::RenderPipeline orbits;
  gpu::RenderPipeline bodies;
  gpu::RenderPipeline deep_sky;
  gpu::RenderPipeline galaxy;
  gpu::RenderPipeline bloom_down;
  gpu::RenderPipeline bloom_up;
  gpu::RenderPipeline tonemap;
  gpu::RenderPipeline tonemap_screenshot;
  gpu::RenderPipeline hud;
};

// The eight shader modules, by label.
struct ShaderModules {
  gpu::ShaderModule sky;
  gpu::ShaderModule stars;
  gpu::ShaderModule orbit;
  gpu::ShaderModule body;
  gpu::ShaderModule galaxy;
  gpu::ShaderModule post;
  gpu::ShaderModule text;
  gpu::ShaderModule dso;
};

}  // namespace orvessa::render
