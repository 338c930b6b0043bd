// The renderer on the software Vulkan driver (run with VK_ICD_FILENAMES set):
// a frame with empty scene lists at 1600 x 900 and at 320 x 180 (the sky
// from a black galaxy cube, the post chain), drawn offscreen and waited for,
// with an empty HUD, with the HUD and the bottom bar, with the HUD and its
// help panel, with the Esc menu open over the HUD, with the science
// workbench open on a calculated plot, and full of text; and writing a
// 1920 x 1080 screenshot as PNG.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/splitmix.h"
#include "offscreen_frames.h"
#include "render/png.h"
#include "science/workbench_edit.h"
#include "sim/sim.h"
#include "ui/text_draw.h"
#include "ui/ui_pass.h"

namespace orvessa::render {
namespace {

enum class Hud { None, Plain, Help, Menu };

// The interface of a fresh state in a W x H window: the status block, the
// hint bar and the bottom bar; with the help panel; or under the Esc menu's
// Graphics tab (which takes the bottom bar's place).
std::vector<GIn> hud_instances(uint32_t width, uint32_t height, Hud hud) {
  if (hud == Hud::None) return {};
  Sim sim;
  sim.viewport = {static_cast<double>(width), static_cast<double>(height)};
  sim.help_shown = hud == Hud::Help;
  sim.menu_open = hud == Hud::Menu;
  draw_ui(sim);
  return sim.ui_draw.instances;
}

// The workbench of a fresh state in a W x H window on the Calculators tab,
// "Kepler orbit and speeds" calculated and its Plot view open.
std::vector<GIn> workbench_hud(uint32_t width, uint32_t height) {
  Sim sim;
  sim.viewport = {static_cast<double>(width), static_cast<double>(height)};
  sim.workbench_open = true;
  ScienceWorkbench& wb = sim.workbench;
  wb.tab = WorkbenchTab::Calculators;
  wb.calculator_index = 1;
  press_calculate(wb, *workbench_calculator(wb));
  calculator_state(wb, *workbench_calculator(wb)).result_view = 1;
  draw_ui(sim);
  return sim.ui_draw.instances;
}

void run_frames(benchmark::State& st, Hud hud) {
  const auto width = static_cast<uint32_t>(st.range(0));
  const auto height = static_cast<uint32_t>(st.range(1));
  bench::time_offscreen_frames(st, width, height, hud_instances(width, height, hud));
}

void BM_EmptyFrame(benchmark::State& st) { run_frames(st, Hud::None); }
BENCHMARK(BM_EmptyFrame)->Args({1600, 900})->Args({320, 180})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameWithHud(benchmark::State& st) { run_frames(st, Hud::Plain); }
BENCHMARK(BM_FrameWithHud)->Args({1600, 900})->Args({320, 180})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameWithHelpPanel(benchmark::State& st) { run_frames(st, Hud::Help); }
BENCHMARK(BM_FrameWithHelpPanel)->Args({1600, 900})->Args({320, 180})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameWithEscMenu(benchmark::State& st) { run_frames(st, Hud::Menu); }
BENCHMARK(BM_FrameWithEscMenu)->Args({1600, 900})->Args({320, 180})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameWithWorkbench(benchmark::State& st) {
  const auto width = static_cast<uint32_t>(st.range(0));
  const auto height = static_cast<uint32_t>(st.range(1));
  bench::time_offscreen_frames(st, width, height, workbench_hud(width, height));
}
BENCHMARK(BM_FrameWithWorkbench)->Args({1600, 900})->Args({320, 180})->Unit(benchmark::kMillisecond)->UseRealTime();

// The window full of text in the panels' size, line under line from edge to
// edge: what the glyph filter costs, apart from the frame around it.
void BM_FrameFullOfText(benchmark::State& st) {
  const auto width = static_cast<uint32_t>(st.range(0));
  const auto height = static_cast<uint32_t>(st.range(1));
  UiDrawList list;
  std::string text;  // a little wider than the window
  while (text.size() < width / 7) text += "S0 pec (SB(s)b) 5128 Elliptical galaxy, ";
  for (float y = 0; y + 15 < static_cast<float>(height); y += 18.75f) draw_text(list, 0, y, 15, {1, 1, 1, 1}, text);
  bench::time_offscreen_frames(st, width, height, list.instances);
}
BENCHMARK(BM_FrameFullOfText)->Args({1600, 900})->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<uint8_t> noise(size_t bytes) {
  std::vector<uint8_t> out(bytes);
  uint64_t state = 12;
  for (uint8_t& b : out) b = static_cast<uint8_t>(splitmix_next(state) >> 56);
  return out;
}

void BM_EncodePng1920x1080(benchmark::State& st) {
  const std::vector<uint8_t> pixels = noise(1920 * 1080 * 3);
  for (auto _ : st) {
    Result<std::vector<uint8_t>> file = encode_png(pixels, 1920, 1080);
    benchmark::DoNotOptimize(file);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * 1920 * 1080 * 3);
}
BENCHMARK(BM_EncodePng1920x1080)->Unit(benchmark::kMillisecond);

// The writer thread's whole body: encode and write the file, flushed to disk
// (the pixels are copied in each round, as the thread receives its own). A
// screenshot never replaces a file, so each round takes the next free name.
void BM_WritePng1920x1080(benchmark::State& st) {
  const std::vector<uint8_t> pixels = noise(1920 * 1080 * 3);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvessa-png-bench";
  std::filesystem::remove_all(folder);
  for (auto _ : st) {
    if (!write_png(folder, pixels, folder / "shot.png", 1920, 1080, PngName::NumberedIfTaken).ok())
      st.SkipWithError("the write failed");
  }
  std::filesystem::remove_all(folder);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * 1920 * 1080 * 3);
}
BENCHMARK(BM_WritePng1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvessa::render
