#pragma once
// The buttons along the bottom of the window: on the right "Menu" and, while
// a release is waiting, "Update available"; on the left search, the science
// panels, tours and the previous, next and go-to commands. They act at once.
#include "sim/sim.h"
#include "ui/draw_list.h"

namespace orvessa {

// The top of the bar's row for a viewport H pixels high at widget scale s:
// what the HUD keeps its parts above.
float bottom_bar_top(float H, float s);

// W, H: the viewport in pixels; lengths scale with the context's scale.
void draw_bottom_bar_right(Sim& sim, UiContext& ctx, float W, float H);

// The last three buttons appear only where they leave room for the right group.
void draw_bottom_bar_left(Sim& sim, UiContext& ctx, float W, float H);

}  // namespace orvessa
