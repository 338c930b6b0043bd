#pragma once
// Building a new data pack beside the live one and putting it in place in one
// step, so that a download that fails anywhere leaves the live pack as it was;
// putting things right at the next start when the process was killed on the
// way; and the clean-up of other packs after a download.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/paths.h"

namespace orvessa {

// The folder "<version>.staging-<pid>" beside the live pack in which a
// download builds the pack. The live pack is "<root>/<version>"; where that is
// a link to a folder, the link stays and the folder it names is the one
// replaced (the staging folder is made beside it).
//
// Every staging folder is written down first in a record in `root`
// ("<version>.staging-<pid>.record": a token and the live folder), and holds a
// marker file named after the token, which moves with the new pack when the
// two folders trade places. That is how a later start tells, from `root` alone,
// which folders are the program's, and on which side of the swap a killed
// download stopped.
class PackStaging {
 public:
  // Puts right what downloads of this process and of ended ones left (as at
  // start-up), then records and creates the folder. Fails when the live pack
  // is a link to nothing (its folder may be on a drive that is away), or when
  // no folder can be made beside the live one.
  static Result<PackStaging> create(const platform::Path& root, std::string_view version);
  PackStaging(PackStaging&& other) noexcept;
  PackStaging& operator=(PackStaging&&) = delete;
  PackStaging(const PackStaging&) = delete;
  // Without a swap: removes the staging folder and its record.
  ~PackStaging();

  const platform::Path& folder() const { return folder_; }
  const platform::Path& live() const { return live_; }

  // Gives the staging folder every entry of the live pack that `listed` does
  // not claim (the user's own files and folders), by a second name where
  // possible, else as a copy, so that the swap loses none of them. Called
  // again, it brings what changed since: an entry saved anew (a new file
  // renamed over the old, as editors save) or created. Paths are relative to
  // the pack folder with '/' separators.
  Status carry_unlisted(const std::vector<std::string>& listed) const;

  // Carries the user's files once more, then puts the staged pack in the live
  // pack's place in one step (an exchange of the two folders; where the file
  // system cannot exchange, the live one is moved aside for the moment of the
  // rename). Then takes from the previous pack what the user changed or made
  // in it in the meantime, and removes it.
  Status put_in_place(const std::vector<std::string>& listed);

 private:
  PackStaging(platform::Path record, std::string token, platform::Path folder, platform::Path live)
      : record_(std::move(record)), token_(std::move(token)), folder_(std::move(folder)), live_(std::move(live)) {}
  platform::Path record_;  // empty once settled (or moved from)
  std::string token_;
  platform::Path folder_, live_;
};

// Puts right what the downloads of processes which no longer run left, as
// their records in `root` say: a pack caught between the two renames of a
// swap goes back in place (the complete new one, else the previous one), what
// the user changed in a previous pack is taken into the live one, and only
// then are the leftovers removed. Nothing that no record names is touched, and
// nothing outside `root` is searched; a record whose live pack is not the
// one of its version under `root` (or the folder a link there leads to) is
// nobody's and is left alone. A running process's downloads stay.
void recover_abandoned_stagings(const platform::Path& root);

// The steps of a swap, reported to the test seam below.
enum class SwapStep {
  carried_entry,    // one entry of the live pack carried into the staging folder
  carried,          // a carry-over pass done
  marked_previous,  // the live pack marked as the previous one, just before the swap
  first_rename,     // the live pack moved aside (no exchange)
  second_rename,    // the staged pack renamed into place (no exchange)
  exchanged,        // the two folders exchanged
  took_back_entry,  // one entry taken from the previous pack into the live one
};

// For tests only, set before any download starts: `exchange` stands in for
// the exchange of two folders (returning 0, or -1 with errno set), so that a
// test can play a file system that cannot exchange; `reached` is called at
// each step, so that a test can end its process there as a kill would.
struct PackSwapSeams {
  std::function<int(const char* from, const char* to)> exchange;
  std::function<void(SwapStep)> reached;
};
void set_pack_swap_seams(PackSwapSeams seams);

// A folder name that is a version: dot-separated decimal numbers ("2026.10.1").
bool is_version_name(std::string_view name);

// After a download: removes the other packs directly under `root`, which are
// folders (not links) named like a version, holding a manifest.json, other
// than `keep` and not one of the `candidates`. Only what such a pack's
// manifest lists goes, with the manifest and the folders left empty; the
// user's own files stay where they are, and so does the folder that holds
// them. Nothing under a relative root is touched: it depends on the working
// folder. Failures are ignored.
void remove_other_packs(const platform::Path& root, std::string_view keep, const std::vector<platform::Path>& candidates);

}  // namespace orvessa
