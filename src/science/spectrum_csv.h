#pragma once
// The spectrum CSV files of the spectroscopy workspace, both ways: the reader
// of imported and pasted text and the text the export writes.
//
// The format: UTF-8 lines split at LF (a CR before the LF is dropped); blank
// lines and "#" comments anywhere ("# target:", "# source:" and "# origin:"
// are read); one header "wavelength_um|wavelength_nm,normalized_flux|
// transmission|transit_depth_ppm[,uncertainty]"; then one sample a line.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"
#include "science/spectrum.h"

namespace orvessa {

inline constexpr size_t SPECTRUM_TEXT_LIMIT = 8'388'608;  // bytes, 8 MiB
inline constexpr size_t SPECTRUM_SAMPLE_LIMIT = 100'000;
inline constexpr double SPECTRUM_WAVELENGTH_MIN_UM = 0.0001;
inline constexpr double SPECTRUM_WAVELENGTH_MAX_UM = 1000.0;
inline constexpr double SPECTRUM_VALUE_LIMIT = 1e12;  // also the largest uncertainty

// Reads a spectrum of `body_name` from `text`; `provenance` says where the
// text came from (a file path, or the paste's source). Stops at the first
// problem with one sentence; line numbers count every line from 1. The
// samples come out sorted by wavelength, in micrometres.
Result<Spectrum> parse_spectrum_csv(std::string_view text, std::string_view body_name, std::string_view provenance);

// The file text of a spectrum: four comment lines (target, source, origin and
// the interpretation caveat), the header with the uncertainty column always
// declared, and one line a sample; LF line ends, no byte-order mark. Numbers
// are the CSV number text, so the file reads back to the same samples.
std::string spectrum_csv_text(const Spectrum& spectrum);

}  // namespace orvessa
