#pragma once
// The "Plot" view of the calculator tabs: one curve as a line chart with
// linear axes, reduced to at most 512 pixel columns.
#include "science/calculator.h"
#include "ui/draw_list.h"

namespace orvessa {

// Draws `plot` into `area` (pixels): frame, grid, range values, axis labels,
// the curve and the hover readout. Not built yet: it draws nothing.
void draw_calc_plot(UiContext& ctx, const CalcPlot& plot, const UiRect& area);

}  // namespace orvessa
