#pragma once
// The update state that the simulation holds: the channel on which the update
// threads report, the text the Esc menu shows, the release on offer and the
// flags that keep one check or download running at a time.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/channel.h"
#include "platform/paths.h"

namespace orvessa {

// A release that the feed offers; copies are deep.
struct UpdateInfo {
  std::string version;  // the feed's "version" without its leading "v" and "V" characters
  std::string url;      // the installer for this platform; always begins with "https://"
  std::string sha256;   // lower-cased as the feed gave it; the download refuses a malformed one
  std::string notes;    // at most 2000 characters
  uint64_t published = 0;  // the feed's "published", 0 when absent
};

struct UpdateMessage {
  struct UpToDate {};
  struct Available {
    UpdateInfo info;
  };
  struct Progress {
    float fraction = 0.0f;  // bytes received / Content-Length
  };
  struct Installed {};
  struct Failed {
    std::string text;
  };
  std::variant<UpToDate, Available, Progress, Installed, Failed> kind;
};

struct Updater {
  // The threads get copies of the sender; the updater keeps one so the
  // channel never reads as closed.
  Sender<UpdateMessage> sender;
  Receiver<UpdateMessage> messages;
  std::string status = "Not checked yet.";
  std::optional<UpdateInfo> available;
  std::chrono::steady_clock::time_point last_check;  // start of the last check; the start-up time before the first
  bool busy = false;                                 // a check or a download is running
  bool installed = false;                            // a new executable is in place

  // A fresh channel, nothing checked, `now` as the last check.
  static Updater create(std::chrono::steady_clock::time_point now);
};

// The periodic re-check comes this long after the last check started.
inline constexpr std::chrono::seconds UPDATE_CHECK_INTERVAL{14400};

// Starts the release-feed check on a worker thread unless a worker runs.
void start_update_check(Updater& updater);

// Starts downloading and installing the available release on a worker thread,
// unless there is none or a worker runs.
void start_update_download(Updater& updater);

// Where a finished self-update leaves the replaced executable: the file
// beside it named "<exe>.old". The next start-up removes it.
platform::Path replaced_executable_path(const platform::Path& exe);
// Where the installer is downloaded to: "<exe>.download".
platform::Path update_download_path(const platform::Path& exe);

}  // namespace orvessa
