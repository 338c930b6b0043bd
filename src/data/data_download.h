#pragma once
// Downloading the data pack of the built-in version in the background, into
// the per-user pack folder. Every file is checked against the manifest's size
// and SHA-256; files already present and correct (in the live pack or another
// candidate folder) are reused. The pack is built beside the live one and put
// in place in one step, so a failure anywhere leaves the live pack as it was.
// Progress and the outcome go only to the download status (download_status.h).
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/paths.h"

namespace orvessa {

class HttpAgent;

// Starts the "data-download" thread unless a download is running; true when
// one is running afterwards.
bool start_data_download();

// The thread body: fetches the pack, sets the status to Done or Failed and,
// after Done, chooses and loads the pack again (init_data_pack).
void download_data_pack();

// The pack's address: the feed address without its "/latest.json", then
// "/data/{version}/".
std::string data_pack_url(std::string_view feed_url, std::string_view version);

// The work: the manifest at `pack_url` + "manifest.json" and every file it
// lists, into "<root>/<version>"; afterwards the other packs under `root` go.
// The status is set to Downloading as it goes; the caller sets the outcome.
Status fetch_data_pack(HttpAgent& agent, const std::string& pack_url, const platform::Path& root,
                       std::string_view version);

// The lower-case hex SHA-256 of a file; nothing when it cannot be read.
std::optional<std::string> file_sha256_hex(const platform::Path& path);

}  // namespace orvessa
