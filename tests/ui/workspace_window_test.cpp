// The spectroscopy workspace window in a 1600 x 900 viewport at scale 1,
// where it is 1040 x 760 at (280, 70) and its content area is (300, 182,
// 1000 x 574). Positions below follow from the layout rules by hand.
#include "ui/workspace_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "science/reference_table.h"
#include "science/workspace_open.h"
#include "science/workspace_fixture.h"
#include "sim/sim_fixture.h"
#include "support/fake_clipboard.h"
#include "support/test_support.h"
#include "ui/panel_input.h"
#include "ui/ui_pass.h"
#include "ui/ui_readback.h"
#include "ui/workspace_text.h"

namespace orvessa {
namespace {

// Drives the whole workspace window through simulated passes and checks what it draws and how it
// changes the workspace. Each pass rebuilds the draw list from the workspace and one pointer
// state, and the list is then read back as texts and rectangles. Clicks may start a job, whose
// answer is taken only by a later pass, so those tests click first and then run passes until the
// job is done. The last test goes through the simulation's own key handling and drawing instead.
const std::string GOOD_CSV = "# source: Lab\nwavelength_um,transmission\n1,0.5\n2,0.6\n3,0.7\n";
constexpr const char* LOADED_EARTH_3 =
    "Imported 3 samples for Earth. Check origin and source in the spectrum view; no molecule detection is inferred.";

// Shared by the whole program because the window takes a plain function for opening links; a test
// that counts entries has to clear it first.
std::vector<std::string> OPENED;
void record_url(std::string_view url) { OPENED.emplace_back(url); }

// Holds everything that must outlive a single pass: the workspace, the draw list with its scale,
// and the clipboard. The input and the context are made anew in each pass, so no press carries
// over to the next one.
struct Window {
  SpectroscopyWorkspace ws = test::earth_workspace();
  UiDrawList list;
  UiInput input;
  ClipboardBridge bridge;
  test::FakeClipboard clipboard;
  float W = 1600, H = 900;
  bool closed = false;
  bool pointer_taken = false;

  // The default pointer lies outside the viewport, so a plain run() hovers over nothing and
  // presses nothing. The instances are cleared first, as otherwise the read-back would mix this
  // pass with earlier ones. closed and pointer_taken describe the latest pass only.
  test::Shown run(float x = -100, float y = -100, bool pressed = false) {
    list.instances.clear();
    input = UiInput{x, y, 0.0f, pressed, pressed};
    UiContext ctx{list, input, std::nullopt, list.scale};
    closed = update_spectroscopy_workspace(ws, ctx, W, H, bridge, record_url);
    pointer_taken = ctx.click_consumed && ctx.pointer_over_ui;
    return test::read_back(list);
  }
  // Takes a point near a control's top left corner and presses 5 px further right and down, so
  // that the press falls inside the control and not on its edge.
  test::Shown click(float x, float y) { return run(x + 5, y + 5, true); }
  // Passes until the running job's answer has been taken.
  test::Shown finish() {
    // The clipboard is handed over here and not in run(), so a paste gets its text only while the
    // job is being finished. The extra pass afterwards draws the state that the answer left
    // behind.
    test::finish_job_with(ws, [&] { run(); }, &bridge, &clipboard);
    return run();
  }
};

// The pieces of a window: the dimmed scene, then the window's own fill.
test::ShownRect window_fill(const test::Shown& shown) {
  for (const test::ShownRect& r : shown.rects)
    if (r.colour == WORKSPACE_FILL) return r;
  ADD_FAILURE() << "no window";
  return {};
}

TEST(WorkspaceWindow, ItsScaleFollowsTheViewportAndIsPutBack) {
  struct Case {
    float W, H, scale;
    UiRect window;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The window is centred: (1600 - 1040) / 2 = 280 and (900 - 760) / 2 = 70. In smaller viewports
  // a margin of 12 units stays on each side, so 820 gives 820 - 24 = 796. At 410 the scale is 410
  // / 820 = 0.5 and the margin 6 px. At 50 the ratio would be about 0.06, so the floor of 0.1
  // applies and the margin is 1.2 px.
  for (const Case& c : {
           Case{1600, 900, 1.0f, {280, 70, 1040, 760}},
           Case{820, 540, 1.0f, {12, 12, 796, 516}},        // the smallest size that keeps the scale
           Case{410, 270, 0.5f, {6, 6, 398, 258}},         // half of it: half the scale
           Case{50, 50, 0.1f, {1.2f, 1.2f, 47.6f, 47.6f}},  // never below 0.1
       }) {
    Window w;
    w.W = c.W;
    w.H = c.H;
    w.list.scale = 1.0f;
    const test::Shown shown = w.run();
    const test::ShownRect r = window_fill(shown);
    EXPECT_NEAR(r.r.x, c.window.x, 1e-3) << c.W;
    EXPECT_NEAR(r.r.y, c.window.y, 1e-3) << c.W;
    EXPECT_NEAR(r.r.w, c.window.w, 1e-3) << c.W;
    EXPECT_NEAR(r.r.h, c.window.h, 1e-3) << c.W;
    EXPECT_NEAR(shown.find("ATMOSPHERIC SPECTROSCOPY")->height, 18 * c.scale, 1e-4) << c.W;
    EXPECT_EQ(w.list.scale, 1.0f) << "the rest of the interface keeps its own scale";
    EXPECT_TRUE(w.pointer_taken) << "the window is modal";
    ASSERT_FALSE(shown.rects.empty());
    EXPECT_EQ(shown.rects[0].r.w, c.W) << "the scene is dimmed first";
    EXPECT_EQ(shown.rects[0].colour, (Rgba{0, 0, 0, 0.6f}));
  }
  Window w;
  w.list.scale = 0.8f;
  w.W = nan;  // ignored: the height and the UI scale decide
  w.run();
  size_t glyphs = 0;
  // Looks at the raw instances and counts the glyphs that are 14.4 or 10.4 px high, which are the
  // sizes 18 and 13 at scale 0.8. A NaN that reached the scale would leave none of them.
  for (const render::GIn& g : w.list.instances)
    if (g.glyph[0] >= 0.0f) glyphs += test::near(g.rect[3], 0.8f * 18) || test::near(g.rect[3], 0.8f * 13);
  EXPECT_GT(glyphs, 20u) << "title and subtitle at 0.8";
  EXPECT_EQ(w.list.scale, 0.8f);
}

TEST(WorkspaceWindow, TheSubtitleShowsOnlyAUsableTemperature) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    double kelvin;
    const char* subtitle;
  };
  // Zero, negative, infinite and NaN temperatures drop the whole last part of the subtitle,
  // separator included; a usable one is printed without decimals.
  for (const Case& c : {
           Case{288.4, "Earth  |  simulated class: Terrestrial  |  equilibrium/effective temperature 288 K"},
           Case{0.0, "Earth  |  simulated class: Terrestrial"},
           Case{-5.0, "Earth  |  simulated class: Terrestrial"},
           Case{inf, "Earth  |  simulated class: Terrestrial"},
           Case{std::nan(""), "Earth  |  simulated class: Terrestrial"},
       }) {
    Window w;
    w.ws.planet_class = "Terrestrial";
    w.ws.temperature_k = c.kelvin;
    const auto subtitle = w.run().find(c.subtitle);
    ASSERT_TRUE(subtitle) << c.kelvin;
    EXPECT_EQ(subtitle->x, 298.0f);
    EXPECT_EQ(subtitle->y, 114.0f);
  }
}

TEST(WorkspaceWindow, TabsSwitchInTheSamePassAndEndTyping) {
  Window w;
  w.ws.active_field = WORKSPACE_FIELD_SOURCE;
  test::Shown shown = w.run();
  EXPECT_TRUE(shown.find("ATMOSPHERE REFERENCE - Literature reference"));
  // The shown texts come from the very pass that took the click, so the tab has to change before
  // the content is drawn.
  shown = w.click(456, 139);  // "Spectrum"
  EXPECT_EQ(w.ws.tab, WORKSPACE_TAB_SPECTRUM);
  EXPECT_EQ(w.ws.active_field, WORKSPACE_FIELD_NONE);
  EXPECT_TRUE(shown.find("Band guides: on")) << "the new tab is drawn at once";
  EXPECT_FALSE(shown.find("ATMOSPHERE REFERENCE - Literature reference"));
  shown = w.click(614, 139);
  EXPECT_EQ(w.ws.tab, WORKSPACE_TAB_DATA);
  EXPECT_TRUE(shown.find("Import CSV path"));
  w.ws.tab = 7;  // any other value is Data & sources too
  EXPECT_TRUE(w.run().find("Import CSV path"));

  shown = w.click(1276, 79);
  EXPECT_TRUE(w.closed) << "the X asks to close";
  EXPECT_TRUE(shown.starting("Reference composition")) << "after drawing the whole window";
  // The request to close is not remembered by the window: a pass without a press on the X reports
  // false again.
  w.run();
  EXPECT_FALSE(w.closed);
}

TEST(WorkspaceWindow, TheStatusLine) {
  Window w;
  test::Shown shown = w.run();
  const auto hint = shown.find(
      "Reference composition and synthetic models are separate from user-supplied observations. Esc closes this "
      "workspace.");
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->colour, DIM_TEXT_COLOUR);
  EXPECT_EQ(hint->x, 300.0f);
  EXPECT_EQ(hint->y, 771.0f);

  w.ws.status = "Saved /tmp/a.csv";
  EXPECT_EQ(w.run().find("Saved /tmp/a.csv")->colour, DIM_TEXT_COLOUR);
  w.ws.status_is_error = true;
  EXPECT_EQ(w.run().find("Saved /tmp/a.csv")->colour, ERROR_COLOUR);

  // Two lines of 171 characters fit; a longer sentence gives up its second line.
  w.ws.status = std::string(170, 'a') + " " + std::string(170, 'b') + " c";
  shown = w.run();
  EXPECT_TRUE(shown.find(std::string(170, 'a')));
  EXPECT_TRUE(shown.find(std::string(TEXT_PANEL_MORE)));
  EXPECT_FALSE(shown.find(std::string(170, 'b')));
}

TEST(WorkspaceWindow, ANewSpectrumIsShownOnTheSpectrumTabAtFullZoom) {
  Window w;
  w.ws.tab = WORKSPACE_TAB_DATA;
  // A zoomed view, the Data tab and a blank source are set beforehand so that each change made by
  // the new spectrum can be seen.
  w.ws.view = std::array<double, 2>{1.0, 2.0};
  w.ws.source_text = "  ";
  w.clipboard.text = GOOD_CSV;
  // This pass only starts the job and sets the status; the spectrum is not there before finish()
  // has run.
  w.click(445, 298);  // "Paste CSV"
  EXPECT_EQ(w.ws.status, "Reading clipboard spectrum...");
  EXPECT_TRUE(w.run().find("Working...")) << "while the job runs";
  const test::Shown shown = w.finish();
  ASSERT_TRUE(w.ws.imported);
  EXPECT_EQ(w.ws.imported->source, "Lab (imported from User-supplied clipboard CSV; instrument/source unverified)")
      << "a blank source field gives the unverified provenance";
  EXPECT_EQ(w.ws.tab, WORKSPACE_TAB_SPECTRUM);
  EXPECT_TRUE(w.ws.show_imported);
  // An empty view means the full range, so the zoom chosen for the previous spectrum does not
  // carry over to the new one.
  EXPECT_FALSE(w.ws.view);
  EXPECT_EQ(shown.find(LOADED_EARTH_3)->colour, DIM_TEXT_COLOUR);
  EXPECT_TRUE(shown.starting("Transmission (fraction)  |  3 samples  |  Lab (imported from User-supplied"));
}

TEST(WorkspaceWindow, AFailedImportOrPasteLosesNothing) {
  const test::TempDir dir;
  // 1 and 1.000 are different texts but the same number, so the file is refused only if
  // wavelengths are compared by value.
  test::write_text(dir / "bad.csv", "wavelength_um,transmission\n1,0.5\n1.000,0.6\n3,0.7\n");
  struct Case {
    const char* name;
    float x;  // of the button
    const char* sentence;
  };
  // Both cases share one setup, and only the x of the click decides which source is read. The file
  // fails on its duplicate, while the clipboard text has a header and two samples, one fewer than
  // needed.
  for (const Case& c : {
           Case{"import", 300, "Duplicate wavelengths are ambiguous; combine repeated measurements before import"},
           Case{"paste", 445, "A spectrum needs a header and at least three samples"},
       }) {
    Window w;
    // The earlier import is a copy of the synthetic spectrum with its origin changed. Its 1000
    // samples tell it apart from anything the short inputs could have produced.
    w.ws.imported = test::earth_workspace().synthetic;
    w.ws.imported->origin = SpectrumOrigin::Imported;
    w.ws.show_imported = true;
    w.ws.view = std::array<double, 2>{1.0, 2.0};
    w.ws.tab = WORKSPACE_TAB_DATA;
    w.ws.import_path = (dir / "bad.csv").string();
    w.clipboard.text = "wavelength_um,transmission\n1,0.5\n2,0.6\n";
    w.click(c.x, 298);
    const test::Shown shown = w.finish();
    const auto status = shown.find(c.sentence);
    ASSERT_TRUE(status) << c.name << ": " << w.ws.status;
    EXPECT_EQ(status->colour, ERROR_COLOUR) << c.name;
    ASSERT_TRUE(w.ws.synthetic && w.ws.imported) << c.name;
    EXPECT_EQ(w.ws.imported->samples.size(), 1000u) << c.name;
    EXPECT_TRUE(w.ws.show_imported) << c.name;
    EXPECT_EQ(w.ws.view, (std::array<double, 2>{1.0, 2.0})) << c.name;
    EXPECT_EQ(w.ws.tab, WORKSPACE_TAB_DATA) << c.name;
  }
}

TEST(WorkspaceWindow, AWorkerThatEndedWithoutAnAnswerIsReported) {
  Window w;
  {
    // The sender is destroyed at the end of this block without having sent anything, while the
    // receiver lives on in the workspace. The next pass therefore finds a channel that is closed
    // and empty, as after a worker that died.
    auto [tx, rx] = make_channel<SpectrumJobResult>();
    w.ws.data_job = std::move(rx);
  }
  const auto status = w.run().find("The data task ended unexpectedly. Your previous spectrum is preserved.");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->colour, ERROR_COLOUR);
  EXPECT_TRUE(w.ws.synthetic);
}

TEST(WorkspaceWindow, TextFields) {
  Window w;
  w.ws.tab = WORKSPACE_TAB_DATA;
  w.ws.import_path = "abc";
  w.ws.active_field = WORKSPACE_FIELD_SOURCE;
  // One click does two things: it empties the import field and moves the focus there from the
  // source field.
  w.click(1272, 230);  // the import field's X
  EXPECT_EQ(w.ws.import_path, "");
  EXPECT_EQ(w.ws.active_field, WORKSPACE_FIELD_IMPORT_PATH);
  test::Shown shown = w.run();
  const auto label = shown.find("Import CSV path");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->colour, DIM_TEXT_COLOUR) << "the label, without a caret";
  EXPECT_EQ(label->x, 309.0f);
  EXPECT_EQ(label->y, 234.0f);
  EXPECT_FALSE(shown.find("_"));

  w.click(600, 338);  // inside the export field
  EXPECT_EQ(w.ws.active_field, WORKSPACE_FIELD_EXPORT_PATH);

  // 948 px hold 162 characters of size 12: the end of a longer text shows.
  w.ws.import_path = std::string(300, 'a') + "END";
  // 159 + 3 = 162 characters, the most that fit at about 5.84 px each. The beginning is cut away
  // without dots, so the end of the path, where typing goes on, stays visible.
  const std::string tail = std::string(159, 'a') + "END";
  EXPECT_EQ(w.run().find(tail)->colour, TEXT_COLOUR);
  w.ws.active_field = WORKSPACE_FIELD_IMPORT_PATH;
  EXPECT_TRUE(w.run().find(tail + "_")) << "focused: with the caret";
}

TEST(WorkspaceWindow, TheLinksOpenTheirAddresses) {
  OPENED.clear();
  Window w;
  w.ws.tab = WORKSPACE_TAB_DATA;
  test::Shown shown = w.run();
  EXPECT_TRUE(shown.find("NASA/NSSDC Planetary Fact Sheets (atmosphere tables)"));
  // The three buttons stand side by side, 336 px apart, and are pressed from left to right, which
  // fixes the order of the entries in OPENED.
  w.click(300, 464);
  w.click(636, 464);
  w.click(972, 464);
  ASSERT_EQ(OPENED.size(), 3u);
  EXPECT_EQ(OPENED[0], w.ws.reference.sources.front().url);
  EXPECT_TRUE(OPENED[0].starts_with("https://"));
  EXPECT_EQ(OPENED[1], refs::EXOPLANET_ARCHIVE.url);
  EXPECT_EQ(OPENED[2], "https://hitran.org/");

  w.ws.reference = AtmosphereReference{};  // a body nothing is known of
  shown = w.run();
  EXPECT_TRUE(shown.find("No measured atmosphere reference is bundled for this body."));
  EXPECT_TRUE(shown.find("No body reference"));
  // Without a reference the first button has no address to open, so the count must stay at 3.
  w.click(300, 464);
  EXPECT_EQ(OPENED.size(), 3u);
}

TEST(WorkspaceWindow, TheCompositionTabLeavesOutRowsThatDoNotFit) {
  Window w;
  w.ws.reference = atmosphere_reference("Jupiter", true);
  test::Shown shown = w.run();
  for (const char* molecule : {"H2", "He", "CH4", "NH3", "H2O"}) EXPECT_TRUE(shown.find(molecule)) << molecule;
  EXPECT_TRUE(shown.find("Trace (~0.3%)"));
  // One summary line (18.9 high), so the rows start at 238.9, 29 apart; the
  // note 9 below the last.
  EXPECT_NEAR(shown.find("H2")->y, 243.9f, 1e-3);
  // H2O is the fifth row: 243.9 + 4 x 29 = 359.9. The rows end at 238.9 + 5 x 29 = 383.9, which
  // puts the note at 392.9.
  EXPECT_NEAR(shown.find("H2O")->y, 359.9f, 1e-3);
  EXPECT_NEAR(shown.starting("Rounded literature values")->y, 392.9f, 1e-3);

  // At scale 0.1 in a window 45 px high the content is 240 units high: rows
  // must end 84 units above its bottom, so three of the five fit.
  w.H = 45;
  // The rows begin 56.9 units into the content and must end by 240 - 84 = 156. Three end at 143.9,
  // while a fourth would end at 172.9.
  shown = w.run();
  EXPECT_TRUE(shown.find("CH4"));
  EXPECT_FALSE(shown.find("NH3"));
  EXPECT_FALSE(shown.find("H2O"));
  // The window is 45 - 2.4 = 42.6 px high and centred. The sum below is in units from its top
  // edge, with three rows instead of five, so the note moves up to follow the last row drawn.
  const float top = (45 - 42.6f) / 2;
  EXPECT_NEAR(shown.starting("Rounded literature")->y, top + (112 + 28 + 18.9f + 10 + 3 * 29 + 9) * 0.1f, 1e-3);
}

// A paste answered while the window is closed shows, with its status, in the
// first pass after F4 reopens the window for the same body.
TEST(WorkspaceWindow, AnAnswerThatCameWhileClosedShowsOnReopening) {
  test::SimFixture f;
  Sim& sim = f.sim;
  sim.viewport = {1600, 900};
  open_spectroscopy_workspace(sim);  // Earth, selected at start
  ASSERT_TRUE(sim.workspace_open);
  // The test keeps the sending end itself, so it decides exactly when the answer arrives: after
  // the window has been closed.
  auto [tx, rx] = make_channel<SpectrumJobResult>();
  sim.spectroscopy.data_job = std::move(rx);
  handle_panel_input(sim, KEY_ESCAPE);
  EXPECT_FALSE(sim.workspace_open);

  Spectrum pasted;
  pasted.target = "Earth";
  pasted.samples = {{std::nullopt, 1.0, 0.5}, {std::nullopt, 2.0, 0.6}, {std::nullopt, 3.0, 0.7}};
  tx.send(SpectrumLoaded{std::move(pasted)});
  // The answer stays in the channel, because only an update of the open window takes it out.
  draw_ui(sim);  // nobody polls a closed window
  EXPECT_FALSE(sim.spectroscopy.imported);

  // Reopening for the same body has to keep the pending job; a fresh workspace would discard the
  // receiver and the answer with it.
  open_spectroscopy_workspace(sim);
  draw_ui(sim);
  ASSERT_TRUE(sim.spectroscopy.imported);
  EXPECT_EQ(sim.spectroscopy.tab, WORKSPACE_TAB_SPECTRUM);
  EXPECT_TRUE(test::read_back(sim.ui_draw).find(LOADED_EARTH_3));
}

}  // namespace
}  // namespace orvessa
