// A self-update from end to end, in this process: the start-up check finds a
// newer release on a local feed, auto-install downloads it (its progress on
// the Updates status), swaps it in, and the frame after saves the settings and
// asks for the relaunch, which the test records instead of performing.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>
#include <thread>

#include "app/app_fixture.h"
#include "app/redraw.h"
#include "app/run.h"
#include "base/sha256.h"
#include "render/gpu_test_support.h"
#include "settings/settings_store.h"
#include "support/https_server.h"
#include "support/saved_slots.h"
#include "support/test_support.h"

namespace orvessa::app {
namespace {

namespace fs = std::filesystem;

TEST(SelfUpdate, FromTheFeedToTheRelaunch) {
  // The start-up also offers the real-universe data, whose download fails
  // on this feed's host and says so in the process-wide status.
  const test::SavedSlots slots;
  test::TempDir dir;
  test::ScopedEnv appdata("APPDATA", (dir / "roaming").string());
  test::ScopedEnv local("LOCALAPPDATA", (dir / "local").string());
  const fs::path exe = dir / "app" / "orvessa";
  fs::create_directories(exe.parent_path());
  fs::copy_file("/bin/true", exe);

  // The new program: /bin/echo padded past the minimum size.
  std::string program = test::read_text("/bin/echo");
  program.resize(150'000, '\0');
  const fs::path www = dir / "www";
  fs::create_directories(www / "orvessa");
  test::write_text(www / "orvessa-0.9.0", program);
  test::TestCa ca(dir / "ca", "Orvessa Test Root");
  test::HttpsServer server(ca.issue({"localhost"}), www, dir / "server");
  test::write_text(www / "orvessa" / "latest.json",
                   fmt::format(R"({{"version": "v0.9.0", "files": {{"linux-x86_64": {{"url": "{}", "sha256": "{}"}}}}}})",
                               server.url("/slow/orvessa-0.9.0"), sha256_hex(program)));
  UpdateConfig config = test::test_update_config(ca);
  config.resolve = {server.pin()};
  config.feed_url = server.url("/orvessa/latest.json");
  config.executable = exe;
  test::ScopedUpdateConfig scoped(config);

  struct Relaunch {
    int calls = 0;
    bool settings_saved = false;
    std::string program_output;
  } relaunch;
  AppServices services;
  services.make_renderer = [](render::WindowHandle window) {
    return render::Renderer::create_offscreen({window.width, window.height});
  };
  services.relaunch = [&relaunch, exe] {
    if (relaunch.calls++ > 0) return;
    relaunch.settings_saved = fs::exists(settings_path());
    relaunch.program_output = test::run_process(exe, {"the new program"}).out;
  };
  Settings settings = test::SimFixture::quiet_settings();
  adjust_start_settings(settings, true);  // a quick sky and small targets
  settings.check_updates = true;           // the start-up check
  settings.auto_install_updates = true;
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  test::AppFixture f(std::nullopt, settings, services);
  EXPECT_EQ(f.app.sim.updater.status, "Checking for updates...");
  f.send(Resumed{});
  ORV_NEED((f.app.renderer ? Status{} : Status{fail(f.app.error.value_or("no renderer"))}), "An offscreen renderer");

  std::set<std::string> statuses, status_lines;
  for (int i = 0; i < 3000 && relaunch.calls == 0; ++i) {
    f.clock.advance(1.0 / 60.0);
    f.send(RedrawRequested{});
    statuses.insert(f.app.sim.updater.status);
    if (f.app.sim.status.text) status_lines.insert(*f.app.sim.status.text);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(status_lines.count("Installing update 0.9.0...")) << "available, and installed at once";
  EXPECT_TRUE(statuses.count("Downloading v0.9.0..."));
  EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(),
                          [](const std::string& s) { return s.starts_with("Downloading... ") && s.ends_with("%"); }))
      << "progress";
  EXPECT_EQ(f.app.sim.updater.status, "Update installed - restarting...");
  EXPECT_TRUE(f.app.sim.updater.installed);
  ASSERT_EQ(relaunch.calls, 1);
  EXPECT_TRUE(relaunch.settings_saved);
  EXPECT_EQ(relaunch.program_output, "the new program\n") << "the new file is in place and starts";
  EXPECT_EQ(test::read_text(exe.string() + ".old"), test::read_text("/bin/true"));
}

}  // namespace
}  // namespace orvessa::app
