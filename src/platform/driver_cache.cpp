#include "platform/driver_cache.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/paths.h"

namespace orvessa::platform {

namespace {

// Mesa's reading of a yes-or-no variable: unset is `fallback`; "0", "n",
// "no", "f" and "false" (any case) are no; anything else is yes.
bool mesa_flag(const char* name, bool fallback) {
  const char* v = env(name);
  if (v == nullptr) return fallback;
  std::string text(v);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return !(text == "0" || text == "n" || text == "no" || text == "f" || text == "false");
}

// The folder the cache folders are made in, as Mesa chooses it; empty when
// there is none.
Path mesa_cache_base() {
  if (const char* dir = env("MESA_SHADER_CACHE_DIR")) return Path(dir);
  if (const char* dir = env("MESA_GLSL_CACHE_DIR")) return Path(dir);
  if (const char* xdg = env("XDG_CACHE_HOME")) return Path(xdg);
  // Mesa takes the home folder from the password database, not from HOME.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return Path();
  }
  return join_path(found->pw_dir, ".cache");
}

std::string identity(const Path& path) {
  struct statx st {};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &st) != 0) return "absent";
  std::string text = fmt::format("{}:{}:{}", st.stx_dev_major, st.stx_dev_minor, st.stx_ino);
  if (st.stx_mask & STATX_BTIME) text += fmt::format(" born {}.{:09}", st.stx_btime.tv_sec, st.stx_btime.tv_nsec);
  return text;
}

}  // namespace

std::string gpu_driver_cache_identity() {
  if (mesa_flag("MESA_SHADER_CACHE_DISABLE", mesa_flag("MESA_GLSL_CACHE_DISABLE", false))) return "disabled";
  const Path base = mesa_cache_base();
  if (base.empty()) return "no folder";
  // The multi-file, database and single-file kinds of cache; which one a
  // driver uses depends on how Mesa was built and on its variables.
  constexpr std::array<std::string_view, 3> FOLDERS = {"mesa_shader_cache", "mesa_shader_cache_db",
                                                       "mesa_shader_cache_sf"};
  std::string text = base.string();
  for (std::string_view name : FOLDERS) {
    const Path folder = join_path(base, name);
    text += fmt::format("\n{} {}, index {}", name, identity(folder), identity(join_path(folder, "index")));
  }
  return text;
}

}  // namespace orvessa::platform
