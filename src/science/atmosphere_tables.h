#pragma once
// The built-in knowledge of the spectroscopy workspace: the reference
// compositions of the Sun's planets and moons that have one, and the
// molecular band regions that the synthetic spectrum and the plot's guides
// use.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "science/calculator.h"

namespace orvessa {

struct AtmosphereSpecies {
  std::string_view molecule;  // a chemical formula such as "CO2"
  std::string_view amount;    // for display only; it never enters a computation
};

inline constexpr std::string_view SYNTHETIC_NOTE =
    "Rounded literature values by volume; altitude, season and data source matter. Trace species are not a "
    "complete inventory. The plotted reference curve is synthetic and cannot be used to retrieve abundances.";
inline constexpr std::string_view EXOSPHERE_NOTE =
    "Exosphere or plume composition is not bulk-air composition. Density varies with location and time; no "
    "schematic bulk-atmosphere spectrum is supplied. Import observations to inspect spectral data.";

// The composition shown for a body. A default-made record is the reference of
// a body of which nothing is known.
struct AtmosphereReference {
  std::string body;  // the body's name, copied whenever the reference is chosen
  std::string_view provenance = "Unknown composition";
  std::string_view summary = "No atmospheric measurement bundled";
  std::span<const AtmosphereSpecies> species;  // in display order
  std::span<const SourceRef> sources;          // none or one
  std::string_view note =
      "No measured atmospheric composition is bundled for this body. Appearance, planet class and equilibrium "
      "temperature do not determine composition. Import a published spectrum to inspect it; no abundance or "
      "detection is inferred automatically.";
  bool synthetic_supported = false;  // a bulk atmosphere: a synthetic spectrum is built
};

// One entry of the table, found by the body's exact name.
struct AtmosphereEntry {
  std::string_view name;
  std::string_view summary;
  std::span<const AtmosphereSpecies> species;
  std::span<const SourceRef> sources;
  bool synthetic_supported = false;
};

// The 15 bodies of the Sun's system with a bundled composition.
extern const std::array<AtmosphereEntry, 15> ATMOSPHERE_REFERENCES;

// A schematic absorption region: a Gaussian in wavelength.
struct MolecularBand {
  std::string_view molecule;
  double centre_um = 0.0;
  double width_um = 0.0;  // the Gaussian's standard deviation
};

// Not sorted by wavelength: the plot draws and labels the guides in this order.
inline constexpr std::array<MolecularBand, 20> MOLECULAR_BANDS = {{
    {"O2", 0.76, 0.015},  {"H2O", 0.94, 0.04}, {"H2O", 1.4, 0.09},  {"H2O", 1.9, 0.1},   {"H2O", 2.7, 0.13},
    {"CH4", 1.65, 0.06},  {"CH4", 2.3, 0.09},  {"CH4", 3.3, 0.13},  {"CO2", 2.0, 0.06},  {"CO2", 2.7, 0.12},
    {"CO2", 4.3, 0.16},   {"CO", 4.67, 0.09},  {"NH3", 2.0, 0.08},  {"NH3", 3.0, 0.1},   {"H2O", 6.3, 0.3},
    {"CH4", 7.7, 0.3},    {"SO2", 7.3, 0.2},   {"O3", 9.6, 0.35},   {"NH3", 10.5, 0.4},  {"CO2", 15.0, 0.5},
}};

// The HITRAN molecular spectroscopic database, which the synthetic spectrum's
// source sentence and the window's link name.
inline constexpr std::string_view HITRAN_URL = "https://hitran.org/";

}  // namespace orvessa
