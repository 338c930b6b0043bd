// Sections: names, records and markers; carrying the user's files; putting a
// swap right; the staging folder; the clean-up of other packs.
//
// Inside a pack, a staging folder or a previous pack every step goes through
// an open folder, one entry at a time, and never through a link
// (platform/folder.h): a subfolder that the user made a link to another disk
// is the user's entry, carried, moved and removed as the link itself.
#include "data/pack_staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "base/json.h"
#include "base/text.h"
#include "data/data_pack.h"
#include "platform/files.h"
#include "platform/folder.h"

namespace orvessa {

namespace {

namespace fs = std::filesystem;
using platform::Folder;
using platform::FolderResult;

// ---- Names, records and markers ----------------------------------------------------------

constexpr std::string_view STAGING_MARK = ".staging-";
constexpr std::string_view ASIDE_TAIL = ".previous";
constexpr std::string_view RECORD_TAIL = ".record";
// "<prefix><token>" in a staging folder: it goes wherever the new pack goes.
constexpr std::string_view NEW_MARKER = ".orvessa-new-pack-";
// "<prefix><token>", put in the live pack just before the swap: it goes
// wherever the previous pack goes, so that this is known for one even after
// a later download's swap has taken the new pack, and its marker, away again.
constexpr std::string_view OLD_MARKER = ".orvessa-old-pack-";
constexpr size_t MAX_RECORD_BYTES = 1 << 16;
constexpr size_t MAX_MANIFEST_BYTES = 10 << 20;

bool is_marker(std::string_view name) { return name.starts_with(NEW_MARKER) || name.starts_with(OLD_MARKER); }

PackSwapSeams& seams() {
  static PackSwapSeams s;
  return s;
}

void reached(SwapStep step) {
  if (seams().reached) seams().reached(step);
}

std::string os_error(const platform::Path& path, int error) {
  return fmt::format("{}: {}", path.string(), std::system_category().message(error));
}

bool is_there(const platform::Path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// One download's folders, as its record gives them: the live pack and, beside
// it, the staging folder and the place where the live pack steps aside for a
// swap by two renames.
struct StagingRecord {
  platform::Path file;  // the record, in the data-pack root
  std::string token;
  platform::Path live;  // the live pack's folder (absolute; a link's target)
  std::string folder, aside;

  platform::Path beside() const { return live.parent_path(); }
  std::string live_name() const { return live.filename().string(); }
  std::string marker(std::string_view kind) const { return std::string(kind) + token; }
  // A real folder `name` in `at` holding this download's marker of `kind`.
  bool is_marked(const Folder& at, const std::string& name, std::string_view kind) const {
    const FolderResult dir = at.sub(name);
    return !dir.error && dir.folder.is_file(marker(kind));
  }
};

StagingRecord record_of(platform::Path file, std::string token, const platform::Path& folder, platform::Path live) {
  std::string name = folder.filename().string();
  std::string aside = name + std::string(ASIDE_TAIL);
  return {std::move(file), std::move(token), std::move(live), std::move(name), std::move(aside)};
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

// Where the live pack of `version` is: "<root>/<version>", or where that is a
// link, the folder it leads to; `error` is set when that folder is not there
// (`path` is then where it would be: a swap may be between its two renames).
struct LiveFolder {
  platform::Path path;
  bool linked = false;
  std::error_code error;
};

LiveFolder live_folder_of(const platform::Path& root, std::string_view version) {
  const platform::Path named = platform::join_path(root, version);
  LiveFolder live;
  struct stat st {};
  live.linked = ::lstat(named.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  if (!live.linked) {
    live.path = fs::absolute(named, live.error).lexically_normal();
    return live;
  }
  live.path = fs::canonical(named, live.error);
  if (!live.error) return live;
  std::error_code ec;
  platform::Path target = fs::read_symlink(named, ec);
  if (target.is_relative()) target = named.parent_path() / target;
  if (!ec) live.path = fs::weakly_canonical(fs::absolute(target, ec), ec);
  return live;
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

// The record's text: the token, a line break, the live folder's path to the
// end. A record is a file like any other: one whose live folder is not the
// one of its version under `root` is nobody's, and nothing is done for it.
std::optional<StagingRecord> read_record(const platform::Path& root, const std::string& file_name,
                                         const RecordName& name) {
  const FolderResult at = Folder::open(root, true);
  if (at.error) return std::nullopt;
  const platform::ReadResult read = at.folder.read_file(file_name, MAX_RECORD_BYTES);
  if (read.error) return std::nullopt;
  const size_t end = read.bytes.find('\n');
  if (end == std::string::npos || !is_token(std::string_view(read.bytes).substr(0, end))) return std::nullopt;
  const platform::Path live(read.bytes.substr(end + 1));
  if (!live.is_absolute() || !live.has_filename() || read.bytes.find('\0') != std::string::npos) return std::nullopt;
  const LiveFolder expected = live_folder_of(root, name.version);
  if (expected.path.empty() || live.lexically_normal() != expected.path) return std::nullopt;
  return record_of(platform::join_path(root, file_name), read.bytes.substr(0, end),
                   expected.path.parent_path() / staging_name(name.version, name.pid), expected.path);
}

// ---- Carrying the user's files ---------------------------------------------------------------

// A second name in `to` for an entry of `from` (a file copied, with its times,
// so that a later pass sees it unchanged, where the two cannot share it).
std::error_code carry_entry(const Folder& from, const std::string& name, const Folder& to, const struct stat& st) {
  if (const std::error_code e = from.link_or_copy(name, to, name)) return e;
  struct stat copy {};
  if (S_ISREG(st.st_mode) && to.stat(name, copy) && copy.st_ino != st.st_ino) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)::utimensat(to.fd(), name.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  return {};
}

// Whether the entry `name` of `to`, carried before, still stands for the one
// of `from`: the same file, or a copy of the same length and time, or a link
// to the same place.
bool still_carried(const Folder& from, const Folder& to, const std::string& name, const struct stat& f,
                   const struct stat& t) {
  if (f.st_dev == t.st_dev && f.st_ino == t.st_ino) return true;
  if ((f.st_mode & S_IFMT) != (t.st_mode & S_IFMT)) return false;
  if (S_ISREG(f.st_mode))
    return f.st_size == t.st_size && f.st_mtim.tv_sec == t.st_mtim.tv_sec && f.st_mtim.tv_nsec == t.st_mtim.tv_nsec;
  if (!S_ISLNK(f.st_mode)) return false;
  const std::optional<std::string> a = from.link_target(name), b = to.link_target(name);
  return a && b && *a == *b;
}

Err cannot_keep(const platform::Path& path, std::error_code e) {
  return fail(fmt::format("Could not keep {}: {}", path.string(), e.message()));
}

// Gives `to` every entry of `from` below `prefix` that `claimed` does not
// hold; `shown` is `from`'s path, for the messages.
Status carry_tree(const Folder& from, const Folder& to, const platform::Path& shown, const std::string& prefix,
                  const std::set<std::string>& claimed) {
  std::error_code ec;
  const std::vector<std::string> names = from.names(ec);
  if (ec) return fail(os_error(shown, ec.value()));
  for (const std::string& name : names) {
    if (prefix.empty() && is_marker(name)) continue;
    const std::string relative = prefix.empty() ? name : prefix + "/" + name;
    const platform::Path path = shown / name;
    struct stat st {}, there {};
    if (!from.stat(name, st)) return fail(os_error(path, errno));
    if (S_ISDIR(st.st_mode)) {
      // Folders are made again (listed files may go into them too); their
      // unlisted contents follow one by one.
      if (const std::error_code e = to.make_folder(name, (st.st_mode & 07777) | S_IRWXU);
          e && (e.value() != EEXIST || !to.is_folder(name)))
        return cannot_keep(path, e.value() == EEXIST ? std::make_error_code(std::errc::not_a_directory) : e);
      const FolderResult inner_from = from.sub(name), inner_to = to.sub(name);
      if (inner_from.error) return cannot_keep(path, inner_from.error);
      if (inner_to.error) return cannot_keep(path, inner_to.error);
      if (Status s = carry_tree(inner_from.folder, inner_to.folder, path, relative, claimed); !s.ok()) return s;
      continue;
    }
    if (claimed.count(relative)) continue;
    if (to.stat(name, there)) {
      if (still_carried(from, to, name, st, there)) continue;
      // Saved anew since it was carried; a folder of the new pack is never replaced.
      if (S_ISDIR(there.st_mode)) return cannot_keep(path, std::make_error_code(std::errc::is_a_directory));
      if (const std::error_code e = to.remove(name)) return cannot_keep(path, e);
    }
    if (const std::error_code e = carry_entry(from, name, to, st)) return cannot_keep(path, e);
    reached(SwapStep::carried_entry);
  }
  return {};
}

// ---- Putting a swap right --------------------------------------------------------------------

// The paths the pack's manifest lists, normalised, with the manifest itself.
std::set<std::string> listed_in(const Folder& pack) {
  std::set<std::string> listed{"manifest.json"};
  const platform::ReadResult read = pack.read_file("manifest.json", MAX_MANIFEST_BYTES);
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
bool take_back(const Folder& from, const Folder& to, const std::string& prefix, const std::set<std::string>& listed) {
  std::error_code ec;
  const std::vector<std::string> names = from.names(ec);
  bool all = !ec;
  for (const std::string& name : names) {
    if (prefix.empty() && is_marker(name)) continue;
    const std::string relative = prefix.empty() ? name : prefix + "/" + name;
    struct stat f {}, t {};
    if (!from.stat(name, f)) continue;  // gone meanwhile
    const bool folder = S_ISDIR(f.st_mode);
    if (!folder && listed.count(relative)) continue;
    bool move = false;
    if (!to.stat(name, t)) {
      move = errno == ENOENT;
      all = all && move;
    } else if (folder && S_ISDIR(t.st_mode)) {
      const FolderResult inner_from = from.sub(name), inner_to = to.sub(name);
      all = !inner_from.error && !inner_to.error && take_back(inner_from.folder, inner_to.folder, relative, listed) &&
            all;
    } else if (folder || S_ISDIR(t.st_mode)) {
      all = false;
    } else {
      move = !still_carried(from, to, name, f, t) && !is_later(t.st_mtim, f.st_mtim);
    }
    if (!move) continue;
    if (from.rename(name, to, name)) {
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
  const FolderResult opened = Folder::open(r.beside(), true);
  if (opened.error) return;  // on a drive that is away, maybe: the record stays for then
  const Folder& at = opened.folder;
  const std::string live_name = r.live_name();
  struct stat st {};
  if (!at.stat(live_name, st)) {
    if (errno != ENOENT) return;
    // Between the two renames of a swap (or a first download).
    const std::optional<DataPack> staged =
        r.is_marked(at, r.folder, NEW_MARKER) ? probe_data_pack(r.beside() / r.folder) : std::nullopt;
    if (staged && staged->complete)
      (void)at.rename(r.folder, at, live_name);
    else if (at.is_folder(r.aside))
      (void)at.rename(r.aside, at, live_name);
  }
  const bool swapped = r.is_marked(at, live_name, NEW_MARKER);
  // Not swapped: an unfinished pack, whose user files are second names of the live pack's.
  const bool unfinished = !swapped && r.is_marked(at, r.folder, NEW_MARKER);
  if (unfinished) (void)at.remove_tree(r.folder);
  // The previous pack: whatever else is left after the swap; or, where a
  // later download's swap has taken the new pack away, what is marked as one.
  const FolderResult live = at.sub(live_name);
  bool all = true;
  for (const std::string& previous : {r.folder, r.aside}) {
    if (!at.is_folder(previous) || r.is_marked(at, previous, NEW_MARKER)) continue;
    if (!swapped && !r.is_marked(at, previous, OLD_MARKER)) continue;
    const FolderResult from = at.sub(previous);
    const bool taken =
        !live.error && !from.error && take_back(from.folder, live.folder, "", listed_in(live.folder));
    if (taken) (void)at.remove_tree(previous);
    all = all && taken && !at.has(previous);
  }
  if (!live.error && swapped && all) (void)live.folder.remove(r.marker(NEW_MARKER));
  // Marked as the previous pack, then stopped before the swap.
  if (!live.error && !swapped) (void)live.folder.remove(r.marker(OLD_MARKER));
  // Made, but stopped before its marker: empty (and only an empty folder goes).
  if (!swapped && !unfinished) (void)at.remove_folder(r.folder);
  (void)at.sync();
  if (!at.has(r.folder) && !at.has(r.aside) && !r.is_marked(at, live_name, NEW_MARKER) &&
      !r.is_marked(at, live_name, OLD_MARKER))
    ::unlink(r.file.c_str());
}

// Settles the downloads recorded in `root` whose process has ended, and with
// `own` this process's too.
void settle_recorded(const platform::Path& root, bool own) {
  const FolderResult at = Folder::open(root, true);
  if (at.error) return;
  std::error_code ec;
  for (const std::string& file : at.folder.names(ec)) {
    const std::optional<RecordName> name = parse_record_name(file);
    if (!name || (name->pid == ::getpid() ? !own : !platform::process_gone(name->pid))) continue;
    if (const std::optional<StagingRecord> record = read_record(root, file, *name)) settle(*record);
  }
}

// The exchange of two entries of one folder.
int exchange_folders(const Folder& at, const StagingRecord& r) {
  if (seams().exchange)
    return seams().exchange((r.beside() / r.folder).c_str(), (r.beside() / r.live_name()).c_str());
  return ::renameat2(at.fd(), r.folder.c_str(), at.fd(), r.live_name().c_str(), RENAME_EXCHANGE);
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
  LiveFolder live = live_folder_of(root, version);
  if (live.linked && !live.error) {
    struct stat st {};
    if (::lstat(live.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      live.error = std::make_error_code(std::errc::not_a_directory);
  }
  if (live.error) {
    return fail(live.linked ? fmt::format("{}: the data-pack folder is a link that leads to no folder ({})",
                                          named.string(), live.error.message())
                            : fmt::format("{}: {}", named.string(), live.error.message()));
  }

  // Written down before the folder exists, so that no folder of ours goes unrecorded.
  StagingRecord r = record_of(record, new_token(), live.path.parent_path() / staging_name(version, pid), live.path);
  if (const std::error_code e = platform::write_file_atomic(r.file, r.token + "\n" + live.path.native()))
    return fail(os_error(r.file, e.value()));
  FolderResult at = Folder::open(r.beside(), true);
  const std::error_code made = at.error ? at.error : at.folder.make_folder(r.folder, 0755);
  if (made) {
    ::unlink(r.file.c_str());
    if (!live.linked) return fail(os_error(r.beside() / r.folder, made.value()));
    return fail(fmt::format("The data pack cannot be downloaded: {} links to {}, and no folder can be made beside "
                            "that in {} ({})",
                            named.string(), live.path.string(), r.beside().string(), made.message()));
  }
  const FolderResult staging = at.folder.sub(r.folder);
  platform::OpenResult marker;
  if (staging.error) marker.error = staging.error;
  else marker = staging.folder.create_file(r.marker(NEW_MARKER), 0644);
  std::error_code e = marker.error;
  if (!e) e = marker.file.close();
  if (e) {
    settle(r);
    return fail(os_error(r.beside() / r.folder / r.marker(NEW_MARKER), e.value()));
  }
  platform::Path folder = r.beside() / r.folder;
  return PackStaging(std::move(r.file), std::move(r.token), std::move(folder), std::move(r.live));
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
  const FolderResult live = Folder::open(live_, false);
  if (live.error == std::errc::no_such_file_or_directory || live.error == std::errc::not_a_directory ||
      live.error == std::errc::too_many_symbolic_link_levels) {
    reached(SwapStep::carried);  // no live pack: nothing to keep
    return {};
  }
  if (live.error) return fail(os_error(live_, live.error.value()));
  const FolderResult staging = Folder::open(folder_, false);
  if (staging.error) return fail(os_error(folder_, staging.error.value()));
  std::set<std::string> claimed;
  for (const std::string& path : listed) claimed.insert(platform::Path(path).lexically_normal().generic_string());
  if (Status s = carry_tree(live.folder, staging.folder, live_, "", claimed); !s.ok()) return s;
  reached(SwapStep::carried);
  return {};
}

Status PackStaging::put_in_place(const std::vector<std::string>& listed) {
  // What the user saved in the live pack while the pack was being fetched.
  if (Status s = carry_unlisted(listed); !s.ok()) return s;
  const StagingRecord r = record_of(record_, token_, folder_, live_);
  const FolderResult opened = Folder::open(r.beside(), true);
  if (opened.error) return fail(os_error(r.beside(), opened.error.value()));
  const Folder& at = opened.folder;
  const std::string live_name = r.live_name();
  struct stat st {};
  if (!at.stat(live_name, st)) {
    if (errno != ENOENT) return fail(os_error(live_, errno));
    if (const std::error_code e = at.rename(r.folder, at, live_name)) return fail(os_error(live_, e.value()));
  } else {
    // Best effort: without the marker the previous pack is still known by the
    // new pack's marker, as long as no other download replaces the new pack.
    if (const FolderResult live = at.sub(live_name); !live.error)
      (void)live.folder.create_file(r.marker(OLD_MARKER), 0644);
    reached(SwapStep::marked_previous);
    if (exchange_folders(at, r) == 0) {
      reached(SwapStep::exchanged);
    } else {
      if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return fail(os_error(live_, errno));
      // This file system cannot exchange: the live pack steps aside for the
      // one rename. A kill in between is put right at the next start.
      if (const std::error_code e = at.rename(live_name, at, r.aside)) return fail(os_error(live_, e.value()));
      reached(SwapStep::first_rename);
      if (const std::error_code e = at.rename(r.folder, at, live_name)) {
        (void)at.rename(r.aside, at, live_name);
        return fail(os_error(live_, e.value()));
      }
      reached(SwapStep::second_rename);
    }
  }
  (void)at.sync();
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

namespace {

// "a/b/c" as "a/b" and "c"; "c" as "" and "c".
std::pair<std::string, std::string> split_last(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// Removes what the program wrote in the pack folder `name` of `root`: the
// files its manifest lists, the folders that held only those, and the
// manifest last. Whatever else is there is the user's, and it stays where it
// is, with the folders that hold it.
void remove_pack_files(const Folder& root, const std::string& name, const Folder& pack) {
  std::set<std::string> folders;
  for (const std::string& path : listed_in(pack)) {
    if (path == "manifest.json" || !is_safe_pack_path(path)) continue;
    const auto [dir, file] = split_last(path);
    const FolderResult in = pack.walk(dir, false);
    if (!in.error && in.folder.is_file(file)) (void)in.folder.remove(file);
    for (std::string d = dir; !d.empty(); d = split_last(d).first) folders.insert(d);
  }
  // Inner folders sort after the folders that hold them.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    const auto [dir, folder] = split_last(*it);
    if (const FolderResult in = pack.walk(dir, false); !in.error) (void)in.folder.remove_folder(folder);
  }
  (void)pack.remove("manifest.json");
  (void)root.remove_folder(name);
}

}  // namespace

void remove_other_packs(const platform::Path& root, std::string_view keep,
                        const std::vector<platform::Path>& candidates) {
  if (root.is_relative()) return;
  const FolderResult at = Folder::open(root, true);
  if (at.error) return;
  std::error_code ec;
  for (const std::string& name : at.folder.names(ec)) {
    if (name == keep || !is_version_name(name)) continue;
    const FolderResult pack = at.folder.sub(name);  // a link is no pack of ours
    if (pack.error || !pack.folder.is_file("manifest.json")) continue;
    bool is_candidate = false;
    for (const platform::Path& c : candidates) {
      std::error_code differs;
      is_candidate = is_candidate || fs::equivalent(root / name, c, differs);
    }
    if (!is_candidate) remove_pack_files(at.folder, name, pack.folder);
  }
}

}  // namespace orvessa
