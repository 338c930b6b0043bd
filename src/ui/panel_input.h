#pragma once
// Typed text and the special keys for the open panel: the science workbench,
// the spectroscopy workspace or the search box, the first that is open.
#include <cstdint>
#include <string_view>

#include "sim/sim.h"

namespace orvessa {

// The special keys, beyond the last Unicode code point.
inline constexpr uint32_t KEY_BACKSPACE = 0x110000;
inline constexpr uint32_t KEY_ENTER = 0x110001;
inline constexpr uint32_t KEY_ESCAPE = 0x110002;
inline constexpr uint32_t KEY_UP = 0x110003;
inline constexpr uint32_t KEY_DOWN = 0x110004;
inline constexpr uint32_t KEY_SELECT_ALL = 0x110005;  // Ctrl+A

// One typed character or special key for the first open of the workbench,
// the workspace and the search box: that panel takes every key (workbench_keys.h,
// workspace_keys.h, search_keys.h); Escape closes it.
void handle_panel_input(Sim& sim, uint32_t key);

// Pasted text for the same panel: the focused field of the workbench or the
// workspace, or the search box.
void handle_text_input(Sim& sim, std::string_view text);

}  // namespace orvessa
