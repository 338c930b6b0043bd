#include "platform/paths.h"

#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

namespace orvessa::platform {

const char* env(const char* name) { return std::getenv(name); }

Path join_path(const Path& base, std::string_view component) {
  if (base.empty()) return Path(component);
  return base / Path(component);
}

namespace {
// APPDATA, USERPROFILE and LOCALAPPDATA count when set, even to "" (their
// Windows meaning); the XDG variables and HOME count only when not empty.
const char* non_empty_env(const char* name) {
  const char* v = env(name);
  return (v && *v) ? v : nullptr;
}
}  // namespace

Path user_data_dir() {
  if (const char* appdata = env("APPDATA")) return join_path(appdata, "Orvessa");
  if (const char* xdg = non_empty_env("XDG_CONFIG_HOME")) return join_path(xdg, "Orvessa");
  if (const char* home = non_empty_env("HOME")) return join_path(join_path(home, ".config"), "Orvessa");
  return Path(".");
}

Path screenshot_dir() {
  if (const char* profile = env("USERPROFILE")) return join_path(join_path(profile, "Pictures"), "Orvessa");
  if (const char* home = non_empty_env("HOME")) return join_path(join_path(home, "Pictures"), "Orvessa");
  return Path("screenshots");
}

Path data_pack_parent_dir() {
  Path base;
  if (const char* local = env("LOCALAPPDATA")) {
    base = local;
  } else if (const char* appdata = env("APPDATA")) {
    base = appdata;
  } else if (const char* xdg = non_empty_env("XDG_DATA_HOME")) {
    base = xdg;
  } else if (const char* home = non_empty_env("HOME")) {
    base = join_path(join_path(home, ".local"), "share");
  } else {
    return Path("data");
  }
  return join_path(join_path(base, "Orvessa"), "data");
}

Path gpu_cache_dir() {
  Path base;
  if (const char* local = env("LOCALAPPDATA")) {
    base = local;
  } else if (const char* xdg = non_empty_env("XDG_CACHE_HOME")) {
    base = xdg;
  } else if (const char* home = non_empty_env("HOME")) {
    base = join_path(home, ".cache");
  } else {
    return Path();
  }
  return join_path(join_path(base, "Orvessa"), "gpu cache");
}

Result<Path> executable_path() {
  // Read once: a self-update renames the running file, and the relaunch must
  // start the path we were started from. Never destroyed: the data-pack
  // choice asks for it on worker threads too, which may outlive main.
  static const Result<Path>& cached = *[]() -> Result<Path>* {
    std::error_code ec;
    Path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return new Result<Path>(fail(fmt::format("Could not determine the executable's path: {}", ec.message())));
    return new Result<Path>(std::move(p));
  }();
  return cached;
}

}  // namespace orvessa::platform
