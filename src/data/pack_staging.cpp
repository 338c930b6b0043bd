// Sections: names, records and markers; carrying the user's files; putting a
// swap right; the staging folder; the clean-up of other packs.
#include "data/pack_staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "base/json.h"
#include "base/text.h"
#include "data/data_pack.h"
#include "platform/file_copy.h"
#include "platform/files.h"

namespace orvessa {

namespace {

namespace fs = std::filesystem;

// ---- Names, records and markers ----------------------------------------------------------

constexpr std::string_view STAGING_MARK = ".staging-";
constexpr std::string_view ASIDE_TAIL = ".previous";
constexpr std::string_view RECORD_TAIL = ".record";
// The marker "<prefix><token>" in a staging folder: it goes wherever the new pack goes.
constexpr std::string_view MARKER_PREFIX = ".orvessa-new-pack-";
constexpr size_t MAX_RECORD_BYTES = 1 << 16;

PackSwapSeams& seams() {
  static PackSwapSeams s;
  return s;
}

void reached(SwapStep step) {
  if (seams().reached) seams().reached(step);
}

int exchange_folders(const char* from, const char* to) {
  if (seams().exchange) return seams().exchange(from, to);
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
}

std::string os_error(const platform::Path& path, int error) {
  return fmt::format("{}: {}", path.string(), std::system_category().message(error));
}

bool is_real_folder(const platform::Path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_there(const platform::Path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// One download's folders, as its record gives them.
struct StagingRecord {
  platform::Path file;  // the record, in the data-pack root
  std::string token;
  platform::Path live;    // the live pack's folder (absolute; a link's target)
  platform::Path folder;  // the staging folder beside it
  platform::Path aside;   // where the live pack steps aside for a swap by two renames

  platform::Path marker_in(const platform::Path& dir) const {
    return platform::join_path(dir, std::string(MARKER_PREFIX) + token);
  }
  // A real folder holding this download's marker: the new pack.
  bool is_marked(const platform::Path& dir) const {
    struct stat st {};
    return is_real_folder(dir) && ::lstat(marker_in(dir).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }
};

StagingRecord record_of(platform::Path file, std::string token, platform::Path folder, platform::Path live) {
  platform::Path aside = folder;
  aside += ASIDE_TAIL;
  return {std::move(file), std::move(token), std::move(live), std::move(folder), std::move(aside)};
}

std::string staging_name(std::string_view version, pid_t pid) {
  return fmt::format("{}{}{}", version, STAGING_MARK, static_cast<long>(pid));
}

// Unique among the downloads of every process; nobody has to guess it.
std::string new_token() {
  static std::atomic<uint64_t> counter{0};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return fmt::format("{}-{}-{}", static_cast<long>(::getpid()),
                     std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(), counter.fetch_add(1));
}

bool is_token(std::string_view token) {
  if (token.empty() || token.size() > 64) return false;
  for (char c : token)
    if ((c < '0' || c > '9') && c != '-') return false;
  return true;
}

struct RecordName {
  std::string version;
  pid_t pid = 0;
};

// "<version>.staging-<pid>.record"; nothing for any other name.
std::optional<RecordName> parse_record_name(std::string_view name) {
  if (!name.ends_with(RECORD_TAIL)) return std::nullopt;
  name.remove_suffix(RECORD_TAIL.size());
  const size_t mark = name.find(STAGING_MARK);
  if (mark == std::string_view::npos || !is_version_name(name.substr(0, mark))) return std::nullopt;
  const std::optional<uint64_t> pid = decimal_u64(name.substr(mark + STAGING_MARK.size()));
  if (!pid || *pid == 0 || *pid > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
  return RecordName{std::string(name.substr(0, mark)), static_cast<pid_t>(*pid)};
}

// The record's text: the token, a line break, the live folder's path to the end.
std::optional<StagingRecord> read_record(const platform::Path& file, const RecordName& name) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(MAX_RECORD_BYTES))
    return std::nullopt;
  const platform::ReadResult read = platform::read_file(file);
  if (read.error) return std::nullopt;
  const size_t end = read.bytes.find('\n');
  if (end == std::string::npos || !is_token(std::string_view(read.bytes).substr(0, end))) return std::nullopt;
  const platform::Path live(read.bytes.substr(end + 1));
  if (!live.is_absolute() || !live.has_filename() || read.bytes.find('\0') != std::string::npos) return std::nullopt;
  return record_of(file, read.bytes.substr(0, end), live.parent_path() / staging_name(name.version, name.pid), live);
}

// ---- Carrying the user's files ---------------------------------------------------------------

// A second name for an entry of the live pack inside the staging folder; a
// file is copied (with its times, so that a later pass sees it unchanged) and a
// link made anew where the two cannot share the entry.
std::error_code carry_entry(const platform::Path& from, const platform::Path& to, const struct stat& st) {
  if (S_ISREG(st.st_mode)) {
    if (const std::error_code e = platform::link_or_copy(from, to)) return e;
    struct stat copy {};
    if (::lstat(to.c_str(), &copy) == 0 && copy.st_ino != st.st_ino) {
      const struct timespec times[2] = {st.st_atim, st.st_mtim};
      (void)::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    return {};
  }
  if (::link(from.c_str(), to.c_str()) == 0) return {};
  const int link_error = errno;
  if (!S_ISLNK(st.st_mode)) return {link_error, std::system_category()};
  std::error_code ec;
  const platform::Path target = fs::read_symlink(from, ec);
  if (!ec) fs::create_symlink(target, to, ec);
  return ec;
}

// Whether `to`, carried before, still stands for `from`: the same file, or a
// copy of the same length and time, or a link to the same place.
bool still_carried(const platform::Path& from, const struct stat& f, const platform::Path& to, const struct stat& t) {
  if (f.st_dev == t.st_dev && f.st_ino == t.st_ino) return true;
  if ((f.st_mode & S_IFMT) != (t.st_mode & S_IFMT)) return false;
  if (S_ISREG(f.st_mode))
    return f.st_size == t.st_size && f.st_mtim.tv_sec == t.st_mtim.tv_sec && f.st_mtim.tv_nsec == t.st_mtim.tv_nsec;
  if (!S_ISLNK(f.st_mode)) return false;
  std::error_code a, b;
  return fs::read_symlink(from, a) == fs::read_symlink(to, b) && !a && !b;
}

// ---- Putting a swap right --------------------------------------------------------------------

// The paths the pack's manifest lists, normalised, with the manifest itself.
std::set<std::string> listed_in(const platform::Path& pack) {
  std::set<std::string> listed{"manifest.json"};
  const platform::ReadResult read = platform::read_file(platform::join_path(pack, "manifest.json"));
  if (read.error) return listed;
  const Result<Json> manifest = parse_json(read.bytes);
  const Json* files = manifest.ok() ? json_member(*manifest, "files") : nullptr;
  if (files == nullptr || !files->is_array()) return listed;
  for (const Json& entry : *files)
    if (const std::string* path = json_string(json_member(entry, "path")))
      listed.insert(platform::Path(*path).lexically_normal().generic_string());
  return listed;
}

bool is_later(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Moves into the live pack what the user changed or made in the previous one
// after it was last carried over: entries the live pack lacks, and entries
// that are no longer what was carried (saved anew), unless the live pack's was
// saved later still. The new pack's listed files stay. False when something
// stays behind (a file where the live pack has a folder, or a move that
// failed), so that the previous pack is kept.
bool take_back(const platform::Path& from_dir, const platform::Path& to_dir, const std::string& prefix,
               const std::set<std::string>& listed) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(from_dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  bool all = !ec;
  for (const std::string& name : names) {
    if (prefix.empty() && name.starts_with(MARKER_PREFIX)) continue;
    const std::string relative = prefix.empty() ? name : prefix + "/" + name;
    const platform::Path from = from_dir / name, to = to_dir / name;
    struct stat f {}, t {};
    if (::lstat(from.c_str(), &f) != 0) continue;  // gone meanwhile
    const bool folder = S_ISDIR(f.st_mode);
    if (!folder && listed.count(relative)) continue;
    bool move = false;
    if (::lstat(to.c_str(), &t) != 0) {
      move = errno == ENOENT;
      all = all && move;
    } else if (folder && S_ISDIR(t.st_mode)) {
      all = take_back(from, to, relative, listed) && all;
    } else if (folder || S_ISDIR(t.st_mode)) {
      all = false;
    } else {
      move = !still_carried(from, f, to, t) && !is_later(t.st_mtim, f.st_mtim);
    }
    if (!move) continue;
    if (::rename(from.c_str(), to.c_str()) != 0) {
      all = false;
      continue;
    }
    reached(SwapStep::took_back_entry);
  }
  return all;
}

// Brings one download's folders to rest, whether it ended by itself or was
// killed at any point: the live pack is there (the complete new one, else the
// previous one), every user file is in it, and only then do the download's own
// folders go. What cannot be decided now stays, with its record, for later.
void settle(const StagingRecord& r) {
  struct stat st {};
  if (::lstat(r.live.c_str(), &st) != 0) {
    if (errno != ENOENT) return;
    // Between the two renames of a swap (or a first download).
    const std::optional<DataPack> staged = r.is_marked(r.folder) ? probe_data_pack(r.folder) : std::nullopt;
    if (staged && staged->complete)
      ::rename(r.folder.c_str(), r.live.c_str());
    else if (is_real_folder(r.aside))
      ::rename(r.aside.c_str(), r.live.c_str());
  }
  std::error_code ignored;
  if (r.is_marked(r.live)) {
    // Swapped: whatever else is left is the previous pack.
    const std::set<std::string> listed = listed_in(r.live);
    bool all = true;
    for (const platform::Path& previous : {r.folder, r.aside}) {
      if (!is_real_folder(previous) || r.is_marked(previous)) continue;
      const bool taken = take_back(previous, r.live, "", listed);
      if (taken) fs::remove_all(previous, ignored);
      all = all && taken && !is_there(previous);
    }
    if (all) ::unlink(r.marker_in(r.live).c_str());
  } else if (r.is_marked(r.folder)) {
    // Not swapped: an unfinished pack, whose user files are second names of the live pack's.
    fs::remove_all(r.folder, ignored);
  } else if (is_real_folder(r.folder)) {
    ::rmdir(r.folder.c_str());  // made, but killed before its marker: empty
  }
  (void)platform::sync_folder(r.live.parent_path());
  // A folder that is not there now may be on a drive that is away: the record stays for then.
  std::error_code away;
  if (fs::is_directory(r.live.parent_path(), away) && !is_there(r.folder) && !is_there(r.aside) && !r.is_marked(r.live))
    ::unlink(r.file.c_str());
}

// Settles the downloads recorded in `root` whose process has ended, and with
// `own` this process's too.
void settle_recorded(const platform::Path& root, bool own) {
  std::error_code ec;
  std::vector<std::pair<platform::Path, RecordName>> records;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::optional<RecordName> name = parse_record_name(it->path().filename().string());
    if (name) records.emplace_back(it->path(), std::move(*name));
  }
  for (const auto& [file, name] : records) {
    if (name.pid == ::getpid() ? !own : !platform::process_gone(name.pid)) continue;
    if (const std::optional<StagingRecord> record = read_record(file, name)) settle(*record);
  }
}

}  // namespace

// ---- The staging folder ----------------------------------------------------------------------

Result<PackStaging> PackStaging::create(const platform::Path& root, std::string_view version) {
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return fail(fmt::format("{}: {}", root.string(), ec.message()));
  settle_recorded(root, true);
  const pid_t pid = ::getpid();
  const platform::Path record = platform::join_path(root, staging_name(version, pid) + std::string(RECORD_TAIL));
  // An earlier download of this process that could not be put right keeps its record (and the name).
  if (is_there(record)) return fail(fmt::format("{}: an earlier download could not be put right", record.string()));

  // The live pack's folder: "<root>/<version>", or the folder it links to.
  const platform::Path named = platform::join_path(root, version);
  platform::Path live = fs::absolute(named, ec);
  struct stat st {};
  const bool linked = ::lstat(named.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  if (linked) {
    live = fs::canonical(named, ec);
    if (!ec && !is_real_folder(live)) ec = std::make_error_code(std::errc::not_a_directory);
  }
  if (ec) {
    return fail(linked ? fmt::format("{}: the data-pack folder is a link that leads to no folder ({})", named.string(),
                                     ec.message())
                       : fmt::format("{}: {}", named.string(), ec.message()));
  }

  // Written down before the folder exists, so that no folder of ours goes unrecorded.
  StagingRecord r = record_of(record, new_token(), live.parent_path() / staging_name(version, pid), live);
  if (const std::error_code e = platform::write_file_atomic(r.file, r.token + "\n" + live.native()))
    return fail(os_error(r.file, e.value()));
  if (::mkdir(r.folder.c_str(), 0755) != 0) {
    const int error = errno;
    ::unlink(r.file.c_str());
    if (!linked) return fail(os_error(r.folder, error));
    return fail(fmt::format("The data pack cannot be downloaded: {} links to {}, and no folder can be made beside "
                            "that in {} ({})",
                            named.string(), live.string(), live.parent_path().string(),
                            std::system_category().message(error)));
  }
  platform::OpenResult marker = platform::create_new_for_write(r.marker_in(r.folder));
  std::error_code e = marker.error;
  if (!e) e = marker.file.close();
  if (e) {
    settle(r);
    return fail(os_error(r.marker_in(r.folder), e.value()));
  }
  return PackStaging(std::move(r.file), std::move(r.token), std::move(r.folder), std::move(r.live));
}

PackStaging::PackStaging(PackStaging&& other) noexcept
    : record_(std::exchange(other.record_, {})),
      token_(std::move(other.token_)),
      folder_(std::move(other.folder_)),
      live_(std::move(other.live_)) {}

PackStaging::~PackStaging() {
  if (!record_.empty()) settle(record_of(record_, token_, folder_, live_));
}

Status PackStaging::carry_unlisted(const std::vector<std::string>& listed) const {
  if (!is_real_folder(live_)) {  // no live pack: nothing to keep
    reached(SwapStep::carried);
    return {};
  }
  std::set<std::string> claimed;
  for (const std::string& path : listed) claimed.insert(platform::Path(path).lexically_normal().generic_string());
  const auto cannot_keep = [](const platform::Path& path, std::error_code e) {
    return fail(fmt::format("Could not keep {}: {}", path.string(), e.message()));
  };
  std::error_code ec;
  for (fs::recursive_directory_iterator it(live_, ec), end; !ec && it != end; it.increment(ec)) {
    const platform::Path relative = it->path().lexically_relative(live_);
    if (it.depth() == 0 && relative.native().starts_with(MARKER_PREFIX)) {
      it.disable_recursion_pending();
      continue;
    }
    const platform::Path to = folder_ / relative;
    struct stat from {}, there {};
    if (::lstat(it->path().c_str(), &from) != 0) return fail(os_error(it->path(), errno));
    if (S_ISDIR(from.st_mode)) {
      // Folders are made again (listed files may go into them too); their
      // unlisted contents follow one by one.
      if (::mkdir(to.c_str(), (from.st_mode & 07777) | S_IRWXU) == 0 || (errno == EEXIST && is_real_folder(to)))
        continue;
      return cannot_keep(it->path(), std::error_code(errno == EEXIST ? ENOTDIR : errno, std::system_category()));
    }
    if (claimed.count(relative.generic_string())) continue;
    if (::lstat(to.c_str(), &there) == 0) {
      if (still_carried(it->path(), from, to, there)) continue;
      // Saved anew since it was carried; a folder of the new pack is never replaced.
      if (S_ISDIR(there.st_mode)) return cannot_keep(it->path(), std::make_error_code(std::errc::is_a_directory));
      if (::unlink(to.c_str()) != 0) return cannot_keep(it->path(), std::error_code(errno, std::system_category()));
    }
    if (const std::error_code e = carry_entry(it->path(), to, from)) return cannot_keep(it->path(), e);
    reached(SwapStep::carried_entry);
  }
  if (ec) return fail(fmt::format("{}: {}", live_.string(), ec.message()));
  reached(SwapStep::carried);
  return {};
}

Status PackStaging::put_in_place(const std::vector<std::string>& listed) {
  // What the user saved in the live pack while the pack was being fetched.
  if (Status s = carry_unlisted(listed); !s.ok()) return s;
  struct stat st {};
  if (::lstat(live_.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(os_error(live_, errno));
    if (::rename(folder_.c_str(), live_.c_str()) != 0) return fail(os_error(live_, errno));
  } else if (exchange_folders(folder_.c_str(), live_.c_str()) == 0) {
    reached(SwapStep::exchanged);
  } else {
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
      return fail(os_error(live_, errno));
    // This file system cannot exchange: the live pack steps aside for the one
    // rename. A kill in between is put right at the next start.
    platform::Path aside = folder_;
    aside += ASIDE_TAIL;
    if (::rename(live_.c_str(), aside.c_str()) != 0) return fail(os_error(live_, errno));
    reached(SwapStep::first_rename);
    if (::rename(folder_.c_str(), live_.c_str()) != 0) {
      const int error = errno;
      ::rename(aside.c_str(), live_.c_str());
      return fail(os_error(live_, error));
    }
    reached(SwapStep::second_rename);
  }
  (void)platform::sync_folder(live_.parent_path());
  // What the user saved in the previous pack in the last moments comes over
  // too; whatever cannot be settled now stays recorded for the next start.
  settle(record_of(std::exchange(record_, {}), token_, folder_, live_));
  return {};
}

void recover_abandoned_stagings(const platform::Path& root) { settle_recorded(root, false); }

void set_pack_swap_seams(PackSwapSeams s) { seams() = std::move(s); }

// ---- The clean-up of other packs -------------------------------------------------------------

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
