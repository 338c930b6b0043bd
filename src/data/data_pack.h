#pragma once
// Data packs: where the program looks for them and how one folder is judged
// from its manifest.json (version, listed size, completeness, planet maps),
// without reading the catalogues themselves. Nothing here logs.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"

namespace orvessa {

// One entry of the manifest's "textures": the planet maps of a body.
struct PackTexture {
  std::string name;                              // the key, A-Z lower-cased as ASCII
  std::array<float, 3> mean = {0.3f, 0.3f, 0.3f};  // mean colour of the maps, RGB
  uint32_t w = 0;                                // carried along, read by nobody
  float gain = 1.0f;
  std::optional<platform::Path> color, aux, clouds, ring;  // present when the file exists
  std::string credit;
};

struct DataPack {
  platform::Path folder;             // as probed, not normalised
  std::string version;               // as written in the manifest, not trimmed
  std::vector<PackTexture> textures;  // by ascending byte order of their keys
  uint64_t total_bytes = 0;          // sum of the listed sizes (wrapping)
  bool complete = false;             // every listed file present with its listed size
};

// The per-user folder that holds installed packs, one folder per version.
platform::Path data_pack_root();

// Folders that may hold a pack, in order of preference: ORVESSA_DATA when set
// (even empty), <exe dir>/data, <exe dir>/../share/orvessa/data, and
// data_pack_root()/<built-in version>. The two beside the executable are left
// out when its path is unknown.
std::vector<platform::Path> data_pack_candidates();

// The most a manifest.json may hold, as for the download: a larger one is
// not read, so a huge file at its name costs the start nothing.
inline constexpr size_t MAX_MANIFEST_BYTES = size_t{10} << 20;

// A folder's manifest.json as text, read only when it is a regular file of at
// most MAX_MANIFEST_BYTES (a FIFO or a device there is never waited on).
struct ManifestRead {
  std::string text;      // UTF-8; meaningful when neither of the two below is set
  bool missing = false;  // nothing there (nor perhaps the folder): no pack, and no fault
  std::string problem;   // why the file that is there cannot be read, for the user
};
ManifestRead read_pack_manifest(const platform::Path& folder);

// A probed folder: its pack, or why its manifest.json cannot be read when
// one is there; neither when there is no manifest.
struct PackProbe {
  std::optional<DataPack> pack;
  std::string problem;  // "not a regular file", the JSON reader's message, ...
};
PackProbe probe_pack_folder(const platform::Path& folder);

// The judged pack of a folder; nothing when it holds no readable manifest
// (missing, not UTF-8, a byte-order mark, not JSON).
std::optional<DataPack> probe_data_pack(const platform::Path& folder);
// The same for manifest bytes already read (file metadata is still looked up).
std::optional<DataPack> judge_manifest(const platform::Path& folder, std::string_view manifest);

// Whether a path named by a manifest stays inside the pack folder when joined
// to it: relative, '/'-separated, no empty part, no ".." part, no backslash,
// no NUL, no drive prefix. Two dots inside a name ("f..b.bin") are allowed.
bool is_safe_pack_path(std::string_view path);

}  // namespace orvessa
