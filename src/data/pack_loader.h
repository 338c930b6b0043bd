#pragma once
// Choosing the data pack among the candidate folders, publishing it and
// loading its catalogues on the "data-loader" thread. Logs under orvessa::data.
#include <memory>
#include <optional>

#include "data/catalogue_state.h"
#include "data/data_pack.h"

namespace orvessa {

// Preference of a pack: 2 for the built-in version (byte for byte), plus 1
// when it is complete. Higher is better.
int data_pack_order(const DataPack& pack);

// The preferred pack of all candidate folders (stable among equal keys, so
// earlier candidates win), and the folders whose manifest.json is there but
// cannot be read. Touches no shared state.
struct PackChoice {
  std::optional<DataPack> pack;  // nothing when no folder holds a readable manifest
  UnreadableManifests unreadable;
};
PackChoice choose_data_pack();
std::optional<DataPack> select_data_pack();

// Chooses a pack, publishes it in DATA_PACK (and the manifests that could not
// be read in UNREADABLE_MANIFESTS) and starts loading its catalogues in the
// background; returns at once. Safe on any thread. Only one loader runs at a
// time: a call while one runs leaves the newest folder for it to load next.
// When the loader has loaded the last pack chosen, a "pack-check" thread
// checks that pack's files against its manifest's digests, below the frames,
// and adds the files that differ to PACK_REPORT. When the loader thread
// cannot be started, a warning is logged and no catalogue is loaded; the pack
// stays published.
void init_data_pack();

// The loader's body: loads the folder's stars, exoplanets and deep-sky objects,
// stores each that loaded and what it found wrong (PACK_REPORT), then raises
// CATALOGUE_GENERATION once. Gives that report.
std::shared_ptr<const PackReport> load_data_pack(const platform::Path& folder);

}  // namespace orvessa
