#pragma once
// The Esc menu as the interface pass runs it: what the menu is shown of the
// program, and one frame of the menu over the simulation's settings.
#include <vector>

#include "sim/sim.h"
#include "ui/draw_list.h"
#include "ui/settings_menu.h"

namespace orvessa {

// The bookmark names, the settings file, the real-universe data, the running
// tour, the version, the adapter and the update state, as they are now.
MenuView menu_view(const Sim& sim);

// One frame of the menu (W, H: the viewport in pixels); the actions in the
// order the user triggered them, `SettingChanged` last.
std::vector<UiAction> draw_esc_menu(Sim& sim, UiContext& ctx, float W, float H);

}  // namespace orvessa
