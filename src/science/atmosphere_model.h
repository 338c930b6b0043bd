#pragma once
// What the workspace knows of a body's atmosphere before any import: the
// reference composition and the schematic transmission spectrum built from
// its species' band regions.
#include <string_view>

#include "science/atmosphere_tables.h"
#include "science/spectrum.h"

namespace orvessa {

inline constexpr size_t SYNTHETIC_SAMPLES = 1000;  // 0.5 to 16.0 micrometres

// The table's entry of that exact name when the body belongs to the Sun's
// system (other systems may reuse the names), otherwise the default reference.
AtmosphereReference atmosphere_reference(std::string_view body_name, bool in_solar_system);

// The illustrative transmission of the reference's species: every band of
// MOLECULAR_BANDS whose molecule the reference lists, each of the same
// optical depth 0.45 at its centre, on 1000 wavelengths from 0.5 to 16.0
// micrometres; flat 1.0 when no band matches. The amounts play no part.
Spectrum build_synthetic_spectrum(const AtmosphereReference& reference, std::string_view body_name);

}  // namespace orvessa
