/*
 * Accepts a plot request and returns without touching the context.
 */
#include "ui/calc_plot_view.h"

namespace orvessa {

void draw_calc_plot(UiContext&, const CalcPlot&, const UiRect&) {}

}  // namespace orvessa
