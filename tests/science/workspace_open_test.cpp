// F4 on the state the program starts in (the Sun's system, Earth selected):
// refusals, silent stops, and what opening keeps or resets.
#include "science/workspace_open.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "science/spectrum_jobs.h"
#include "sim/commands.h"
#include "sim/sim_fixture.h"
#include "support/fake_clipboard.h"
#include "ui/ui_pass.h"

namespace orvessa {
namespace {

using test::SimFixture;

// The host id that body targets must carry to match the active system of SimFixture.
const ObjectId SUN = ObjectId::builtin(0);
// A marker put in the status line before a call. If it is still there afterwards, the call stopped
// silently; if not, a message replaced it.
constexpr const char* EARLIER = "(earlier message)";

// Finds a body by a linear search and returns its position in the list, so the target stays tied
// to that index even if the list changes later. An unknown name fails the test but still returns
// body 0, because a function with a return value cannot use a fatal assertion.
Target body_named(const Sim& sim, std::string_view name) {
  for (size_t i = 0; i < sim.system->bodies.size(); ++i) {
    if (sim.system->bodies[i].name == name) return BodyTarget{SUN, i};
  }
  ADD_FAILURE() << "no body " << name;
  return BodyTarget{SUN, 0};
}

// Selects a body and opens the workspace for it. The open flag is cleared first because
// open_spectroscopy_workspace is a toggle: called while open, it would close the workspace instead
// of moving it to the new body.
void open_for(Sim& sim, std::string_view name) {
  sim.selection = body_named(sim, name);
  sim.workspace_open = false;
  open_spectroscopy_workspace(sim);
}

TEST(SpectroscopyOpen, F4OpensTheWorkspaceForEarth) {
  SimFixture f;
  Sim& sim = f.sim;
  sim.ui_layer = ui_layer();
  sim.search_text = "ear";
  // Everything that could lie over the view is switched on, so the check below proves that opening
  // puts each of these away, the search text included.
  sim.menu_open = sim.help_shown = sim.workbench_open = true;
  handle_command_key(sim, Command::Atmosphere, false, {});
  ASSERT_TRUE(sim.workspace_open);
  EXPECT_FALSE(sim.search_text || sim.menu_open || sim.help_shown || sim.workbench_open);
  // The workspace remembers the target it was opened for; the reopening tests depend on this to
  // tell the same selection from a new one.
  EXPECT_EQ(sim.workspace_body, sim.selection);

  const SpectroscopyWorkspace& ws = sim.spectroscopy;
  const BodyRecord& earth = sim.system->bodies[std::get<BodyTarget>(*sim.selection).index];
  EXPECT_EQ(ws.body_name, "Earth");
  EXPECT_TRUE(ws.in_solar_system);
  EXPECT_EQ(ws.planet_class, "Terra (life-bearing)");
  EXPECT_EQ(ws.temperature_k, earth.temperature_k);
  EXPECT_EQ(ws.reference.body, "Earth");
  EXPECT_EQ(ws.reference.species.size(), 6u);
  ASSERT_TRUE(ws.synthetic);
  EXPECT_EQ(ws.synthetic->samples.size(), 1000u);
  EXPECT_FALSE(ws.show_imported);
  EXPECT_EQ(ws.tab, WORKSPACE_TAB_COMPOSITION);

  // Closing only clears the open flag. The body's data stays in memory, which is what lets a later
  // F4 on the same body go on where it was.
  handle_command_key(sim, Command::Atmosphere, false, {});  // F4 again closes it
  EXPECT_FALSE(sim.workspace_open);
  EXPECT_EQ(sim.spectroscopy.body_name, "Earth");
}

// The refusal is for selections that are not bodies at all: nothing, a star and a deep-sky object.
// Each pass starts from the marker text, so a message left by the pass before cannot satisfy the
// check, and the workspace must remain untouched.
TEST(SpectroscopyOpen, NoPlanetOrMoonSelectedIsRefusedForFiveSeconds) {
  SimFixture f;
  Sim& sim = f.sim;
  const std::optional<Target> selections[] = {std::nullopt, Target{StarTarget{ObjectId::builtin(3)}},
                                              Target{DeepSkyTarget{7}}};
  for (const std::optional<Target>& selection : selections) {
    sim.selection = selection;
    sim.status.show(EARLIER);
    open_spectroscopy_workspace(sim);
    EXPECT_FALSE(sim.workspace_open);
    EXPECT_EQ(sim.status.text, SPECTROSCOPY_REFUSAL);
    EXPECT_EQ(sim.status.seconds_left, 5.0);
    EXPECT_FALSE(sim.workspace_body);
    EXPECT_TRUE(sim.spectroscopy.body_name.empty());
  }
}

// Unlike the refusal above, a body target that leads to no planet or moon stops without a message:
// the earlier status stays, and neither the open flag nor the remembered body changes.
TEST(SpectroscopyOpen, BodiesItCannotDescribeChangeNothing) {
  SimFixture f;
  Sim& sim = f.sim;
  // One past the last valid index, so the lookup must check the range before it reads the list.
  const size_t bodies = sim.system->bodies.size();
  const Target cases[] = {
      BodyTarget{SUN, 0},                        // the Sun: a star body
      BodyTarget{SUN, bodies},                   // past the list
      BodyTarget{ObjectId::builtin(5), 3},       // another host than the active system's
      BodyTarget{ObjectId::catalogue(0), 3},     // another host kind
  };
  for (const Target& t : cases) {
    sim.selection = t;
    sim.status.show(EARLIER);
    open_spectroscopy_workspace(sim);
    EXPECT_FALSE(sim.workspace_open);
    EXPECT_EQ(sim.status.text, EARLIER);
    EXPECT_FALSE(sim.workspace_body);
  }
  sim.selection = body_named(sim, "Earth");
  // Earth's index is valid and its host matches, so the surface kind alone must stop the opening
  // here.
  sim.system->bodies[std::get<BodyTarget>(*sim.selection).index].surface = SurfaceKind::BlackHole;
  open_spectroscopy_workspace(sim);
  EXPECT_FALSE(sim.workspace_open);
  // The selection still names a body while its system is gone, so the missing system has to be
  // noticed before any body is looked up.
  sim.system.reset();
  open_spectroscopy_workspace(sim);
  EXPECT_FALSE(sim.workspace_open);
  EXPECT_EQ(sim.status.text, EARLIER);
  EXPECT_TRUE(sim.spectroscopy.body_name.empty());
}

TEST(SpectroscopyOpen, ReopeningKeepsEverythingAndAnotherBodyResetsIt) {
  SimFixture f;
  Sim& sim = f.sim;
  open_for(sim, "Earth");
  SpectroscopyWorkspace& ws = sim.spectroscopy;
  // Each field gets a value that differs from a newly opened workspace, so that both keeping and
  // resetting can be seen.
  ws.tab = WORKSPACE_TAB_SPECTRUM;
  ws.view = std::array<double, 2>{2.0, 4.0};
  ws.import_path = "/data/a.csv";
  ws.export_path = "/data/b.csv";
  ws.source_text = "Lab";
  ws.status = "Saved /data/b.csv";
  ws.imported = Spectrum{};
  ws.show_imported = true;
  ws.band_guides = false;

  open_spectroscopy_workspace(sim);  // closes
  sim.selection = body_named(sim, "Earth");
  // An impossible temperature as a marker: a value above 0 after reopening shows it was read from
  // the body again, although the user's entries were kept.
  ws.temperature_k = -1.0;
  open_spectroscopy_workspace(sim);  // reopens for the same selection
  EXPECT_TRUE(sim.workspace_open);
  EXPECT_EQ(ws.tab, WORKSPACE_TAB_SPECTRUM);
  EXPECT_EQ(ws.view, (std::array<double, 2>{2.0, 4.0}));
  EXPECT_EQ(ws.import_path, "/data/a.csv");
  EXPECT_EQ(ws.source_text, "Lab");
  EXPECT_EQ(ws.status, "Saved /data/b.csv");
  EXPECT_TRUE(ws.imported && ws.show_imported);
  EXPECT_FALSE(ws.band_guides);
  EXPECT_GT(ws.temperature_k, 0.0);  // class and temperature are refreshed

  // A different target resets everything, including the tab and the guides. The Moon has a
  // reference with 3 species but no synthetic spectrum, so Earth's spectrum must be removed and
  // not just left in place.
  open_for(sim, "Moon");
  EXPECT_EQ(ws.body_name, "Moon");
  EXPECT_EQ(ws.tab, WORKSPACE_TAB_COMPOSITION);
  EXPECT_FALSE(ws.view);
  EXPECT_TRUE(ws.import_path.empty() && ws.export_path.empty() && ws.source_text.empty() && ws.status.empty());
  EXPECT_FALSE(ws.imported || ws.show_imported);
  EXPECT_TRUE(ws.band_guides);
  EXPECT_EQ(ws.reference.species.size(), 3u);
  EXPECT_FALSE(ws.synthetic);

  open_for(sim, "Earth");  // the first body's import does not come back
  EXPECT_FALSE(ws.imported);
  EXPECT_TRUE(ws.synthetic);
}

// Two comparisons decide what is reset. The target, host and index, is unchanged here, so tab and
// guides stay; the body's name is different, so the import and its path, which belonged to Earth,
// are dropped and the reference is looked up anew.
TEST(SpectroscopyOpen, TheSameSelectionNamingAnotherBodyKeepsTabAndGuides) {
  SimFixture f;
  Sim& sim = f.sim;
  open_for(sim, "Earth");
  SpectroscopyWorkspace& ws = sim.spectroscopy;
  ws.tab = WORKSPACE_TAB_DATA;
  ws.band_guides = false;
  ws.imported = Spectrum{};
  ws.import_path = "/data/a.csv";
  sim.system->bodies[std::get<BodyTarget>(*sim.selection).index].name = "Io";  // the list changed under it
  sim.workspace_open = false;
  open_spectroscopy_workspace(sim);
  EXPECT_EQ(ws.body_name, "Io");
  EXPECT_EQ(ws.reference.summary, "Tenuous volcanic atmosphere");
  EXPECT_FALSE(ws.imported);
  EXPECT_TRUE(ws.import_path.empty());
  EXPECT_EQ(ws.tab, WORKSPACE_TAB_DATA);
  EXPECT_FALSE(ws.band_guides);
}

// The first group has species in its reference and still gets no spectrum, so a missing spectrum
// does not mean a missing reference. The second group also checks that the spectrum carries the
// name of the body just opened, not that of the one before.
TEST(SpectroscopyOpen, WhichBodiesGetASyntheticSpectrum) {
  SimFixture f;
  Sim& sim = f.sim;
  for (const char* name : {"Europa", "Enceladus", "Moon", "Mercury"}) {
    open_for(sim, name);
    EXPECT_FALSE(sim.spectroscopy.synthetic) << name;
    EXPECT_FALSE(sim.spectroscopy.reference.species.empty()) << name;
  }
  for (const char* name : {"Venus", "Mars", "Jupiter", "Titan", "Io"}) {
    open_for(sim, name);
    ASSERT_TRUE(sim.spectroscopy.synthetic) << name;
    EXPECT_EQ(sim.spectroscopy.synthetic->target, name);
  }
}

// Neither the name nor the surface kind is enough to get Earth's reference: the body must also
// belong to the Sun's system. Otherwise a planet that shares the name would be shown with Earth's
// gases.
TEST(SpectroscopyOpen, AnEarthOfAnotherStarGetsTheDefaultReference) {
  test::OneBody f(6.371e6);
  Sim& sim = f.sim;
  sim.system->bodies[1].name = "Earth";
  sim.system->bodies[1].surface = SurfaceKind::EarthLike;
  sim.selection = f.rock();
  open_spectroscopy_workspace(sim);
  ASSERT_TRUE(sim.workspace_open);
  EXPECT_EQ(sim.spectroscopy.body_name, "Earth");
  EXPECT_FALSE(sim.spectroscopy.in_solar_system);
  EXPECT_EQ(sim.spectroscopy.reference.provenance, "Unknown composition");
  EXPECT_FALSE(sim.spectroscopy.synthetic);
}

TEST(SpectroscopyOpen, AJobOfTheLastBodyNeverReports) {
  SimFixture f;
  Sim& sim = f.sim;
  test::FakeClipboard clipboard;
  clipboard.text = "wavelength_um,transmission\n1,1\n2,2\n3,3\n";
  open_for(sim, "Earth");
  // The job cannot finish before the clipboard is served further down, so it is certain to be
  // pending when the body changes.
  start_spectrum_paste(sim.spectroscopy, sim.clipboard.client());  // waits for the clipboard
  ASSERT_TRUE(sim.spectroscopy.data_job);

  open_for(sim, "Mars");
  // Opening Mars drops the job together with its receiving end; this is what keeps a paste meant
  // for Earth from landing in the workspace of Mars.
  EXPECT_FALSE(sim.spectroscopy.data_job);
  sim.clipboard.serve(clipboard);  // the worker now parses and sends into a closed channel
  // Gives the worker time to send its answer before the poll. A poll made at once could pass
  // merely because no answer had arrived yet.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  poll_spectrum_job(sim.spectroscopy);
  EXPECT_TRUE(sim.spectroscopy.status.empty());
  EXPECT_FALSE(sim.spectroscopy.imported);
}

}  // namespace
}  // namespace orvessa
