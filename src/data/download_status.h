#pragma once
// How the data-pack download is going, shared through one lock-guarded slot,
// and the one-line summary of the real-universe data that the menus show.
#include <cstdint>
#include <string>
#include <variant>

namespace orvessa {

struct DownloadStatus {
  struct Idle {};  // no download since start-up
  struct Downloading {
    std::string file;  // manifest path of the element being handled, "manifest.json" first
    uint64_t done = 0;  // bytes
    uint64_t total = 0;  // bytes; 0 when the manifest gives no sizes
  };
  struct Done {};
  struct Failed {
    std::string text;  // for the user
  };
  std::variant<Idle, Downloading, Done, Failed> state;
};

// Replaces the status (ignored once the slot is broken).
void set_download_status(DownloadStatus status);
// A copy of the status; Idle once the slot is broken. Never throws: a copy
// that cannot be made breaks the slot.
DownloadStatus download_status();

// The download's progress or failure while there is one, otherwise a summary
// of the published pack and its catalogues. Reads the slots afresh each call.
std::string data_status_line();

// Digits grouped by three with commas: 1234567 gives "1,234,567".
std::string group_thousands(uint64_t value);

}  // namespace orvessa
