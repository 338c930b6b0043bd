#pragma once
// Per-user folders of the test's own and no data pack published, so that a
// data download starts from nothing; the slots come back afterwards.
#include <memory>
#include <optional>
#include <string>

#include "data/catalogue_state.h"
#include "data/data_pack.h"
#include "data/download_status.h"
#include "support/https_server.h"
#include "support/test_support.h"
#include "update/update_config.h"

namespace orvessa::test {

struct Offline {
  TempDir dir;
  ScopedEnv appdata{"APPDATA", (dir / "roaming").string()};
  ScopedEnv local{"LOCALAPPDATA", (dir / "local").string()};
  ScopedEnv no_data{"ORVESSA_DATA", std::nullopt};
  std::shared_ptr<const DataPack> pack = current_data_pack();
  DownloadStatus status = download_status();
  Offline() {
    DATA_PACK.clear();
    set_download_status({});
  }
  ~Offline() {
    DATA_PACK.store(pack);
    set_download_status(status);
  }
  Offline(const Offline&) = delete;
  Offline& operator=(const Offline&) = delete;

  // Network tasks against a test server at `feed_url`, reached through `pin`.
  UpdateConfig config(const TestCa& ca, std::string feed_url, std::string pin) const {
    UpdateConfig c = test_update_config(ca);
    c.feed_url = std::move(feed_url);
    c.resolve = {std::move(pin)};
    c.executable = dir / "orvessa";  // never this test program
    return c;
  }
  // Network tasks of a build that names no host: they fail at once.
  UpdateConfig no_host() const {
    UpdateConfig c;
    c.executable = dir / "orvessa";
    return c;
  }
};

}  // namespace orvessa::test
