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

// The folder "<root>/<version>.staging-<pid>" in which a download builds the
// pack. Dropping it removes what it holds: the unfinished pack, or after the
// exchange the pack that was live before.
class PackStaging {
 public:
  // Creates the folder afresh, first removing staging folders of this version
  // that processes which have ended left behind.
  static Result<PackStaging> create(const platform::Path& root, std::string_view version);
  PackStaging(PackStaging&& other) noexcept;
  PackStaging& operator=(PackStaging&&) = delete;
  PackStaging(const PackStaging&) = delete;
  ~PackStaging();

  const platform::Path& folder() const { return folder_; }
  const platform::Path& live() const { return live_; }

  // Puts the staged pack at "<root>/<version>" in one step (an exchange of the
  // two folders; where the file system cannot exchange, the live one is moved
  // aside for the moment of the rename).
  Status exchange();

 private:
  PackStaging(platform::Path folder, platform::Path live) : folder_(std::move(folder)), live_(std::move(live)) {}
  platform::Path folder_, live_;
};

// A folder name that is a version: dot-separated decimal numbers ("2026.10.1").
bool is_version_name(std::string_view name);

// After a download: removes the other packs directly under `root`, which are
// folders (not links) named like a version, holding a manifest.json, other
// than `keep` and not one of the `candidates`. Nothing under a relative root
// is touched: it depends on the working folder. Failures are ignored.
void remove_other_packs(const platform::Path& root, std::string_view keep, const std::vector<platform::Path>& candidates);

}  // namespace orvessa
