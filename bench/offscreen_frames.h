#pragma once
// Offscreen renderers for the benchmarks on the software Vulkan driver (run
// with VK_ICD_FILENAMES set), and whole frames timed on one: an offscreen
// target of W x H, empty scene lists, the given HUD instances, each frame
// waited for.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "render/gpu/library.h"
#include "render/renderer.h"

namespace orvessa::bench {

// An offscreen renderer of W x H on the GPU library beside the build; none,
// and the benchmark skipped with the reason, when there is no GPU.
inline std::optional<render::Renderer> offscreen_renderer(benchmark::State& st, uint32_t width, uint32_t height) {
  if (Result<const render::gpu::Procs*> loaded = render::gpu::load_procs({ORV_GPU_LIBRARY}); !loaded.ok()) {
    st.SkipWithError(loaded.error().c_str());
    return std::nullopt;
  }
  Result<render::Renderer> made = render::Renderer::create_offscreen({width, height});
  if (!made.ok()) {
    st.SkipWithError(made.error().c_str());
    return std::nullopt;
  }
  return std::move(*made);
}

inline void time_offscreen_frames(benchmark::State& st, uint32_t width, uint32_t height,
                                  const std::vector<render::GIn>& glyphs) {
  std::optional<render::Renderer> made = offscreen_renderer(st, width, height);
  if (!made) return;
  render::Renderer& r = *made;
  r.faces_done = render::CUBE_FACES;  // no galaxy cube band: sky_bench measures those
  render::RenderFrame frame;
  frame.glyphs = glyphs;
  // The driver compiles each pipeline when it first draws with it: not part of a frame.
  for (int i = 0; i < 3; ++i) r.render_frame(frame);
  if (Status idle = r.wait_until_idle(); !idle.ok()) {
    st.SkipWithError(idle.error().c_str());
    return;
  }
  for (auto _ : st) {
    r.render_frame(frame);
    if (Status idle = r.wait_until_idle(); !idle.ok()) {
      st.SkipWithError(idle.error().c_str());
      return;
    }
  }
  st.counters["instances"] = static_cast<double>(glyphs.size());
}

}  // namespace orvessa::bench
