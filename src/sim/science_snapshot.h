#pragma once
// The science workbench's picture of the selected object: display rows,
// calculator presets in SI units keyed by calculator input names, where the
// values come from and how far to trust them. Taken on request (F6, Refresh),
// never per frame; between takes it does not follow the simulation.
#include <string>
#include <string_view>
#include <vector>

#include "sim/result_row.h"

namespace orvessa {

// One value a calculator input may take: `key` is an input key such as
// "body_mass_kg"; the value is in SI units (the Julian date in days).
struct SnapshotPreset {
  std::string key;
  double value = 0.0;
};

struct ScienceSnapshot {
  std::string title;           // empty until a snapshot is taken; "No body selected"
  std::string classification;  // spectral class, surface class or deep-sky kind; may be empty
  std::string provenance;      // where the values come from; empty when nothing is resolved
  std::string epoch;           // "{} (simulation UTC approximation)"
  std::vector<ResultRow> rows;  // display units; non-finite values are kept as they are
  std::vector<SnapshotPreset> presets;
  std::vector<std::string> notes;
};

inline constexpr std::string_view SNAPSHOT_NO_SELECTION = "No body selected";

struct Sim;

// A new snapshot of the selection. Reads the simulation and the loaded
// catalogues, changes nothing and never fails: what it cannot resolve it
// leaves out. Away from the Sun's system it builds the Solar System once to
// place Earth.
ScienceSnapshot capture_science_snapshot(const Sim& sim);

}  // namespace orvessa
