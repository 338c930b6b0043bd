#pragma once
// The atmospheric spectroscopy workspace (F4) as the interface pass draws it:
// the modal window with its title, subtitle, tabs and status line, the
// Composition and Data & sources tabs, and the answer of a running data job.
// The Spectrum tab is in spectrum_view.h. Everything the window shows and
// changes lives in `SpectroscopyWorkspace`.
#include <cstdint>
#include <string_view>

#include "base/clipboard_bridge.h"
#include "platform/process.h"
#include "science/atmosphere_workspace.h"
#include "ui/draw_list.h"

namespace orvessa {

// Opens a web address in the browser: the platform's, or a test's recorder.
using UrlOpener = void (*)(std::string_view url);

// One pass of the window in a viewport of W x H pixels; true when its "X"
// was clicked (the pass still draws everything). The window shrinks its
// scale below 820 x 540 pixels and puts the context's and the list's scale
// back before it returns. The paste job reads the clipboard through
// `clipboard`; the links open through `open_url`.
bool update_spectroscopy_workspace(SpectroscopyWorkspace& workspace, UiContext& ctx, float W, float H,
                                   const ClipboardBridge& clipboard, UrlOpener open_url = platform::open_url);

// Text field `field` (0 import path, 1 export path, 2 source) in the
// rectangle: a press inside focuses it, its "X" empties and focuses it; it
// shows the end of its text (with a caret when focused) or, empty, its label.
void draw_workspace_field(SpectroscopyWorkspace& workspace, UiContext& ctx, const UiRect& r, uint8_t field,
                          std::string_view label);

}  // namespace orvessa
