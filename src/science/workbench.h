#pragma once
// The state of the science workbench (F6) and of the atmosphere and
// spectroscopy workspace (F4) that the simulation holds between frames. The
// simulation only builds them and keeps them; the science panels fill in the
// rest.
#include <string>

namespace orvessa {

// Empty until the calculators exist: no export or clipboard job, no text
// field, no calculator state.
struct ScienceWorkbench {};

// What is known about a body's atmosphere; the workspace starts with the
// record that admits nothing is.
struct AtmosphereComposition {
  std::string label = "Unknown composition";
  std::string source = "No atmospheric measurement bundled";
  std::string note =
      "No measured atmospheric composition is bundled for this body. Appearance, planet class and equilibrium "
      "temperature do not determine composition. Import a published spectrum to inspect it; no abundance or "
      "detection is inferred automatically.";
};

// No data job, empty path and text fields, no imported spectrum, no active
// text field.
struct SpectroscopyWorkspace {
  AtmosphereComposition composition;
};

}  // namespace orvessa
