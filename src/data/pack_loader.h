#pragma once
// Choosing the data pack among the candidate folders, publishing it and
// loading its catalogues on the "data-loader" thread. Logs under orvessa::data.
#include <optional>

#include "data/data_pack.h"

namespace orvessa {

// Preference of a pack: 2 for the built-in version (byte for byte), plus 1
// when it is complete. Higher is better.
int data_pack_order(const DataPack& pack);

// The preferred pack of all candidate folders (stable among equal keys, so
// earlier candidates win); nothing when no folder holds a readable manifest.
// Touches no shared state.
std::optional<DataPack> select_data_pack();

// Chooses a pack, publishes it in DATA_PACK and starts loading its catalogues
// in the background; returns at once. Safe on any thread. Only one loader runs
// at a time: a call while one runs leaves the newest folder for it to load next.
// When the loader thread cannot be started, a warning is logged and no
// catalogue is loaded; the pack stays published.
void init_data_pack();

// The loader's body: loads the folder's stars, exoplanets and deep-sky objects,
// stores each that loaded, then raises CATALOGUE_GENERATION once.
void load_data_pack(const platform::Path& folder);

}  // namespace orvessa
