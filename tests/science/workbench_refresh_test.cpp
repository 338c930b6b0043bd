// Refreshing the workbench: the snapshot, the data-pack texts and the counts
// are replaced; what the user typed, calculated or looked up stays. F6 opens
// the workbench with a fresh snapshot through the interface's entry.
#include "science/workbench_refresh.h"

#include <gtest/gtest.h>

#include "data/data_pack.h"
#include "data/download_status.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "science/workbench_edit.h"
#include "sim/commands.h"
#include "sim/sim_fixture.h"
#include "support/saved_slots.h"
#include "ui/ui_pass.h"

namespace orvessa {
namespace {

using test::EmptySlots;

// The state is set up in two groups before a single refresh: the two scroll positions, which must
// return to 0 with the new rows, and the status, lookup result and calculator output, which must
// survive it.
TEST(WorkbenchRefresh, WithoutDataTheCountsAreZeroAndThePackIsNotInstalled) {
  EmptySlots slots;
  test::SimFixture f;
  ScienceWorkbench& wb = f.sim.workbench;
  wb.object_rows_scroll = 5;
  wb.object_notes_scroll = 2;
  wb.status = "Copied 2/2 inputs from the snapshot.";
  wb.lookup_results = {SearchResult{"Io", BodyTarget{}}};
  press_calculate(wb, ASTRO_TOOLS[0]);
  // Copied after press_calculate, since a calculation may write its own status; the later
  // comparison then covers whatever text stood just before the refresh.
  const std::string status = wb.status;

  refresh_science_snapshot(f.sim);
  EXPECT_EQ(wb.snapshot.title, "Earth");
  EXPECT_EQ(wb.star_count, 0u);
  EXPECT_EQ(wb.exoplanet_system_count, 0u);
  EXPECT_EQ(wb.exoplanet_count, 0u);
  EXPECT_EQ(wb.deep_sky_count, 0u);
  // This count comes from the active system's body list and not from a downloaded catalogue, so it
  // is 84 while the other counts are 0.
  EXPECT_EQ(wb.system_body_count, 84u);
  EXPECT_EQ(wb.data_pack_version, "Not installed");
  EXPECT_EQ(wb.data_summary, data_status_line() + "; reference catalogue active: false");
  EXPECT_EQ(wb.object_rows_scroll, 0u);
  EXPECT_EQ(wb.object_notes_scroll, 0u);
  EXPECT_EQ(wb.status, status);
  EXPECT_EQ(wb.lookup_results.size(), 1u);
  EXPECT_TRUE(wb.calculators.at("planet_physics").output);

  // With no active system the body count has to fall back to 0, not keep the 84 of the refresh
  // before.
  f.sim.system.reset();
  refresh_science_snapshot(f.sim);
  EXPECT_EQ(wb.system_body_count, 0u);
}

TEST(WorkbenchRefresh, CountsTheLoadedCatalogues) {
  EmptySlots slots;
  auto pack = std::make_shared<DataPack>();
  pack->version = "2026.10.1 ";  // shown as the manifest writes it
  DATA_PACK.store(pack);
  auto stars = std::make_shared<StarCatalogue>();
  stars->positions.resize(1234);
  STAR_CATALOGUE.store(stars);
  auto exoplanets = std::make_shared<ExoplanetCatalogue>();
  // Systems 1 and 8 get 3 and 4 planets, so the refresh has to report 2 systems and the sum, 7;
  // taking the highest key or the last system would give other numbers.
  exoplanets->systems[1].planets.resize(3);
  exoplanets->systems[8].planets.resize(4);
  EXOPLANET_CATALOGUE.store(exoplanets);
  auto dso = std::make_shared<DsoCatalogue>();
  dso->objects.resize(5);
  DSO_CATALOGUE.store(dso);

  test::SimFixture f;
  // The reference catalogue counts as active only when stars are loaded and the seed is 0. The
  // stars stay loaded for the second refresh below, so the seed alone turns the answer to false.
  f.sim.settings.universe_seed = 0;
  refresh_science_snapshot(f.sim);
  const ScienceWorkbench& wb = f.sim.workbench;
  EXPECT_EQ(wb.star_count, 1234u);
  EXPECT_EQ(wb.exoplanet_system_count, 2u);
  EXPECT_EQ(wb.exoplanet_count, 7u);
  EXPECT_EQ(wb.deep_sky_count, 5u);
  EXPECT_EQ(wb.data_pack_version, "2026.10.1 ");
  EXPECT_EQ(wb.data_summary, data_status_line() + "; reference catalogue active: true");

  f.sim.settings.universe_seed = 42;  // another universe has no catalogue stars
  refresh_science_snapshot(f.sim);
  EXPECT_TRUE(wb.data_summary.ends_with("; reference catalogue active: false"));
}

TEST(WorkbenchRefresh, F6OpensTheWorkbenchWithAFreshSnapshot) {
  test::SimFixture f;
  // The key command reaches the workbench through this layer, so it is installed before the first
  // key.
  f.sim.ui_layer = ui_layer();
  f.sim.selection = StarTarget{ObjectId::builtin(0)};
  f.sim.help_shown = true;
  handle_command_key(f.sim, Command::Science, false, {});
  EXPECT_TRUE(f.sim.workbench_open);
  EXPECT_FALSE(f.sim.help_shown);
  EXPECT_EQ(f.sim.workbench.snapshot.title, "Sun");
  // Clearing the selection first makes a refresh on closing visible: the title could then no
  // longer be expected to read Sun.
  f.sim.selection.reset();
  handle_command_key(f.sim, Command::Science, false, {});  // closes; the snapshot stays
  EXPECT_FALSE(f.sim.workbench_open);
  EXPECT_EQ(f.sim.workbench.snapshot.title, "Sun");
}

}  // namespace
}  // namespace orvessa
