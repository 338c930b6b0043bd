#pragma once
// Recapturing the selected object and the catalogue figures for the science
// workbench: when F6 or the bottom bar opens it, and on "Refresh snapshot".
#include "sim/sim.h"

namespace orvessa {

// Replaces the snapshot, the data-pack texts and the five counts, and returns
// the Object tab's lists to their first rows. Inputs, results, the status
// line and the lookup results stay.
void refresh_science_snapshot(Sim& sim);

}  // namespace orvessa
