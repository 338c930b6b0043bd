#pragma once
// A deterministic synthetic star catalogue for benchmarks: 2,500,000 stars of
// a magnitude-limited sky (apparent magnitude up to 12) around the Sun, the
// few hundred brighter than magnitude 6 marked as stars that may be labelled.
// Built once per process.
#include <algorithm>
#include <cmath>
#include <memory>

#include "base/splitmix.h"
#include "data/star_catalogue.h"

namespace orvessa {

inline std::shared_ptr<const StarCatalogue> synthetic_catalogue() {
  static const auto catalogue = [] {
    constexpr size_t N = 2'500'000;
    auto c = std::make_shared<StarCatalogue>();
    c->positions.resize(N);
    c->luminosities.resize(N);
    c->temperatures.resize(N);
    c->abs_magnitudes.resize(N);
    c->classes.resize(N);
    c->flags.resize(N);
    c->tycho_ids.resize(N);
    uint64_t s = 20261001;
    for (size_t i = 0; i < N; ++i) {
      // Absolute magnitude roughly normal about 4 (sum of uniforms); apparent
      // magnitude with Euclidean counts, N(<m) ~ 10^(0.6 m), up to 12.
      double g = -6;
      for (int k = 0; k < 12; ++k) g += splitmix_unit(s);
      const double abs_mag = std::clamp(4.0 + 2.5 * g, -8.0, 15.0);
      const double app_mag = 12.0 + std::log10(1.0 - splitmix_unit(s)) / 0.6;
      const double ly = std::min(3.2616 * std::pow(10.0, (app_mag - abs_mag + 5.0) / 5.0), 30000.0);
      const double z = 2 * splitmix_unit(s) - 1, phi = 6.283185307179586 * splitmix_unit(s);
      const double rho = std::sqrt(1 - z * z);
      c->positions[i] = {static_cast<float>(ly * rho * std::cos(phi)), static_cast<float>(ly * z),
                         static_cast<float>(ly * rho * std::sin(phi))};
      c->luminosities[i] = static_cast<float>(0.796 * std::pow(10.0, -0.4 * (abs_mag - 4.83)));
      const double temperature = 5772.0 * std::pow(10.0, -0.1 * (abs_mag - 4.83));
      c->temperatures[i] = static_cast<uint16_t>(std::clamp(temperature, 2500.0, 40000.0));
      c->abs_magnitudes[i] = static_cast<int16_t>(std::lround(abs_mag * 1000));
      c->classes[i] = abs_mag < 0 ? 1 : 0;
      c->flags[i] = app_mag < 6.0 ? 2 : 0;  // the naked-eye stars may be labelled
      c->tycho_ids[i] = {static_cast<uint16_t>(1 + i % 9000), static_cast<uint16_t>(i % 3000), 1};
    }
    return std::shared_ptr<const StarCatalogue>(std::move(c));
  }();
  return catalogue;
}

}  // namespace orvessa
