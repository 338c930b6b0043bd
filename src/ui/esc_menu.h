#pragma once
// The Esc menu as the interface pass runs it: what the menu is shown of the
// program (bookmark names, paths, data, tour, version, adapter and update
// state), and the menu window with its tabs, which edits the settings in
// place and returns the user's requests.
#include <vector>

#include "sim/sim.h"
#include "ui/draw_list.h"

namespace orvessa {

// One pass of the menu (W, H: the viewport in pixels); the actions in the
// order the user triggered them. Not built yet: it draws nothing and returns
// no action.
std::vector<UiAction> draw_esc_menu(Sim& sim, UiContext& ctx, float W, float H);

}  // namespace orvessa
