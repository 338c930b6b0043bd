#pragma once
// The science workbench (F6) as the interface pass runs it: the modal window
// with its title, snapshot line, six tabs and footer, and the requests the
// window queues for the end of the pass (close, refresh the snapshot, fly to
// an object, look up the catalogue). The record it shows and edits lives in
// `Sim::workbench` and survives closing the window.
#include <optional>

#include "sim/sim.h"
#include "ui/draw_list.h"

namespace orvessa {

// The window's own scale: the widget scale `s`, smaller still in a viewport
// below 900 x 620, never below 0.1. A NaN operand is ignored.
float workbench_scale(float s, float W, float H);

// One pass of the window (W, H: the viewport in pixels). It draws at its own
// scale and puts the context's and the list's scale back afterwards; it takes
// every pointer input (the window is modal). What it cannot do in the middle
// of the pass it queues in `workbench.requests`. Centred, it would cover the
// HUD's status block (`status_block`, when shown): it moves below the block
// where it keeps at least 560 units of height there.
void draw_workbench_window(Sim& sim, UiContext& ctx, float W, float H,
                           std::optional<UiRect> status_block = std::nullopt);

// Carries out the queued requests in order and empties the queue. Called by
// the pass after the Esc menu.
void run_workbench_requests(Sim& sim);

}  // namespace orvessa
