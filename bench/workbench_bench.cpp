// The science workbench on the main thread. Goals: building the largest
// export document (an FLRW result, about 500 records) under 1 ms; a snapshot
// taken while another system is active (the Solar System is then built to
// place Earth) under 0.1 ms; one interface pass with the workbench open
// (the Calculators tab showing a plot, or the Reference tab with a filter)
// under 0.5 ms. For comparison: a snapshot inside the Solar System, and the
// Reference tab's filtered list, which is rebuilt every frame while the tab
// is open.
#include <benchmark/benchmark.h>

#include "astro/builtin_stars.h"
#include "science/cosmology_tools.h"
#include "science/reference_records.h"
#include "science/science_csv.h"
#include "science/workbench_edit.h"
#include "sim/science_snapshot.h"
#include "sim/sim_fixture.h"
#include "sim/star_set.h"
#include "ui/ui_pass.h"

namespace orvessa {
namespace {

void BM_FlrwExportDocument(benchmark::State& st) {
  ScienceWorkbench wb;
  wb.cosmology_list = true;
  press_calculate(wb, COSMOLOGY_TOOLS[0]);
  size_t bytes = 0;
  for (auto _ : st) {
    Result<std::string> doc = science_export_document(wb);
    bytes = doc ? doc->size() : 0;
    benchmark::DoNotOptimize(doc);
  }
  const CalcOutput& out = *wb.calculators.begin()->second.output;
  size_t records =
      4 + COSMOLOGY_TOOLS[0].references.size() + COSMOLOGY_TOOLS[0].inputs.size() + out.rows.size() + out.notes.size();
  for (const CalcPlot& p : out.plots) records += p.points.size();
  st.counters["records"] = static_cast<double>(records);
  st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FlrwExportDocument)->Unit(benchmark::kMicrosecond);

void run_snapshot(benchmark::State& st, test::SimFixture& f) {
  size_t rows = 0;
  for (auto _ : st) {
    ScienceSnapshot s = capture_science_snapshot(f.sim);
    rows = s.rows.size();
    benchmark::DoNotOptimize(s);
  }
  st.counters["rows"] = static_cast<double>(rows);
}

// A planet of Alpha Centauri A's system, selected from inside that system.
void BM_SnapshotAwayFromTheSun(benchmark::State& st) {
  test::SimFixture f;
  const std::optional<StarRecord> star = lookup_star(f.sim, ObjectId::builtin(1));
  f.sim.system = instantiate_system_at(*star, f.sim.time);
  f.sim.selection = BodyTarget{star->id, f.sim.system->bodies.size() > 1 ? 1u : 0u};
  run_snapshot(st, f);
}
BENCHMARK(BM_SnapshotAwayFromTheSun)->Unit(benchmark::kMicrosecond);

void BM_SnapshotOfTheMoon(benchmark::State& st) {
  test::SimFixture f;
  f.sim.selection = BodyTarget{ObjectId::builtin(0), 10};
  run_snapshot(st, f);
}
BENCHMARK(BM_SnapshotOfTheMoon)->Unit(benchmark::kMicrosecond);

void BM_ReferenceRowsFiltered(benchmark::State& st) {
  ScienceWorkbench wb;
  wb.reference_filter = "radius";
  size_t rows = 0;
  for (auto _ : st) {
    std::vector<const ReferenceRecord*> list = constants_reference_rows(wb);
    rows = list.size();
    benchmark::DoNotOptimize(list);
  }
  st.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReferenceRowsFiltered)->Unit(benchmark::kMicrosecond);

// The start-up state at 1600 x 900 with the workbench open on `tab`, the
// pointer resting inside the window.
void run_workbench_pass(benchmark::State& st, test::SimFixture& f) {
  f.sim.viewport = {1600, 900};
  f.sim.workbench_open = true;
  f.sim.ui_input.x = 800;
  f.sim.ui_input.y = 450;
  draw_ui(f.sim);
  for (auto _ : st) {
    std::vector<UiAction> actions = draw_ui(f.sim);
    benchmark::DoNotOptimize(actions);
  }
  st.counters["instances"] = static_cast<double>(f.sim.ui_draw.instances.size());
}

// "Kepler orbit and speeds" calculated, its Plot view open.
void BM_DrawUiWorkbenchPlot(benchmark::State& st) {
  test::SimFixture f;
  ScienceWorkbench& wb = f.sim.workbench;
  wb.tab = WorkbenchTab::Calculators;
  wb.calculator_index = 1;
  press_calculate(wb, *workbench_calculator(wb));
  calculator_state(wb, *workbench_calculator(wb)).result_view = 1;
  run_workbench_pass(st, f);
}
BENCHMARK(BM_DrawUiWorkbenchPlot)->Unit(benchmark::kMicrosecond);

void BM_DrawUiWorkbenchReference(benchmark::State& st) {
  test::SimFixture f;
  f.sim.workbench.tab = WorkbenchTab::Reference;
  f.sim.workbench.reference_filter = "radius";
  run_workbench_pass(st, f);
}
BENCHMARK(BM_DrawUiWorkbenchReference)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvessa
