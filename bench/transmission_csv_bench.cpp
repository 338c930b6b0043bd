// The spectrum CSV both ways, on a worker thread in the program. Goals:
// reading 100,000 samples (about 7 MB of text) under 50 ms; building the
// export text of 100,000 samples under 100 ms.
#include <benchmark/benchmark.h>

#include "observed_samples.h"
#include "science/spectrum_csv.h"

namespace orvessa {
namespace {

using bench::observed_spectrum;

void BM_ParseSpectrumCsv(benchmark::State& st) {
  const std::string text = spectrum_csv_text(observed_spectrum());
  size_t samples = 0;
  for (auto _ : st) {
    Result<Spectrum> r = parse_spectrum_csv(text, "Earth", "/data/survey.csv");
    samples = r ? r->samples.size() : 0;
    benchmark::DoNotOptimize(r);
  }
  st.counters["samples"] = static_cast<double>(samples);
  st.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseSpectrumCsv)->Unit(benchmark::kMillisecond);

void BM_SpectrumExportText(benchmark::State& st) {
  const Spectrum s = observed_spectrum();
  size_t bytes = 0;
  for (auto _ : st) {
    std::string text = spectrum_csv_text(s);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  st.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_SpectrumExportText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvessa
