// CPU time of one frame of the Esc menu, the trimming of its form included
// (goals on one core: under 0.2 ms for the Graphics tab, under 0.5 ms for
// Tours & Bookmarks with 200 bookmarks), in a 1600 x 900 window at scale 1
// with the pointer resting on the form.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "ui/settings_menu.h"

namespace orvessa {
namespace {

void run(benchmark::State& state, uint64_t tab, size_t bookmarks) {
  UiDrawList list;
  list.instances.reserve(UI_DRAW_RESERVE);
  const UiInput input{800, 450, 0, false, false};
  Settings settings;
  MenuState menu;
  MenuView view;
  view.version = "0.8.0";
  for (size_t i = 0; i < bookmarks; ++i) view.bookmark_names.push_back(fmt::format("Bookmark number {}", i + 1));
  size_t instances = 0;
  for (auto _ : state) {
    list.instances.clear();
    UiContext ctx{list, input, std::nullopt, 1.0f};
    uint64_t open = tab;
    std::vector<UiAction> actions = draw_settings_menu(ctx, open, menu, settings, view, 1600, 900);
    benchmark::DoNotOptimize(actions);
    instances = list.instances.size();
  }
  state.counters["instances"] = static_cast<double>(instances);
}

void BM_EscMenuGraphics(benchmark::State& state) { run(state, GRAPHICS_TAB, 0); }
BENCHMARK(BM_EscMenuGraphics)->Unit(benchmark::kMicrosecond);

void BM_EscMenuTours200Bookmarks(benchmark::State& state) { run(state, TOURS_TAB, 200); }
BENCHMARK(BM_EscMenuTours200Bookmarks)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvessa
