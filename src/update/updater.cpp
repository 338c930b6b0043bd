/*
 * Starts the update workers and names the files that an update uses beside the executable. Both
 * start functions share the busy flag, so a check and a download exclude each other; the workers
 * get copies and report only through the channel.
 */
#include "update/updater.h"

#include <fmt/format.h>

#include "platform/process.h"
#include "update/installer_download.h"
#include "update/release_feed.h"

namespace orvessa {

Updater Updater::create(std::chrono::steady_clock::time_point now) {
  auto [sender, receiver] = make_channel<UpdateMessage>();
  Updater updater;
  updater.sender = std::move(sender);
  updater.messages = std::move(receiver);
  updater.last_check = now;
  return updater;
}

void start_update_check(Updater& updater) {
  if (updater.busy) return;
  // Stamped at the start, so a check that fails also counts as the last one.
  updater.last_check = std::chrono::steady_clock::now();
  updater.busy = true;
  updater.status = "Checking for updates...";
  platform::spawn_worker_thread([sender = updater.sender] { check_for_update(sender); });
}

void start_update_download(Updater& updater) {
  if (!updater.available || updater.busy) return;
  updater.busy = true;
  updater.status = fmt::format("Downloading v{}...", updater.available->version);
  // The release is copied into the thread, so later changes to the updater's offer don't affect a
  // running download.
  platform::spawn_worker_thread(
      [sender = updater.sender, release = *updater.available] { download_update(sender, release); });
}

platform::Path replaced_executable_path(const platform::Path& exe) {
  platform::Path old = exe;
  old += ".old";
  return old;
}

platform::Path update_download_path(const platform::Path& exe) {
  platform::Path download = exe;
  download += ".download";
  return download;
}

}  // namespace orvessa
