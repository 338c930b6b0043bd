#pragma once
// The search window's list: the query run through the search after every
// edit, or the suggestions while the query holds no letter or digit.
#include "sim/sim.h"

namespace orvessa {

// Recomputes `search_results` from `search_text` and highlights the first
// row: nothing while the window is closed, the search's 40 best lines for a
// query, else the best line for each default suggestion in turn.
void run_search(Sim& sim);

}  // namespace orvessa
