#pragma once
// The search box's keyboard: typed characters, Backspace, Enter, Escape, Up
// and Down, and pasted text. The query is re-run after every edit, also when
// a character was refused, so the list always answers the text shown.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim/sim.h"

namespace orvessa {

// The most characters (Unicode scalar values) the query holds.
inline constexpr size_t SEARCH_TEXT_LIMIT = 96;

// One key press for the open search window (`search_text` present): a code
// point or one of the special keys of panel_input.h. A control character, a
// surrogate or a value beyond the last code point is not typed, so the query
// stays valid UTF-8.
void search_box_key(Sim& sim, uint32_t key);

// Pasted text for the open search window: its characters other than control
// characters, up to the limit; bytes that are not UTF-8 arrive as U+FFFD.
void search_box_paste(Sim& sim, std::string_view text);

}  // namespace orvessa
