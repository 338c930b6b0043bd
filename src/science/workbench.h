#pragma once
// The state of the science workbench (F6) and of the atmosphere and
// spectroscopy workspace (F4) that the simulation holds between frames. The
// simulation only builds them and keeps them; the science panels fill in the
// rest.
#include <string>

#include "science/spectroscopy_workspace.h"

namespace orvessa {

// Empty until the calculators exist: no export or clipboard job, no text
// field, no calculator state.
struct ScienceWorkbench {};

}  // namespace orvessa
