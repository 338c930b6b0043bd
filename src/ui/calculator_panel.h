#pragma once
// The body of the workbench's "Calculators" and "Cosmology" tabs: one panel
// over two lists of tools (the 27 general and observing calculators with a
// category choice, or the 6 cosmology calculators). It chooses the tool,
// edits its inputs, runs "Calculate", "Reset" and "Use selected", and shows
// the result as values, a plot or notes with the source links.
#include "science/workbench.h"
#include "ui/draw_list.h"

namespace orvessa {

// One pass of the panel in `area` (pixels, the tab's content rectangle) at
// the context's scale. Every tool shown keeps its state in `wb.calculators`.
void draw_calculator_panel(ScienceWorkbench& wb, UiContext& ctx, const UiRect& area);

}  // namespace orvessa
