#pragma once
// The information lines of an object: its name, physical values, distances
// and where the values come from, each line in its own colour. The HUD shows
// them for the selection.
#include <vector>

#include "sim/sim.h"
#include "sim/text_line.h"

namespace orvessa {

// In display order; empty when there is nothing to show (also when the target
// no longer resolves). Reads only; never fails. Not built yet: every target
// gives an empty list, so the HUD shows no selection block.
std::vector<TextLine> object_info_text(const Sim& sim, const Target& target);

}  // namespace orvessa
