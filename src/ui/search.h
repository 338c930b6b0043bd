#pragma once
// The search window's query over every source of objects.
#include "sim/sim.h"

namespace orvessa {

// Runs `search_text` and stores the rows in `search_results`, highlighting
// the first. Not built yet: the search window cannot open in this build, and
// the results stay as they are.
void run_search(Sim& sim);

}  // namespace orvessa
