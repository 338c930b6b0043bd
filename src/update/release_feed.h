#pragma once
// The release feed: where it is, what it says, and whether it offers a
// version newer than this one. The feed is JSON:
//   {"version": "0.9.0", "files": {"linux-x86_64": {"url": "https://...",
//    "sha256": "<64 hex digits>"}}, "notes": "...", "published": 1790000000}
// Only this platform's entry is read, and nothing of the feed ever names a
// file on this machine.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "update/http_agent.h"
#include "update/updater.h"

namespace orvessa {

// This platform's key under "files".
inline constexpr std::string_view UPDATE_PLATFORM_KEY = "linux-x86_64";

// The feed's address ("https://{host}/orvessa/latest.json"); empty when this
// build names no update host.
std::string release_feed_url();

// The feed address without "https://" and its "/latest.json" ("host/orvessa"),
// or "(not configured)"; the Esc menu shows it as the update channel.
std::string update_channel();
std::string update_channel_of(std::string_view feed_url);

// The feed address with every trailing "/latest.json" removed: the base of the
// data-pack addresses.
std::string feed_base_url(std::string_view feed_url);

// Every leading "v" and "V" removed: "vV1.2" gives "1.2".
std::string_view strip_version_prefix(std::string_view version);

// The comparable numbers of a version text, most significant first: trimmed,
// prefix stripped, split at ".", "+" and "-", read up to the first piece that
// is not a plain decimal number. "V2.0.1-beta.2" gives 2, 0, 1.
std::vector<uint64_t> parse_version(std::string_view text);

// Whether `feed` is newer than `running` (a missing position counts as 0).
bool is_newer_version(const std::vector<uint64_t>& feed, const std::vector<uint64_t>& running);

// What a feed text announces compared with the running version: UpToDate,
// Available with the release, or Failed with the reason.
UpdateMessage read_release_feed(std::string_view text);

// Fetches and reads the feed at `url` with the agent.
UpdateMessage fetch_release_feed(HttpAgent& agent, const std::string& url);

// The update check's thread body: one message, then the thread ends.
void check_for_update(Sender<UpdateMessage> sender);

}  // namespace orvessa
