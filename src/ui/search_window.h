#pragma once
// The search window: the query line, the hint, the ranked rows and the
// footer, drawn while the search is open. The wheel moves the highlight, a
// click on a row flies there.
#include "sim/sim.h"
#include "ui/draw_list.h"

namespace orvessa {

// One pass of the window (W, H: the viewport in pixels; the context's scale
// is the widget scale). A click or wheel over the window never reaches the
// scene; a clicked row closes the window and starts the flight at once.
void draw_search_window(Sim& sim, UiContext& ctx, float W, float H);

// Where the window lies this pass, with the widget scale s.
UiRect search_window_rect(const Sim& sim, float s, float W, float H);

}  // namespace orvessa
