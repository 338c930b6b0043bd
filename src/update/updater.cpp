#include "update/updater.h"

namespace orvessa {

Updater Updater::create(std::chrono::steady_clock::time_point now) {
  auto [sender, receiver] = make_channel<UpdateMessage>();
  Updater updater;
  updater.sender = std::move(sender);
  updater.messages = std::move(receiver);
  updater.last_check = now;
  return updater;
}

// The feed check and the download need the HTTPS agent, which this build does
// not have yet; until then no thread is started and the state stays as it is,
// so nothing claims to be busy.
void start_update_check(Updater& /*updater*/) {}
void start_update_download(Updater& /*updater*/) {}

platform::Path replaced_executable_path(const platform::Path& exe) {
  platform::Path old = exe;
  old += ".old";
  return old;
}

std::string_view bare_version(const UpdateInfo& info) {
  std::string_view v = info.version;
  if (!v.empty() && v.front() == 'v') v.remove_prefix(1);
  return v;
}

}  // namespace orvessa
