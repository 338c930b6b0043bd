/*
 * Translates the spectrum enums into fixed texts for files and plots; a quantity outside the list
 * reads as normalized flux, and an origin other than Illustrative as imported. The quantity
 * keywords must match the names parse_header accepts.
 */
#include "science/spectrum.h"

namespace orvessa {

std::string_view quantity_keyword(SpectrumQuantity quantity) {
  switch (quantity) {
    case SpectrumQuantity::Transmission: return "transmission";
    case SpectrumQuantity::TransitDepthPpm: return "transit_depth_ppm";
    default: return "normalized_flux";
  }
}

std::string_view quantity_label(SpectrumQuantity quantity) {
  switch (quantity) {
    case SpectrumQuantity::Transmission: return "Transmission (fraction)";
    case SpectrumQuantity::TransitDepthPpm: return "Transit depth (ppm)";
    default: return "Normalized flux";
  }
}

std::string_view origin_keyword(SpectrumOrigin origin) {
  return origin == SpectrumOrigin::Illustrative ? "illustrative" : "imported";
}

}  // namespace orvessa
