#include "data/pack_staging.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "base/text.h"
#include "platform/file_copy.h"

namespace orvessa {

namespace {

namespace fs = std::filesystem;

std::string os_error(const platform::Path& path, int error) {
  return fmt::format("{}: {}", path.string(), std::system_category().message(error));
}

constexpr std::string_view STAGING_MARK = ".staging-";
constexpr std::string_view ASIDE_TAIL = ".previous";

bool is_real_folder(const platform::Path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The process that made a staging folder, "<version>.staging-<pid>" (with
// ".previous" when it held a live pack stepping aside); nothing for any
// other name.
std::optional<pid_t> staging_writer(std::string_view name) {
  const size_t mark = name.find(STAGING_MARK);
  if (mark == std::string_view::npos || !is_version_name(name.substr(0, mark))) return std::nullopt;
  std::string_view rest = name.substr(mark + STAGING_MARK.size());
  if (rest.ends_with(ASIDE_TAIL)) rest.remove_suffix(ASIDE_TAIL.size());
  const std::optional<uint64_t> pid = decimal_u64(rest);
  if (!pid || *pid == 0 || *pid > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

// Removes the staging folders in `folder` whose process has ended, and with
// `own` this process's too (about to be made afresh).
void remove_stagings_in(const platform::Path& folder, bool own) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<pid_t> writer = staging_writer(it->path().filename().string());
    if (!writer || !is_real_folder(it->path())) continue;
    const bool abandoned = *writer == ::getpid() ? own : ::kill(*writer, 0) != 0 && errno == ESRCH;
    std::error_code ignored;
    if (abandoned) fs::remove_all(it->path(), ignored);
  }
}

// The live pack's folder: "<root>/<version>", or the folder it links to.
Result<platform::Path> live_folder(const platform::Path& root, std::string_view version) {
  platform::Path live = platform::join_path(root, version);
  struct stat st {};
  if (::lstat(live.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return live;
  std::error_code ec;
  platform::Path target = fs::canonical(live, ec);
  if (!ec && !is_real_folder(target)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) {
    return fail(fmt::format("{}: the data-pack folder is a link that leads to no folder ({})", live.string(),
                            ec.message()));
  }
  return target;
}

// A second name for an entry of the live pack inside the staging folder; a
// file is copied, a link made anew, where the two cannot share the entry.
std::error_code carry_entry(const platform::Path& from, const platform::Path& to, const struct stat& st) {
  if (S_ISREG(st.st_mode)) return platform::link_or_copy(from, to);
  if (::link(from.c_str(), to.c_str()) == 0) return {};
  const int link_error = errno;
  if (!S_ISLNK(st.st_mode)) return {link_error, std::system_category()};
  std::error_code ec;
  const platform::Path target = fs::read_symlink(from, ec);
  if (!ec) fs::create_symlink(target, to, ec);
  return ec;
}

}  // namespace

Result<PackStaging> PackStaging::create(const platform::Path& root, std::string_view version) {
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return fail(fmt::format("{}: {}", root.string(), ec.message()));
  Result<platform::Path> live = live_folder(root, version);
  if (!live.ok()) return std::move(live).take_error();
  // Beside the live folder, so that the two can be exchanged.
  const platform::Path beside = live->parent_path();
  remove_stagings_in(root, true);
  if (beside != root) remove_stagings_in(beside, true);
  platform::Path folder =
      platform::join_path(beside, std::string(version) + std::string(STAGING_MARK) + std::to_string(::getpid()));
  if (::mkdir(folder.c_str(), 0755) != 0) return fail(os_error(folder, errno));
  return PackStaging(std::move(folder), std::move(*live));
}

Status PackStaging::carry_unlisted(const std::vector<std::string>& listed) const {
  if (!is_real_folder(live_)) return {};  // no live pack: nothing to keep
  std::set<std::string> claimed;
  for (const std::string& path : listed) claimed.insert(platform::Path(path).lexically_normal().generic_string());
  std::error_code ec;
  for (fs::recursive_directory_iterator it(live_, ec), end; !ec && it != end; it.increment(ec)) {
    const platform::Path relative = it->path().lexically_relative(live_);
    const platform::Path to = folder_ / relative;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) return fail(os_error(it->path(), errno));
    if (S_ISDIR(st.st_mode)) {
      // Folders are made again (listed files may go into them too); their
      // unlisted contents follow one by one.
      if (::mkdir(to.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0 && errno != EEXIST) return fail(os_error(to, errno));
      continue;
    }
    if (claimed.count(relative.generic_string())) continue;
    if (const std::error_code e = carry_entry(it->path(), to, st))
      return fail(fmt::format("Could not keep {}: {}", it->path().string(), e.message()));
  }
  if (ec) return fail(fmt::format("{}: {}", live_.string(), ec.message()));
  return {};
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
    aside += ASIDE_TAIL;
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

void remove_abandoned_stagings(const platform::Path& root, std::string_view version) {
  remove_stagings_in(root, false);
  const Result<platform::Path> live = live_folder(root, version);
  if (live.ok() && live->parent_path() != root) remove_stagings_in(live->parent_path(), false);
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
