#include "science/workbench_window.h"

namespace orvessa {

void poll_science_export(Sim& /*sim*/) {}

void draw_workbench_window(Sim& /*sim*/, UiContext& /*ctx*/, float /*W*/, float /*H*/) {}

void run_workbench_requests(Sim& /*sim*/) {}

}  // namespace orvessa
