// The Wayland client library's messages reach the program's log, not its
// standard error: without XDG_RUNTIME_DIR, a connection attempt (the one the
// GPU driver's device-selection layer makes at each adapter query) leaves no
// line there that a user would take for the program's failure.
#include "platform/wayland_messages.h"

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.h"
#include "support/test_support.h"

namespace orvessa::platform {
namespace {

std::vector<std::string> records;  // in the forked child only

void keep(log::Level level, std::string_view target, std::string_view message) {
  if (level == log::Level::Debug) records.push_back(std::string(target) + " " + std::string(message));
}

TEST(WaylandMessages, AConnectionWithoutARuntimeFolderSaysSoOnlyInTheLog) {
  void* library = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) GTEST_SKIP() << "The Wayland client library is not installed";
  using Connect = void* (*)(const char*);
  const auto connect = reinterpret_cast<Connect>(::dlsym(library, "wl_display_connect"));
  ASSERT_NE(connect, nullptr);

  // In a child: its standard error goes to a file, its variables stay its own.
  test::TempDir dir;
  const std::string err_file = (dir / "stderr").string();
  const test::ChildResult child = test::run_in_child([&] {
    for (const char* name : {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"}) ::unsetenv(name);
    if (std::freopen(err_file.c_str(), "w", stderr) == nullptr) return std::string("no stderr file");
    log::configure("orvessa=debug", log::Style::Never);
    log::set_sink_for_tests(keep);
    take_wayland_client_messages();
    const bool connected = connect(nullptr) != nullptr;
    std::fflush(stderr);
    std::string out = connected ? "connected\n" : "";
    for (const std::string& r : records) out += r + "\n";
    return out;
  });
  EXPECT_EQ(child.text,
            "orvessa::platform Wayland client library (not used for the program's windows): error: XDG_RUNTIME_DIR is "
            "invalid or not set in the environment.\n");
  EXPECT_EQ(test::read_text(err_file), "");
}

}  // namespace
}  // namespace orvessa::platform
