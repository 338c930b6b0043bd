#pragma once
// The start-up state (the Solar System, Earth selected) with the science
// workbench open in a viewport of W x H at UI scale 1, driven one interface
// pass at a time. At 1280 x 720 the window is 1180 x 696 at (50, 12) and its
// content rectangle is (70, 129, 1140, 512).
#include <vector>

#include "sim/sim_fixture.h"
#include "ui/ui_pass.h"
#include "ui/ui_readback.h"

namespace orvessa::test {

struct Bench : SimFixture {
  static constexpr float CX = 70, CY = 129, CW = 1140, CH = 512;

  explicit Bench(double W = 1280, double H = 720) {
    sim.viewport = {W, H};
    sim.ui_draw.scale = 1.0f;
    sim.workbench_open = true;
    sim.ui_layer = ui_layer();  // the frame update hands it over; the commands call through it
    away();
  }
  void away() { sim.ui_input = UiInput{-100, -100, 0.0f, false, false}; }
  std::vector<UiAction> pass() {
    std::vector<UiAction> actions = draw_ui(sim);
    away();
    return actions;
  }
  // One pass with a click at (x, y).
  void click(float x, float y) {
    sim.ui_input = UiInput{x, y, 0.0f, true, true};
    pass();
  }
  void open_tab(WorkbenchTab tab) {
    sim.workbench.tab = tab;
    pass();
  }
  Shown shown() const { return read_back(sim.ui_draw); }
  ScienceWorkbench& wb() { return sim.workbench; }
};

}  // namespace orvessa::test
