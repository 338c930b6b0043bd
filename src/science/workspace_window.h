#pragma once
// The atmosphere and spectroscopy workspace (F4) as the interface pass runs it.
#include "science/workbench.h"
#include "ui/draw_list.h"

namespace orvessa {

// One pass of the modal window (W, H: the viewport in pixels); true when the
// window asks to close. Not built yet: it draws nothing and stays open.
bool update_spectroscopy_workspace(SpectroscopyWorkspace& workspace, UiContext& ctx, float W, float H);

}  // namespace orvessa
