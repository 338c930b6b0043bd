// The calculators on the UI thread, one thread. Goals: one FLRW calculation
// (98 distance sets) at its defaults under 2 ms; at z = 10,000 and on a model
// just short of the bounce refusal under 10 ms; all 27 general and observing
// calculators at their defaults, one after another, under 0.5 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "science/calculator.h"
#include "science/cosmology_model.h"
#include "science/cosmology_tools.h"

namespace orvessa {
namespace {

void run_flrw(benchmark::State& st, std::vector<double> inputs) {
  size_t samples = 0;
  bool ok = false;
  for (auto _ : st) {
    Result<CalcOutput> out = calc_flrw(inputs);
    ok = out.ok();
    samples = ok ? out->plots[0].points.size() : 0;
    benchmark::DoNotOptimize(out);
  }
  st.counters["succeeded"] = ok;
  st.counters["curve_samples"] = static_cast<double>(samples);
}

void BM_FlrwDefaults(benchmark::State& st) { run_flrw(st, {1, 67.4, 0.315, 0.684908, 9.2e-05}); }
BENCHMARK(BM_FlrwDefaults)->Unit(benchmark::kMicrosecond);

void BM_FlrwDeepestRedshift(benchmark::State& st) { run_flrw(st, {10000, 67.4, 0.315, 0.684908, 9.2e-05}); }
BENCHMARK(BM_FlrwDeepestRedshift)->Unit(benchmark::kMicrosecond);

// The largest Omega_L that the bounce test still accepts with Omega_m = 0.01:
// the minimum of F(a) there lies just above the refusal threshold.
double omega_lambda_short_of_bounce() {
  double accepted = 1.0;
  double refused = 2.0;
  while (refused - accepted > 1e-15) {
    const double mid = (accepted + refused) / 2.0;
    (validate_cosmology(CosmologyModel{67.4, 0.01, mid, 0}).ok() ? accepted : refused) = mid;
  }
  return accepted;
}

void BM_FlrwShortOfBounce(benchmark::State& st) {
  const double ol = omega_lambda_short_of_bounce();
  st.counters["omega_lambda"] = ol;
  run_flrw(st, {1, 67.4, 0.01, ol, 0});
}
BENCHMARK(BM_FlrwShortOfBounce)->Unit(benchmark::kMicrosecond);

void BM_FlrwShortOfBounceDeepest(benchmark::State& st) {
  run_flrw(st, {10000, 67.4, 0.01, omega_lambda_short_of_bounce(), 0});
}
BENCHMARK(BM_FlrwShortOfBounceDeepest)->Unit(benchmark::kMicrosecond);

// At the refusal boundary itself the integrals stop early without converging;
// the slowest models are a little farther off, where F's minimum is still
// sharp enough for deep subdivision yet every integral converges. A scan of
// Omega_L found the worst about 1.6e-6 below the boundary.
void BM_FlrwSlowestConvergingNearBounce(benchmark::State& st) {
  run_flrw(st, {1, 67.4, 0.01, omega_lambda_short_of_bounce() - 1.6e-6, 0});
}
BENCHMARK(BM_FlrwSlowestConvergingNearBounce)->Unit(benchmark::kMicrosecond);

// Through the whole pipeline (parsing, checks, run, finite check), as Enter does.
void BM_AllGeneralAndObservingDefaults(benchmark::State& st) {
  std::vector<const CalculatorSpec*> specs;
  for (const CalculatorSpec& s : ASTRO_TOOLS) specs.push_back(&s);
  for (const CalculatorSpec& s : OBSERVING_TOOLS) specs.push_back(&s);
  std::vector<CalculatorState> states;
  for (const CalculatorSpec* s : specs) states.push_back(new_calculator_state(s->inputs));
  size_t failures = 0;
  for (auto _ : st) {
    for (size_t i = 0; i < specs.size(); ++i) failures += run_calculator(states[i], *specs[i]).ok() ? 0 : 1;
    benchmark::DoNotOptimize(states);
  }
  st.counters["calculators"] = static_cast<double>(specs.size());
  st.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_AllGeneralAndObservingDefaults)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvessa
