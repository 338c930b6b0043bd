#pragma once
// The science workbench (F6) as the interface pass runs it: the reply of the
// CSV export worker, the modal window, and the requests the window queues for
// the end of the pass (close, refresh the snapshot, fly to an object, look up
// the catalogue).
#include "sim/sim.h"
#include "ui/draw_list.h"

namespace orvessa {

// Takes the export worker's reply when one has come, without waiting. Not
// built yet: there is no export.
void poll_science_export(Sim& sim);

// One pass of the window (W, H: the viewport in pixels). Not built yet: it
// draws nothing and queues nothing.
void draw_workbench_window(Sim& sim, UiContext& ctx, float W, float H);

// Carries out the requests the window queued, in order. Not built yet: none
// are queued.
void run_workbench_requests(Sim& sim);

}  // namespace orvessa
