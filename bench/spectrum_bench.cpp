// The spectrum CSV both ways, on a worker thread in the program. Goals:
// reading 100,000 samples (about 7 MB of text) under 50 ms; building the
// export text of 100,000 samples under 100 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "science/spectrum_csv.h"

namespace orvessa {
namespace {

// 100,000 observations from 0.5 to 28 micrometres with values and
// uncertainties of full precision, as an instrument's pipeline writes them.
Spectrum observed_spectrum() {
  Spectrum s;
  s.target = "Earth";
  s.source = "Synthetic benchmark survey";
  s.quantity = SpectrumQuantity::TransitDepthPpm;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  for (size_t i = 0; i < SPECTRUM_SAMPLE_LIMIT; ++i) {
    const double wavelength = 0.5 + static_cast<double>(i) * 2.75e-4;
    const double value = 12000.0 + 400.0 * std::sin(wavelength) + 25.0 * noise(rng);
    s.samples.push_back(SpectrumSample{std::fabs(noise(rng)) * 30.0 + 1.0, wavelength, value});
  }
  return s;
}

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
