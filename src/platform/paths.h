#pragma once
// Where the program's own files live on this platform. Every call reads the
// environment again; none creates or checks a folder.
#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace orvessa::platform {

using Path = std::filesystem::path;

// The path with one component appended; onto an empty path, the component alone.
Path join_path(const Path& base, std::string_view component);

// The per-user folder: $APPDATA/Orvessa when APPDATA is set (even to ""), else
// $XDG_CONFIG_HOME/Orvessa, else $HOME/.config/Orvessa, else ".".
Path user_data_dir();

// Screenshots: $USERPROFILE/Pictures/Orvessa, else $HOME/Pictures/Orvessa, else "screenshots".
Path screenshot_dir();

// The folder that holds the per-user data packs: LOCALAPPDATA, then APPDATA, then
// $XDG_DATA_HOME, then $HOME/.local/share, each joined with "Orvessa/data"; the
// relative "data" when none is set.
Path data_pack_parent_dir();

// The GPU library's cache of compiled shaders, beside the GPU driver's own:
// LOCALAPPDATA when set, then $XDG_CACHE_HOME, then $HOME/.cache, each joined
// with "Orvessa/gpu cache"; empty (nothing is kept) when none is set.
Path gpu_cache_dir();

// The path of the running executable, read once at start-up (after a
// self-update swap it still names the old file).
Result<Path> executable_path();

// The environment variable's value; nullptr when it is not set.
const char* env(const char* name);

}  // namespace orvessa::platform
