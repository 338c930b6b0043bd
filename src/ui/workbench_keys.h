#pragma once
// What a key press and a pasted text do while the science workbench is open.
#include <cstdint>
#include <string_view>

#include "sim/sim.h"

namespace orvessa {

// One typed character or special key (panel_input.h): Escape closes the
// window and keeps everything in it; characters and Backspace edit the active
// field; Enter acts on the active field; Up and Down scroll the open tab's
// list by one row.
void workbench_key(Sim& sim, uint32_t key);

// Pasted text goes into the active field as typed text does, cleaned and cut
// to the field's limit.
void workbench_paste(Sim& sim, std::string_view text);

}  // namespace orvessa
