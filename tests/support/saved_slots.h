#pragma once
// The program's process-wide slots as a test found them, put back when it
// ends: the star, exoplanet and deep-sky catalogues, the data pack, the
// loader's report on it and the manifests it could not read, the universe
// seed and the download status. A test that loads a pack, downloads one or
// moves between universes changes them, and the program's own code it calls
// (a download, a loader) does too.
#include <memory>

#include "data/catalogue_state.h"
#include "data/data_pack.h"
#include "data/download_status.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"

namespace orvessa::test {

struct SavedSlots {
  uint64_t seed = universe_seed();
  std::shared_ptr<const StarCatalogue> stars = STAR_CATALOGUE.get();
  std::shared_ptr<const ExoplanetCatalogue> exoplanets = EXOPLANET_CATALOGUE.get();
  std::shared_ptr<const DsoCatalogue> deep_sky = DSO_CATALOGUE.get();
  std::shared_ptr<const DataPack> pack = DATA_PACK.get();
  std::shared_ptr<const PackReport> report = PACK_REPORT.get();
  std::shared_ptr<const UnreadableManifests> unreadable = UNREADABLE_MANIFESTS.get();
  DownloadStatus status = download_status();

  SavedSlots() = default;
  ~SavedSlots() {
    set_universe_seed(seed);
    STAR_CATALOGUE.store(stars);
    EXOPLANET_CATALOGUE.store(exoplanets);
    DSO_CATALOGUE.store(deep_sky);
    DATA_PACK.store(pack);
    PACK_REPORT.store(report);
    UNREADABLE_MANIFESTS.store(unreadable);
    set_download_status(status);
  }
  SavedSlots(const SavedSlots&) = delete;
  SavedSlots& operator=(const SavedSlots&) = delete;

  // No catalogue, pack or report, and no download since the start: a test
  // that reads them sees only what it puts in. The seed is left as it is.
  static void clear() {
    STAR_CATALOGUE.clear();
    EXOPLANET_CATALOGUE.clear();
    DSO_CATALOGUE.clear();
    DATA_PACK.clear();
    PACK_REPORT.clear();
    UNREADABLE_MANIFESTS.clear();
    set_download_status({});
  }
};

// The slots empty for a test (see clear), and as it found them afterwards.
struct EmptySlots : SavedSlots {
  EmptySlots() { clear(); }
};

}  // namespace orvessa::test
