#include "data/pack_staging.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fmt/format.h>

#include "base/text.h"
#include "platform/file_copy.h"

namespace orvessa {

namespace {

namespace fs = std::filesystem;

std::string os_error(const platform::Path& path, int error) {
  return fmt::format("{}: {}", path.string(), std::system_category().message(error));
}

// A staging folder of this version whose process has ended (or is this one).
bool is_abandoned_staging(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return false;
  std::string_view rest = name.substr(prefix.size());
  if (const size_t dot = rest.find('.'); dot != std::string_view::npos) rest = rest.substr(0, dot);
  const std::optional<uint64_t> pid = decimal_u64(rest);
  if (!pid || *pid == 0 || *pid > static_cast<uint64_t>(INT32_MAX)) return false;
  if (static_cast<pid_t>(*pid) == ::getpid()) return true;
  return ::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH;
}

bool is_real_folder(const platform::Path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

Result<PackStaging> PackStaging::create(const platform::Path& root, std::string_view version) {
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return fail(fmt::format("{}: {}", root.string(), ec.message()));
  const std::string prefix = std::string(version) + ".staging-";
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (is_abandoned_staging(it->path().filename().string(), prefix)) fs::remove_all(it->path(), ignored);
  }
  platform::Path folder = platform::join_path(root, prefix + std::to_string(::getpid()));
  if (::mkdir(folder.c_str(), 0755) != 0) return fail(os_error(folder, errno));
  return PackStaging(std::move(folder), platform::join_path(root, version));
}

PackStaging::PackStaging(PackStaging&& other) noexcept
    : folder_(std::exchange(other.folder_, {})), live_(std::move(other.live_)) {}

PackStaging::~PackStaging() {
  if (folder_.empty()) return;
  std::error_code ignored;
  fs::remove_all(folder_, ignored);  // a link that was live is removed, not followed
}

Status PackStaging::exchange() {
  struct stat st {};
  if (::lstat(live_.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(os_error(live_, errno));
    if (::rename(folder_.c_str(), live_.c_str()) != 0) return fail(os_error(live_, errno));
  } else if (::renameat2(AT_FDCWD, folder_.c_str(), AT_FDCWD, live_.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
      return fail(os_error(live_, errno));
    // This file system cannot exchange: the live pack steps aside for the one rename.
    platform::Path aside = folder_;
    aside += ".previous";
    if (::rename(live_.c_str(), aside.c_str()) != 0) return fail(os_error(live_, errno));
    if (::rename(folder_.c_str(), live_.c_str()) != 0) {
      const int error = errno;
      ::rename(aside.c_str(), live_.c_str());
      return fail(os_error(live_, error));
    }
    folder_ = std::move(aside);  // the old pack, removed when this is dropped
  }
  (void)platform::sync_folder(live_.parent_path());
  return {};
}

bool is_version_name(std::string_view name) {
  size_t groups = 0;
  for (std::string_view rest = name;; ++groups) {
    const size_t dot = rest.find('.');
    if (!decimal_u64(rest.substr(0, dot))) return false;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  return groups >= 1;
}

void remove_other_packs(const platform::Path& root, std::string_view keep,
                        const std::vector<platform::Path>& candidates) {
  if (root.is_relative()) return;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const platform::Path& folder = it->path();
    const std::string name = folder.filename().string();
    if (name == keep || !is_version_name(name) || !is_real_folder(folder)) continue;
    struct stat manifest {};
    if (::lstat(platform::join_path(folder, "manifest.json").c_str(), &manifest) != 0 || !S_ISREG(manifest.st_mode))
      continue;
    bool is_candidate = false;
    for (const platform::Path& c : candidates) {
      std::error_code differs;
      is_candidate = is_candidate || fs::equivalent(folder, c, differs);
    }
    std::error_code ignored;
    if (!is_candidate) fs::remove_all(folder, ignored);
  }
}

}  // namespace orvessa
