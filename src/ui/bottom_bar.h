#pragma once
// The buttons along the bottom of the window: on the right "Menu" and, while
// a release is waiting, "Update available"; on the left search, the science
// panels, tours and the previous, next and go-to commands. They act at once.
#include "sim/sim.h"
#include "ui/draw_list.h"

namespace orvessa {

// W, H: the viewport in pixels; lengths scale with the context's scale.
void draw_bottom_bar_right(Sim& sim, UiContext& ctx, float W, float H);

// The last three buttons appear only where they leave room for the right group.
void draw_bottom_bar_left(Sim& sim, UiContext& ctx, float W, float H);

// The menu tabs the bar opens.
inline constexpr uint64_t TOURS_TAB = 4;
inline constexpr uint64_t UPDATES_TAB = 5;

}  // namespace orvessa
