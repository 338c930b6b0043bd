#pragma once
// Restores the process-wide universe seed, the star, exoplanet and deep-sky
// catalogues and the data pack when a test that changes them ends.
#include <memory>

#include "data/catalogue_state.h"
#include "data/data_pack.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"

namespace orvessa::test {

struct UniverseGuard {
  uint64_t seed = universe_seed();
  std::shared_ptr<const StarCatalogue> catalogue = STAR_CATALOGUE.get();
  std::shared_ptr<const ExoplanetCatalogue> exoplanets = EXOPLANET_CATALOGUE.get();
  std::shared_ptr<const DsoCatalogue> deep_sky = DSO_CATALOGUE.get();
  std::shared_ptr<const DataPack> pack = DATA_PACK.get();
  ~UniverseGuard() {
    set_universe_seed(seed);
    STAR_CATALOGUE.store(catalogue);
    EXOPLANET_CATALOGUE.store(exoplanets);
    DSO_CATALOGUE.store(deep_sky);
    DATA_PACK.store(pack);
  }
};

}  // namespace orvessa::test
