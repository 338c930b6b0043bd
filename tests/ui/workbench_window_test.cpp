// The science workbench window as the interface pass draws it: its geometry
// worked out from the layout rules, the requests it queues and carries out at
// the end of the pass, and the Object, Catalogue, Reference and Export tabs.
#include "ui/workbench_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include <fmt/format.h>

#include "astro/universe_guard.h"
#include "data/dso.h"
#include "science/workbench_edit.h"
#include "ui/workbench_fixture.h"
#include "ui/workbench_tabs.h"

namespace orvessa {
namespace {

namespace fs = std::filesystem;

constexpr Rgba BACKDROP = {0.0f, 0.0f, 0.0f, 0.58f};

using test::Bench;

std::optional<test::ShownRect> rect_of(const test::Shown& s, const Rgba& colour) {
  for (const test::ShownRect& r : s.rects)
    if (r.colour == colour) return r;
  return std::nullopt;
}

void expect_rect(const UiRect& r, float x, float y, float w, float h) {
  EXPECT_TRUE(test::near(r.x, x) && test::near(r.y, y) && test::near(r.w, w) && test::near(r.h, h))
      << "got (" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "), want (" << x << ", " << y << ", " << w
      << ", " << h << ")";
}

TEST(WorkbenchWindow, GeometryFollowsItsOwnScale) {
  struct Case {
    double W, H;
    float t;  // min(1, W / 900, H / 620)
  };
  for (const Case& c : {Case{1280, 720, 1.0f}, Case{800, 500, 500.0f / 620.0f}, Case{1920, 1080, 1.0f}}) {
    SCOPED_TRACE(c.W);
    Bench b(c.W, c.H);
    b.sim.hud_shown = false;  // the HUD's status block would move the window down (the UI pass's tests)
    b.pass();
    const test::Shown s = b.shown();
    const auto W = static_cast<float>(c.W), H = static_cast<float>(c.H);
    const float w = std::min(W - 24 * c.t, 1180 * c.t), h = std::min(H - 24 * c.t, 820 * c.t);
    const float x = (W - w) / 2, y = (H - h) / 2;
    const auto backdrop = rect_of(s, BACKDROP);
    const auto window = rect_of(s, WORKBENCH_FILL);
    ASSERT_TRUE(backdrop && window);
    expect_rect(backdrop->r, 0, 0, W, H);
    expect_rect(window->r, x, y, w, h);
    EXPECT_LT(backdrop->index, window->index);
    const auto title = s.find("SCIENCE WORKBENCH");
    ASSERT_TRUE(title);
    EXPECT_TRUE(test::near(title->height, 20 * c.t)) << title->height;
    EXPECT_EQ(title->colour, ACCENT_COLOUR);
    EXPECT_EQ(b.sim.ui_draw.scale, 1.0f) << "the list holds the UI scale again";
    EXPECT_TRUE(b.sim.pointer_over_ui) << "the window is modal";
  }
  Bench exact;
  exact.pass();
  expect_rect(rect_of(exact.shown(), WORKBENCH_FILL)->r, 50, 12, 1180, 696);
}

TEST(WorkbenchWindow, ScaleTakesTheSmallestAndIgnoresNaN) {
  EXPECT_FLOAT_EQ(workbench_scale(1.0f, 1280, 720), 1.0f);
  EXPECT_FLOAT_EQ(workbench_scale(2.0f, 1800, 1240), 2.0f);
  EXPECT_FLOAT_EQ(workbench_scale(1.0f, 450, 2000), 0.5f);
  EXPECT_FLOAT_EQ(workbench_scale(NAN, 1280, 720), 720.0f / 620.0f);
  EXPECT_FLOAT_EQ(workbench_scale(0.01f, 1280, 720), 0.1f);
}

TEST(WorkbenchWindow, SnapshotLineFooterAndTheStatusColours) {
  Bench b;
  b.wb().snapshot = {};
  b.wb().status.clear();
  b.pass();
  const test::Shown empty = b.shown();
  EXPECT_TRUE(empty.find("No object selected | Tools and reference data are available anywhere."));
  const auto hint = empty.starting("F6 / Esc closes | Click a field to replace its value;");
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->colour, DIM_TEXT_COLOUR);
  // The first line of wrapped text of size 12 in a band (12 + 6) high from
  // y + h - 46: its top at (18 - 12) / 2 - 1 below the band's.
  EXPECT_TRUE(test::near(hint->y, 12 + 696 - 46 + 3 - 1)) << hint->y;

  b.wb().snapshot.title = "Jupiter";
  b.wb().snapshot.classification = "Gas giant";
  b.wb().snapshot.epoch = "2026-03-05 00:00 (simulation UTC approximation)";
  b.wb().status = "No calculator is selected.";
  b.wb().status_is_error = true;
  b.pass();
  const test::Shown filled = b.shown();
  EXPECT_TRUE(filled.find("Snapshot: Jupiter | Gas giant | 2026-03-05 00:00 (simulation UTC approximation)"));
  const auto status = filled.find("No calculator is selected.");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->colour, WORKBENCH_ERROR_COLOUR);
}

TEST(WorkbenchWindow, TabsCloseAndTheKeyboardLeavesTheFields) {
  Bench b;
  b.wb().active_field = WorkbenchField{WorkbenchFieldKind::Lookup};
  // Tabs are (1180 - 70) / 6 = 185 wide, 6 apart, from x 70 at y 84.
  b.click(70 + 4 * 191 + 92, 84 + 15);
  EXPECT_EQ(b.wb().tab, WorkbenchTab::Reference);
  EXPECT_FALSE(b.wb().active_field);
  b.click(70 + 5 * 191 + 2, 84 + 2);
  EXPECT_EQ(b.wb().tab, WorkbenchTab::Export);
  EXPECT_TRUE(b.sim.workbench_open);

  b.click(1134 + 39, 22 + 14);  // "Close": 78 x 29 at (x + w - 96, y + 10)
  EXPECT_FALSE(b.sim.workbench_open);
  EXPECT_TRUE(b.wb().requests.empty()) << "the queue lives for one pass";
  EXPECT_EQ(b.wb().tab, WorkbenchTab::Export) << "closing keeps the record";
}

TEST(WorkbenchWindow, TheBottomBarOpensItWithAFreshSnapshotInTheSamePass) {
  Bench b;
  b.sim.workbench_open = false;
  b.wb().snapshot = {};
  // "Science  F6": 110 x 28 at (12 + 230 + 6 + 140 + 6, 720 - 42).
  b.click(394 + 55, 678 + 14);
  EXPECT_TRUE(b.sim.workbench_open);
  EXPECT_EQ(b.wb().snapshot.title, "Earth");
  EXPECT_TRUE(b.shown().find("SCIENCE WORKBENCH"));
  b.pass();
  EXPECT_FALSE(b.shown().find("Science  F6")) << "no bottom bar under the window";
}

TEST(WorkbenchWindow, ObjectTabShowsTheSnapshotAndRefreshes) {
  Bench b;
  b.wb().snapshot = {};
  b.open_tab(WorkbenchTab::Object);
  const test::Shown empty = b.shown();
  EXPECT_TRUE(empty.find("Select a planet, star or deep-sky object"));
  EXPECT_TRUE(empty.starting("Object values are snapshots."));
  EXPECT_TRUE(empty.find("Snapshot epoch:")) << "the notes box starts with the empty epoch";

  // "Refresh snapshot": 154 x 30 at (cx + cw - 154, cy); Earth is selected.
  b.click(Bench::CX + Bench::CW - 100, Bench::CY + 15);
  EXPECT_EQ(b.wb().snapshot.title, "Earth");
  b.pass();
  const test::Shown s = b.shown();
  const auto title = std::find_if(s.texts.begin(), s.texts.end(), [](const test::ShownText& t) {
    return t.text == "Earth" && test::near(t.height, 18);
  });
  EXPECT_NE(title, s.texts.end()) << "the title at size 18 (the scene label says Earth too)";
  EXPECT_TRUE(s.starting("Snapshot epoch: 2026-03-05"));
  ASSERT_FALSE(b.wb().snapshot.rows.empty());
  EXPECT_TRUE(s.find(b.wb().snapshot.rows.front().label)) << "the value list";
}

TEST(WorkbenchWindow, CatalogueLookupRunsAtTheEndOfThePassAndFlyCloses) {
  Bench b;
  b.open_tab(WorkbenchTab::Catalogue);
  const test::Shown before = b.shown();
  EXPECT_TRUE(before.starting("Search loaded catalogue data by name."));
  const auto footer =
      before.find("0 matches | Wheel / arrow keys scroll | Fly opens the selected body in the universe");
  ASSERT_TRUE(footer);
  EXPECT_GT(footer->y, before.starting("Search loaded catalogue data by name.")->y);

  // "Search" with an empty field: refused, in the error colour, nothing queued.
  const float search_x = Bench::CX + Bench::CW - 50, search_y = Bench::CY + 115 + 16;
  b.click(search_x, search_y);
  EXPECT_TRUE(b.wb().status_is_error);
  EXPECT_FALSE(b.wb().pending_lookup);
  b.pass();
  EXPECT_EQ(b.shown().starting("Enter a body name")->colour, WORKBENCH_ERROR_COLOUR);
  EXPECT_TRUE(b.wb().lookup_results.empty());

  // A click on the field gives it the keyboard; the text then goes in.
  b.click(Bench::CX + 10, Bench::CY + 115 + 10);
  ASSERT_EQ(b.wb().active_field, WorkbenchField{WorkbenchFieldKind::Lookup});
  EXPECT_TRUE(b.wb().replace_on_edit);
  edit_workbench_field(b.wb(), "Jupiter", false);
  b.click(search_x, search_y);
  EXPECT_EQ(b.wb().status, "Searching loaded catalogues...");
  b.pass();  // the query is taken and searched at the end of this pass
  ASSERT_FALSE(b.wb().lookup_results.empty());
  EXPECT_EQ(b.wb().status,
            std::to_string(b.wb().lookup_results.size()) + " catalogue matches. Select Fly to navigate.");
  EXPECT_EQ(b.wb().lookup_results.front().text.rfind("Jupiter", 0), 0u);
  b.pass();
  EXPECT_TRUE(b.shown().find(b.wb().lookup_results.front().text));

  // "Fly" on the first row: 66 x 27 at (cx + cw - 66, cy + 166 + 2).
  const Target jupiter = b.wb().lookup_results.front().target;
  b.click(Bench::CX + Bench::CW - 33, Bench::CY + 166 + 15);
  EXPECT_FALSE(b.sim.workbench_open);
  ASSERT_TRUE(b.sim.autopilot.target);
  EXPECT_EQ(*b.sim.autopilot.target, jupiter);
}

// The lookup keeps up to 200 hits (the tab scrolls), far more than the
// search window shows: 250 nebulae answer "nebula", 200 are kept.
TEST(WorkbenchWindow, TheLookupKeepsTwoHundredHits) {
  test::UniverseGuard guard;
  auto dso = std::make_shared<DsoCatalogue>();
  for (int k = 0; k < 250; ++k) {
    DsoObject o;
    o.names = {fmt::format("Nebula {:03}", k)};
    o.kind = 5;
    o.magnitude = 8.0;
    dso->objects.push_back(o);
  }
  DSO_CATALOGUE.store(dso);
  Bench b;
  b.open_tab(WorkbenchTab::Catalogue);
  b.wb().pending_lookup = "nebula";
  b.pass();
  EXPECT_EQ(b.wb().lookup_results.size(), 200u);
  EXPECT_EQ(b.wb().status, "200 catalogue matches. Select Fly to navigate.");
}

TEST(WorkbenchWindow, ReferenceTabFiltersSelectsAndShowsTheDetail) {
  Bench b;
  b.open_tab(WorkbenchTab::Reference);
  EXPECT_TRUE(b.shown().starting("110 records | Search names"));

  // A click on the second row (rows 34 apart from cy + 70) selects it: the
  // Planck constant.
  b.click(Bench::CX + 100, Bench::CY + 70 + 34 + 10);
  EXPECT_EQ(b.wb().reference_selected, 1u);
  b.pass();
  const test::Shown s = b.shown();
  EXPECT_TRUE(s.find("Planck constant: h = 6.626070e-34 J s")) << "the detail line";
  EXPECT_TRUE(s.find("Open source"));

  // The category's "<" steps from "All categories" to the last, Wavebands;
  // the list returns to its first row and selection.
  b.wb().reference_scroll = 3;
  b.click(Bench::CX + 5, Bench::CY + 5);
  EXPECT_EQ(b.wb().reference_category, 7u);
  EXPECT_EQ(b.wb().reference_scroll, 0u);
  EXPECT_EQ(b.wb().reference_selected, 0u);

  b.wb().reference_filter = "no such record anywhere";
  b.pass();
  const test::Shown none = b.shown();
  EXPECT_TRUE(none.find("No records match this filter."));
  EXPECT_FALSE(none.find("Open source"));
  EXPECT_TRUE(none.starting("0 records | "));
}

TEST(WorkbenchWindow, ExportTabSummariesAndASaveThroughThePass) {
  Bench b;
  b.wb().tab = WorkbenchTab::Calculators;
  b.wb().calculator_index = 1;
  b.pass();  // the Calculators tab selects its tool and makes its state
  const CalculatorSpec& tool = *workbench_calculator(b.wb());
  press_calculate(b.wb(), tool);
  b.wb().active_field = calculator_input_field(0);
  edit_workbench_field(b.wb(), "7", false);  // the result is gone again

  b.open_tab(WorkbenchTab::Export);
  EXPECT_TRUE(b.shown().starting(std::string(tool.title) + " has no current result."));
  press_calculate(b.wb(), tool);
  b.pass();
  EXPECT_TRUE(b.shown().find("CALCULATION: " + std::string(tool.title)));

  const fs::path dir = fs::temp_directory_path() / ("workbench-window-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "kepler.csv";
  // The path field sits at y1 + 30 with y1 = cy + max(0.48 ch, 211) = cy + 245.76.
  const float y1 = Bench::CY + 0.48f * Bench::CH;
  b.click(Bench::CX + 50, y1 + 30 + 16);
  ASSERT_EQ(b.wb().active_field, WorkbenchField{WorkbenchFieldKind::ExportPath});
  edit_workbench_field(b.wb(), "  \"" + file.string() + "\" ", false);
  b.click(Bench::CX + 192 + 90, y1 + 77 + 16);  // "Save new CSV"
  EXPECT_EQ(b.wb().status, "Saving CSV snapshot...");
  EXPECT_FALSE(b.wb().active_field);
  for (int i = 0; i < 500 && b.wb().export_results; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    b.pass();
  }
  EXPECT_EQ(b.wb().status, "Saved " + file.string());
  EXPECT_FALSE(b.wb().status_is_error);
  std::ifstream in(file, std::ios::binary);
  std::string first_line;
  std::getline(in, first_line);
  EXPECT_EQ(first_line, "section,kind,name,value,unit,source,source_url,notes,x_value,y_value\r");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orvessa
