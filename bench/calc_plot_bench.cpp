// CPU time of one calculator plot in a frame 800 px wide, with the pointer
// over it: a curve of `points` samples reduced to at most 512 columns. The
// cost should grow with the points only by one pass over them for the ranges,
// one for the columns and one for the hover search.
#include <benchmark/benchmark.h>

#include <cmath>

#include "ui/calc_plot_view.h"

namespace orvessa {
namespace {

void BM_DrawCalcPlot(benchmark::State& state) {
  CalcPlot plot{"Curve", "Time (s)", "Value", {}};
  const auto n = static_cast<size_t>(state.range(0));
  for (size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(n);
    plot.points.push_back({x * 1e3, std::sin(x * 40.0) * std::exp(x)});
  }
  UiDrawList list;
  list.instances.reserve(UI_DRAW_RESERVE);
  UiInput input;
  input.x = 400;
  input.y = 200;
  for (auto _ : state) {
    list.instances.clear();
    UiContext ctx{list, input};
    draw_calc_plot(ctx, plot, {0, 0, 879, 400});
    benchmark::DoNotOptimize(list.instances.data());
  }
  state.counters["instances"] = static_cast<double>(list.instances.size());
}
BENCHMARK(BM_DrawCalcPlot)->Arg(241)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvessa
