// The spectroscopy workspace. Goal: one pass of the Spectrum tab over
// 100,000 samples under 0.5 ms of CPU time, at full view, zoomed to a tenth
// and with the pointer over the plot, also when the spectrum's source text
// is 8 MiB long. And, on the software Vulkan driver (run with
// VK_ICD_FILENAMES set), a frame with the workspace open on its Spectrum tab
// at 320 x 180 and at 1600 x 900, drawn offscreen and waited for.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "observed_samples.h"
#include "offscreen_frames.h"
#include "science/atmosphere_model.h"
#include "sim/sim.h"
#include "ui/spectrum_view.h"
#include "ui/ui_pass.h"

namespace orvessa {
namespace {

enum Mode : int64_t { FullView = 0, Zoomed = 1, Hover = 2 };

void BM_SpectrumTab(benchmark::State& st) {
  const auto mode = static_cast<Mode>(st.range(0));
  SpectroscopyWorkspace ws;
  ws.body_name = "Earth";
  const auto source_bytes = static_cast<size_t>(st.range(1)) << 20;
  ws.imported = bench::observed_spectrum(source_bytes > 0 ? std::string(source_bytes, 's') : "Benchmark survey");
  ws.show_imported = true;
  ws.tab = WORKSPACE_TAB_SPECTRUM;
  if (mode == Zoomed) ws.view = std::array<double, 2>{10.0, 12.75};
  // The content area of a full-size window at scale 1; the plot is (372, 284, 908 x 400).
  const UiRect area{300, 182, 1000, 574};
  UiInput input;
  input.x = mode == Hover ? 700.0f : -100.0f;
  input.y = mode == Hover ? 400.0f : -100.0f;
  UiDrawList list;
  list.instances.reserve(UI_DRAW_RESERVE);
  for (auto _ : st) {
    list.instances.clear();
    UiContext ctx{list, input, std::nullopt, 1.0f};
    draw_spectrum_tab(ws, ctx, area, 1.0f);
    benchmark::DoNotOptimize(list.instances.data());
  }
  st.counters["instances"] = static_cast<double>(list.instances.size());
}
BENCHMARK(BM_SpectrumTab)
    ->ArgNames({"mode", "source_MiB"})
    ->Args({FullView, 0})
    ->Args({Zoomed, 0})
    ->Args({Hover, 0})
    ->Args({FullView, 8})
    ->Args({Zoomed, 8})
    ->Args({Hover, 8})
    ->Unit(benchmark::kMicrosecond);

// The interface pass with the workspace open on Earth's synthetic spectrum,
// the pointer over the plot, in a W x H window.
std::vector<render::GIn> workspace_hud(uint32_t width, uint32_t height) {
  Sim sim;
  sim.viewport = {static_cast<double>(width), static_cast<double>(height)};
  SpectroscopyWorkspace& ws = sim.spectroscopy;
  ws.body_name = "Earth";
  ws.reference = atmosphere_reference("Earth", true);
  ws.synthetic = build_synthetic_spectrum(ws.reference, "Earth");
  ws.tab = WORKSPACE_TAB_SPECTRUM;
  sim.workspace_open = true;
  sim.ui_input.x = static_cast<float>(width) / 2;
  sim.ui_input.y = static_cast<float>(height) / 2;
  draw_ui(sim);
  return sim.ui_draw.instances;
}

void BM_FrameWithWorkspace(benchmark::State& st) {
  const auto width = static_cast<uint32_t>(st.range(0));
  const auto height = static_cast<uint32_t>(st.range(1));
  bench::time_offscreen_frames(st, width, height, workspace_hud(width, height));
}
BENCHMARK(BM_FrameWithWorkspace)->Args({320, 180})->Args({1600, 900})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvessa
