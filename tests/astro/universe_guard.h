#pragma once
// Restores the process-wide universe seed and star catalogue when a test that
// changes them ends.
#include <memory>

#include "data/catalogue_state.h"
#include "data/star_catalogue.h"

namespace orvessa::test {

struct UniverseGuard {
  uint64_t seed = universe_seed();
  std::shared_ptr<const StarCatalogue> catalogue = STAR_CATALOGUE.get();
  ~UniverseGuard() {
    set_universe_seed(seed);
    STAR_CATALOGUE.store(catalogue);
  }
};

}  // namespace orvessa::test
