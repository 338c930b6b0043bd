#pragma once
// Building a new data pack beside the live one and putting it in place in one
// step, so that a download that fails anywhere leaves the live pack as it was;
// and the clean-up of other packs after a download.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/paths.h"

namespace orvessa {

// The folder "<version>.staging-<pid>" beside the live pack in which a
// download builds the pack. Dropping it removes what it holds: the unfinished
// pack, or after the exchange the pack that was live before. The live pack is
// "<root>/<version>"; where that is a link to a folder, the link stays and the
// folder it names is the one replaced (the staging folder is made beside it).
class PackStaging {
 public:
  // Creates the folder afresh, first removing staging folders that processes
  // which have ended left behind. Fails when the live pack is a link to
  // nothing: its folder may be on a drive that is away.
  static Result<PackStaging> create(const platform::Path& root, std::string_view version);
  PackStaging(PackStaging&& other) noexcept;
  PackStaging& operator=(PackStaging&&) = delete;
  PackStaging(const PackStaging&) = delete;
  ~PackStaging();

  const platform::Path& folder() const { return folder_; }
  const platform::Path& live() const { return live_; }

  // Gives the staging folder every entry of the live pack that `listed` does
  // not claim (the user's own files and folders), by a second name where
  // possible, else as a copy, so that the exchange loses none of them. Paths
  // are relative to the pack folder with '/' separators.
  Status carry_unlisted(const std::vector<std::string>& listed) const;

  // Puts the staged pack in the live pack's place in one step (an exchange of
  // the two folders; where the file system cannot exchange, the live one is
  // moved aside for the moment of the rename).
  Status exchange();

 private:
  PackStaging(platform::Path folder, platform::Path live) : folder_(std::move(folder)), live_(std::move(live)) {}
  platform::Path folder_, live_;
};

// Removes the staging folders that downloads of processes which no longer run
// left under `root` (and beside the folder that "<root>/<version>" links to),
// of any version. A running process's folder, this one's included, stays.
void remove_abandoned_stagings(const platform::Path& root, std::string_view version);

// A folder name that is a version: dot-separated decimal numbers ("2026.10.1").
bool is_version_name(std::string_view name);

// After a download: removes the other packs directly under `root`, which are
// folders (not links) named like a version, holding a manifest.json, other
// than `keep` and not one of the `candidates`. Nothing under a relative root
// is touched: it depends on the working folder. Failures are ignored.
void remove_other_packs(const platform::Path& root, std::string_view keep, const std::vector<platform::Path>& candidates);

}  // namespace orvessa
