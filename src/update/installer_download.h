#pragma once
// Downloading a release's program beside the running executable, checking it,
// and swapping it in so that at every moment a whole program bears the
// executable's name.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/channel.h"
#include "base/result.h"
#include "platform/paths.h"
#include "update/update_config.h"
#include "update/updater.h"

namespace orvessa {

// Below this many bytes a download is refused; above the cap it is stopped.
inline constexpr uint64_t MIN_INSTALLER_BYTES = 100'000;
inline constexpr uint64_t MAX_INSTALLER_BYTES = 256ull * 1024 * 1024;

// The installer download's thread body: Progress messages while the length is
// known, then one Installed or Failed.
void download_update(Sender<UpdateMessage> sender, UpdateInfo info);

// The work itself: download `info` to "<exe>.download", verify it, and swap it
// in, keeping the previous program as "<exe>.old". `progress` gets the
// fraction received after each piece when the length is known.
Status install_update(const platform::Path& exe, const UpdateInfo& info, const UpdateConfig& config,
                      const std::function<void(float)>& progress);

// A "Content-Length" value as a total: an optional "+" and decimal digits that
// fit 64 bits; 0 counts as 1. Nothing for anything else.
std::optional<uint64_t> content_length_total(const std::optional<std::string>& header);

// Whether the first bytes of a file are the header of an x86-64 Linux program
// (an ELF executable or position-independent executable, 64-bit, little-endian).
bool is_x86_64_program(std::span<const uint8_t> header);

}  // namespace orvessa
