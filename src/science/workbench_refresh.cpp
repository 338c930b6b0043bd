/*
 * Refills the science workbench with a new capture of the simulation and with the sizes of the
 * loaded catalogues. Each catalogue is fetched once into a shared pointer that holds it while it
 * is counted, and one that is absent counts as zero. The text fields come last, built from the
 * data pack, the status line and the universe seed.
 */
#include "science/workbench_refresh.h"

#include <fmt/format.h>

#include "data/catalogue_state.h"
#include "data/data_pack.h"
#include "data/download_status.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "sim/science_snapshot.h"

namespace orvessa {

void refresh_science_snapshot(Sim& sim) {
  ScienceWorkbench& wb = sim.workbench;
  wb.snapshot = capture_science_snapshot(sim);

  const std::shared_ptr<const StarCatalogue> stars = star_catalogue();
  const std::shared_ptr<const ExoplanetCatalogue> exoplanets = exoplanet_catalogue();
  const std::shared_ptr<const DsoCatalogue> deep_sky = dso_catalogue();
  wb.star_count = stars ? stars->star_count() : 0;
  wb.exoplanet_system_count = exoplanets ? exoplanets->size() : 0;
  // The loop adds to this field, so without the reset each refresh would add the planets again.
  wb.exoplanet_count = 0;
  if (exoplanets)
    for (const auto& entry : exoplanets->systems) wb.exoplanet_count += entry.second.planets.size();
  wb.deep_sky_count = deep_sky ? deep_sky->size() : 0;
  wb.system_body_count = sim.system ? sim.system->bodies.size() : 0;

  const std::shared_ptr<const DataPack> pack = current_data_pack();
  wb.data_pack_version = pack ? pack->version : std::string("Not installed");
  // Only the reference Milky Way has catalogue stars.
  const bool reference_active = sim.settings.universe_seed == 0 && stars != nullptr;
  wb.data_summary = fmt::format("{}; reference catalogue active: {}", data_status_line(), reference_active);
  wb.object_rows_scroll = 0;
  wb.object_notes_scroll = 0;
}

}  // namespace orvessa
