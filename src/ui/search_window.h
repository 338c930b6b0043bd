#pragma once
// The search window: the query line, the hint, the ranked rows and the
// footer, drawn while the search is open.
#include "sim/sim.h"
#include "ui/draw_list.h"

namespace orvessa {

// One pass of the window (W, H: the viewport in pixels). Not built yet: it
// draws nothing and takes no pointer input.
void draw_search_window(Sim& sim, UiContext& ctx, float W, float H);

}  // namespace orvessa
