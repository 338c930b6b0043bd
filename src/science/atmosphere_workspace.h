#pragma once
// The whole state of the atmosphere and spectroscopy workspace (F4), held by
// the simulation from start-up to exit: closing the window keeps it, opening
// it for another body resets it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/channel.h"
#include "science/atmosphere_tables.h"
#include "science/spectrum.h"

namespace orvessa {

// The one message of a data job.
struct SpectrumLoaded {  // import or paste succeeded
  Spectrum spectrum;
};
struct SpectrumFailed {  // import or paste failed
  std::string message;
};
struct SpectrumExported {  // export finished, well or not
  bool is_error = false;
  std::string message;
};
using SpectrumJobResult = std::variant<SpectrumLoaded, SpectrumFailed, SpectrumExported>;

// `SpectroscopyWorkspace::tab`; any value above 1 shows Data & sources.
inline constexpr uint64_t WORKSPACE_TAB_COMPOSITION = 0;
inline constexpr uint64_t WORKSPACE_TAB_SPECTRUM = 1;
inline constexpr uint64_t WORKSPACE_TAB_DATA = 2;

// `SpectroscopyWorkspace::active_field`: the text field that takes typed text.
inline constexpr uint8_t WORKSPACE_FIELD_IMPORT_PATH = 0;
inline constexpr uint8_t WORKSPACE_FIELD_EXPORT_PATH = 1;
inline constexpr uint8_t WORKSPACE_FIELD_SOURCE = 2;
inline constexpr uint8_t WORKSPACE_FIELD_NONE = 255;
// Bytes of UTF-8 each text field holds at most.
inline constexpr size_t WORKSPACE_FIELD_LIMIT = 4096;

struct SpectroscopyWorkspace {
  std::optional<std::array<double, 2>> view;  // plot zoom (lo, hi), micrometres; none: the whole spectrum
  // The running import, paste or export job: present from its start until
  // its message (or its closed channel) has been taken. At most one.
  std::optional<Receiver<SpectrumJobResult>> data_job;
  std::string body_name;
  std::string planet_class;  // caption of the body's surface kind
  AtmosphereReference reference;
  std::string import_path;  // text field 0
  std::string export_path;  // text field 1
  std::string source_text;  // text field 2: source, instrument or citation of imported data
  std::string status;
  std::optional<Spectrum> synthetic;
  std::optional<Spectrum> imported;  // the last imported or pasted spectrum
  double temperature_k = 0.0;  // equilibrium, kelvin; shown only when positive and finite
  uint64_t tab = WORKSPACE_TAB_COMPOSITION;
  bool in_solar_system = false;  // the reference table applies
  bool show_imported = false;    // the Spectrum tab shows `imported`, else `synthetic`
  bool status_is_error = false;
  bool band_guides = true;
  uint8_t active_field = WORKSPACE_FIELD_NONE;
};

// The text of field 0, 1 or 2; null for any other number.
inline std::string* workspace_field_text(SpectroscopyWorkspace& ws, uint8_t field) {
  switch (field) {
    case WORKSPACE_FIELD_IMPORT_PATH: return &ws.import_path;
    case WORKSPACE_FIELD_EXPORT_PATH: return &ws.export_path;
    case WORKSPACE_FIELD_SOURCE: return &ws.source_text;
    default: return nullptr;
  }
}

}  // namespace orvessa
