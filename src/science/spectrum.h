#pragma once
// A spectrum as the spectroscopy workspace holds, draws, reads and writes it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvessa {

enum class SpectrumOrigin : uint8_t {
  Illustrative = 0,  // the synthetic model
  Imported = 1,      // observations the user supplied
};

enum class SpectrumQuantity : uint8_t {
  NormalizedFlux = 0,
  Transmission = 1,  // a fraction
  TransitDepthPpm = 2,
};

struct SpectrumSample {
  std::optional<double> uncertainty;  // one sigma, in the unit of the value
  double wavelength_um = 0.0;         // micrometres
  double value = 0.0;                 // in the unit of the spectrum's quantity
};

struct Spectrum {
  std::string target;  // the body or object described
  std::string source;  // provenance: model description, file source or citation
  std::vector<SpectrumSample> samples;  // wavelength ascending, wavelengths distinct
  SpectrumOrigin origin = SpectrumOrigin::Imported;
  SpectrumQuantity quantity = SpectrumQuantity::NormalizedFlux;
};

// The column name of the CSV files: "normalized_flux", "transmission", "transit_depth_ppm".
std::string_view quantity_keyword(SpectrumQuantity quantity);
// The plot's axis caption: "Normalized flux", "Transmission (fraction)", "Transit depth (ppm)".
std::string_view quantity_label(SpectrumQuantity quantity);
// The CSV keyword: "illustrative" or "imported".
std::string_view origin_keyword(SpectrumOrigin origin);

}  // namespace orvessa
