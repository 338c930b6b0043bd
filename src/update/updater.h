#pragma once
// The update state that the simulation holds: the channel on which the update
// threads report, the text the Esc menu shows, the release on offer and the
// flags that keep one check or download running at a time.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/channel.h"
#include "platform/paths.h"

namespace orvessa {

// A release that the feed offers.
struct UpdateInfo {
  std::string version;  // as the feed writes it, possibly with a leading "v"
};

struct UpdateMessage {
  struct UpToDate {};
  struct Available {
    UpdateInfo info;
  };
  struct Progress {
    float fraction = 0.0f;  // 0..1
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

// Starts the release-feed check in the background unless one is running.
// Not built yet: this build has no HTTPS agent, so it starts nothing.
void start_update_check(Updater& updater);

// Starts downloading the available release unless there is none or one is
// running. Not built yet: it starts nothing.
void start_update_download(Updater& updater);

// Where a finished self-update leaves the replaced executable: the file
// beside it named "<exe>.old". The next start-up removes it.
platform::Path replaced_executable_path(const platform::Path& exe);

// The version text without its leading "v".
std::string_view bare_version(const UpdateInfo& info);

}  // namespace orvessa
