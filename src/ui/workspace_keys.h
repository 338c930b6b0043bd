#pragma once
// Typed keys and pasted text while the spectroscopy workspace has the
// keyboard: text for the focused field (at most WORKSPACE_FIELD_LIMIT bytes),
// Backspace, Enter to start the field's job, Escape to close the window.
#include <cstdint>
#include <string_view>

#include "science/atmosphere_workspace.h"

namespace orvessa {

// One character or special key (panel_input.h); `open` is the window's flag,
// which Escape clears. A character that would not fit is dropped.
void workspace_key(SpectroscopyWorkspace& workspace, bool& open, uint32_t key);

// Pasted text for the focused field: control characters are skipped; the
// paste ends at the first character that does not fit.
void workspace_paste(SpectroscopyWorkspace& workspace, std::string_view text);

}  // namespace orvessa
