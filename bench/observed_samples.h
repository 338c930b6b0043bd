#pragma once
// 100,000 observations from 0.5 to 28 micrometres with values and
// uncertainties of full precision, as an instrument's pipeline writes them:
// noisy, so every column of a plot holds a spread of values.
#include <cmath>
#include <random>
#include <string>

#include "science/spectrum_csv.h"

namespace orvessa::bench {

inline Spectrum observed_spectrum(std::string source = "Synthetic benchmark survey") {
  Spectrum s;
  s.target = "Earth";
  s.source = std::move(source);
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

}  // namespace orvessa::bench
