#include "platform/driver_cache.h"

#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <cstring>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/paths.h"

namespace orvessa::platform {

namespace {

// Mesa's reading of a yes-or-no variable: "1", "y", "yes", "t", "true" are
// yes and "0", "n", "no", "f", "false" no (letters in any case); unset or
// anything else is `fallback`.
bool mesa_flag(const char* value, bool fallback) {
  if (value == nullptr) return fallback;
  for (const char* yes : {"1", "y", "yes", "t", "true"}) {
    if (::strcasecmp(value, yes) == 0) return true;
  }
  for (const char* no : {"0", "n", "no", "f", "false"}) {
    if (::strcasecmp(value, no) == 0) return false;
  }
  return fallback;
}

// The older variable counts only while the newer one is not set at all.
bool mesa_cache_disabled() {
  const char* value = env("MESA_SHADER_CACHE_DISABLE");
  if (value == nullptr) value = env("MESA_GLSL_CACHE_DISABLE");
  return mesa_flag(value, false);
}

// The folder the cache folders are made in, as Mesa spells it: the first of
// these variables that is set, empty or relative as it is, Mesa joining
// names to it with a slash; nothing when the password database has no home
// either.
std::optional<std::string> mesa_cache_base() {
  for (const char* name : {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR", "XDG_CACHE_HOME"}) {
    if (const char* dir = env(name)) return std::string(dir);
  }
  if (const char* home = env("HOME")) return std::string(home) + "/.cache";
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return std::nullopt;
  }
  return std::string(found->pw_dir) + "/.cache";
}

std::string identity(const std::string& path) {
  struct statx st {};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &st) != 0) return "absent";
  std::string text = fmt::format("{}:{}:{}", st.stx_dev_major, st.stx_dev_minor, st.stx_ino);
  if (st.stx_mask & STATX_BTIME) text += fmt::format(" born {}.{:09}", st.stx_btime.tv_sec, st.stx_btime.tv_nsec);
  return text;
}

}  // namespace

std::string gpu_driver_cache_identity() {
  if (mesa_cache_disabled()) return "disabled";
  const std::optional<std::string> base = mesa_cache_base();
  if (!base) return "no folder";
  // The multi-file, database and single-file kinds of cache; which one a
  // driver uses depends on how Mesa was built and on its variables.
  constexpr std::array<std::string_view, 3> FOLDERS = {"mesa_shader_cache", "mesa_shader_cache_db",
                                                       "mesa_shader_cache_sf"};
  std::string text = *base;
  for (std::string_view name : FOLDERS) {
    const std::string folder = fmt::format("{}/{}", *base, name);
    text += fmt::format("\n{} {}, index {}", folder, identity(folder), identity(folder + "/index"));
  }
  return text;
}

}  // namespace orvessa::platform
