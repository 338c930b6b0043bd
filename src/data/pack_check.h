#pragma once
// Checking an installed data pack's files against the SHA-256 digests that
// its manifest lists. The loader tells what it cannot read; a file whose
// bytes were changed but still read (bits flipped in stars.bin, names.bin cut
// short, where the format cannot tell) shows only here. It runs on its own
// thread after the loader, below the frames (pack_loader.cpp starts it).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue_state.h"
#include "platform/paths.h"

namespace orvessa {

// The pieces the check reads and digests between two looks at the frames: a
// few milliseconds of work each.
inline constexpr size_t PACK_CHECK_PIECE = size_t{4} << 20;

struct PackCheck {
  std::vector<PackProblem> problems;  // the files that differ, once each, in manifest order
  size_t files = 0;                   // files compared with their entries
  uint64_t bytes = 0;                 // bytes digested
  bool finished = true;               // false when `go_on` stopped it
};

// Checks the files of the folder's manifest.json that it gives a safe path
// and a 64-digit digest: a file of another length than the listed one, or of
// another digest, is a problem. `go_on` is asked before each piece of `piece`
// bytes and stops the check when it answers false. Passed over without a
// word, as they are no damage a digest can show: a manifest that cannot be
// read, entries without a usable path or digest, files that are missing or
// are not regular files, and links, except at the names the catalogue loader
// reads (which it follows, as the loader does). A read error is logged only.
PackCheck check_pack_files(const platform::Path& folder, size_t piece, const std::function<bool()>& go_on);

// What the program uses of a file whose bytes are not the pack's: what it
// read of it ("its stars are shown as read").
std::string used_as_read(std::string_view file);

// The loader's report with the check's problems added, each file named once:
// the loader's own word on a file comes first.
PackReport with_check_problems(const PackReport& loaded, const std::vector<PackProblem>& found);

}  // namespace orvessa
