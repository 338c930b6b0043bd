// The data-pack download. Differences from fetching the files one by one into
// the live pack: every entry must carry a 64-digit digest and a safe path
// (checked before anything is fetched); a body is cut off past its listed size
// (4 GiB without one) and a length that differs is refused; and the pack is
// built in a staging folder (live files reused by a hard link, manifest.json
// last) that is exchanged with the live one in one step. Whatever else the live
// pack folder holds (the user's notes, an extra map) is carried over into the
// new one, before the download and again before the swap (what the user saved
// meanwhile), and a pack folder that is a link stays one. A link inside the
// pack is the user's entry: it is carried as a link, and no step of the
// download goes through it.
//
// Sections: the manifest; one entry; the whole download; the thread.
#include "data/data_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "base/json.h"
#include "base/sha256.h"
#include "base/text.h"
#include "data/catalogue_state.h"
#include "data/data_pack.h"
#include "data/download_status.h"
#include "data/file_digest.h"
#include "data/pack_loader.h"
#include "data/pack_staging.h"
#include "platform/files.h"
#include "platform/folder.h"
#include "platform/process.h"
#include "update/http_agent.h"
#include "update/release_feed.h"

namespace orvessa {

namespace {

namespace fs = std::filesystem;

constexpr size_t READ_BUFFER = 65536;
// A file that the manifest gives no size is cut off here.
constexpr uint64_t MAX_UNSIZED_BYTES = 4ull << 30;

std::string os_error(const platform::Path& path, int error) {
  return fmt::format("{}: {}", path.string(), std::system_category().message(error));
}

// ---- The manifest ---------------------------------------------------------------------

struct PackEntry {
  std::string path;               // relative, '/'-separated, as written
  std::optional<uint64_t> size;   // bytes; nothing when the manifest gives no valid size
  std::string sha256;             // 64 lower-case hex digits
};

struct Manifest {
  std::string text;  // as received, written last
  std::vector<PackEntry> entries;
  uint64_t total = 0;  // sum of the listed sizes
};

Result<Manifest> read_manifest(HttpAgent& agent, const std::string& pack_url) {
  HttpReply reply = agent.get(pack_url + "manifest.json");
  if (const auto* failure = std::get_if<HttpFailure>(&reply))
    return fail(fmt::format("Data download failed: {}", failure->text));
  Result<std::string> text = std::get<HttpResponse>(reply).read_text();
  if (!text.ok()) return std::move(text).take_error();
  Result<Json> parsed = parse_json(*text);
  if (!parsed.ok()) return std::move(parsed).take_error();
  const Json* files = json_member(*parsed, "files");
  if (files == nullptr || !files->is_array()) return fail("The data manifest has no file list");

  Manifest m;
  for (const Json& element : *files) {
    const std::string* path = json_string(json_member(element, "path"));
    const std::string* sha = json_string(json_member(element, "sha256"));
    if (path == nullptr) return fail("bad manifest entry");
    if (!is_safe_pack_path(*path)) return fail("Refusing an unsafe path in the data manifest");
    // A file that cannot be verified is not taken at all.
    if (sha == nullptr || !is_sha256_hex(*sha)) return fail("bad manifest entry");
    PackEntry e{*path, json_unsigned(json_member(element, "size")), ascii_lowercase(*sha)};
    m.total += e.size.value_or(0);
    m.entries.push_back(std::move(e));
  }
  m.text = std::move(*text);
  return m;
}

// ---- One entry -------------------------------------------------------------------------

struct Progress {
  uint64_t done = 0;  // bytes of the entries handled so far
  uint64_t total = 0;
  void report(const std::string& file, uint64_t extra) const {
    set_download_status({DownloadStatus::Downloading{file, done + extra, total}});
  }
};

// The digest of what is left to read of `fd`; nothing on a read error.
std::optional<std::string> sha256_of(int fd) {
  Result<std::string> digest = sha256_of_open_file(fd, READ_BUFFER);
  if (!digest.ok()) return std::nullopt;
  return std::move(digest).value();
}

// The file `name` in `dir` has the entry's length and digest. Links are not taken.
bool is_correct(const platform::Folder& dir, const std::string& name, const PackEntry& e) {
  struct stat st {};
  if (!dir.stat(name, st) || !S_ISREG(st.st_mode)) return false;
  if (static_cast<uint64_t>(st.st_size) != e.size.value_or(0)) return false;
  const platform::OpenResult file = dir.open_file(name);
  return !file.error && sha256_of(file.file.fd()) == e.sha256;
}

// Streams bytes into a new file `name` of `dir` (which outlives it),
// digesting them; on any failure (or a digest that differs) the file is
// removed again. `shown` is its path, for the messages.
class StagedFile {
 public:
  static Result<StagedFile> create(const platform::Folder& dir, const std::string& name, platform::Path shown) {
    platform::OpenResult opened = dir.create_file(name, 0644);
    if (opened.error) return fail(os_error(shown, opened.error.value()));
    return StagedFile(dir, name, std::move(shown), std::move(opened.file));
  }
  StagedFile(StagedFile&& o) noexcept
      : dir_(o.dir_),
        name_(std::exchange(o.name_, {})),
        shown_(std::move(o.shown_)),
        file_(std::move(o.file_)),
        sha_(std::move(o.sha_)) {}
  ~StagedFile() {
    if (name_.empty()) return;
    file_.close();
    (void)dir_->remove(name_);
  }
  Status write(std::span<const uint8_t> piece) {
    if (std::error_code e = file_.write_all(piece)) return fail(os_error(shown_, e.value()));
    sha_.update(piece);
    return {};
  }
  // Keeps the file, flushed to disk.
  Status keep() {
    if (std::error_code e = file_.sync()) return fail(os_error(shown_, e.value()));
    if (std::error_code e = file_.close()) return fail(os_error(shown_, e.value()));
    name_.clear();
    return {};
  }
  // Keeps it only when its digest is `expected`.
  Result<bool> keep_if(const std::string& expected) {
    if (sha_.finish_hex() != expected) return false;
    if (Status s = keep(); !s.ok()) return std::move(s).take_error();
    return true;
  }

 private:
  StagedFile(const platform::Folder& dir, std::string name, platform::Path shown, platform::File file)
      : dir_(&dir), name_(std::move(name)), shown_(std::move(shown)), file_(std::move(file)) {}
  const platform::Folder* dir_;
  std::string name_;  // empty once kept (or moved from)
  platform::Path shown_;
  platform::File file_;
  Sha256 sha_;
};

// Where an entry goes: its folder in the staging folder, and its name there.
struct Place {
  const platform::Folder& dir;
  std::string name;
  platform::Path shown;  // its path, for the messages
};

// Copies a candidate's file while digesting it; true when it turned out right.
bool copy_verified(const platform::Path& from, const Place& to, const PackEntry& e) {
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != e.size.value_or(0))
    return false;
  const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  platform::File in(fd);
  Result<StagedFile> out = StagedFile::create(to.dir, to.name, to.shown);
  if (!out.ok()) return false;
  std::vector<uint8_t> buffer(READ_BUFFER, 0);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!out->write(std::span(buffer.data(), static_cast<size_t>(n))).ok()) return false;
  }
  const Result<bool> kept = out->keep_if(e.sha256);
  return kept.ok() && *kept;
}

Status download_entry(HttpAgent& agent, const std::string& url, const Place& to, const PackEntry& e,
                      const Progress& progress) {
  HttpReply reply = agent.get(url);
  if (const auto* failure = std::get_if<HttpFailure>(&reply))
    return fail(fmt::format("Downloading {} failed: {}", e.path, failure->text));
  HttpResponse& response = std::get<HttpResponse>(reply);
  Result<StagedFile> file = StagedFile::create(to.dir, to.name, to.shown);
  if (!file.ok()) return std::move(file).take_error();
  const uint64_t cap = e.size.value_or(MAX_UNSIZED_BYTES);
  std::vector<uint8_t> buffer(READ_BUFFER, 0);
  uint64_t received = 0;
  for (;;) {
    Result<size_t> n = response.read(buffer);
    if (!n.ok()) return fail(fmt::format("Downloading {} failed: {}", e.path, n.error()));
    if (*n == 0) break;
    received += *n;
    if (received > cap) {
      return fail(e.size ? fmt::format("{} is corrupted (longer than listed) - try again later", e.path)
                         : fmt::format("{} is corrupted (larger than 4 GiB) - try again later", e.path));
    }
    if (Status s = file->write(std::span(buffer.data(), *n)); !s.ok()) return s;
    progress.report(e.path, received);
  }
  if (e.size && received != *e.size) return fail(fmt::format("{} is corrupted (shorter than listed) - try again later", e.path));
  Result<bool> kept = file->keep_if(e.sha256);
  if (!kept.ok()) return std::move(kept).take_error();
  if (!*kept) return fail(fmt::format("{} is corrupted (checksum mismatch) - try again later", e.path));
  return {};
}

// The two folders a download works in: the staging folder, and the live pack
// (not open when there is none) whose files are reused.
struct PackFolders {
  const PackStaging& staging;
  platform::Folder folder;
  platform::FolderResult live;
};

// Puts one entry's file into the staging folder: the live pack's copy by a
// second name, else a correct copy from another candidate folder, else a
// download. Every folder on the way is entered as a folder, never through a
// link: a link that the user put in the pack stays theirs, and nothing is
// read, removed or written where it leads.
Status place_entry(HttpAgent& agent, const std::string& pack_url, const PackFolders& at, const PackEntry& e,
                   const Progress& progress) {
  const size_t slash = e.path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : e.path.substr(0, slash);
  std::string reached;
  const platform::FolderResult in = at.folder.walk(dir, true, &reached);
  if (in.error == std::errc::too_many_symbolic_link_levels || in.error == std::errc::not_a_directory) {
    return fail(fmt::format("{} is a link or a file where the data pack needs a folder for {}",
                            platform::join_path(at.staging.live(), reached).string(), e.path));
  }
  if (in.error) return fail(os_error(platform::join_path(at.staging.folder(), reached), in.error.value()));
  const Place to{in.folder, e.path.substr(slash + 1), platform::join_path(at.staging.folder(), e.path)};
  // Listed twice: the copy already staged serves when it is right.
  if (is_correct(to.dir, to.name, e)) return {};
  if (const std::error_code err = to.dir.remove(to.name); err && err != std::errc::no_such_file_or_directory)
    return fail(os_error(to.shown, err.value()));

  if (!at.live.error) {
    const platform::FolderResult live = at.live.folder.walk(dir, false);
    if (!live.error && is_correct(live.folder, to.name, e) && !live.folder.link_or_copy(to.name, to.dir, to.name))
      return {};
  }
  for (const platform::Path& folder : data_pack_candidates()) {
    std::error_code differs;
    if (fs::equivalent(folder, at.staging.live(), differs)) continue;  // the live pack, seen above
    if (copy_verified(platform::join_path(folder, e.path), to, e)) return {};
  }
  return download_entry(agent, pack_url + e.path, to, e, progress);
}

}  // namespace

// ---- The whole download ------------------------------------------------------------------

std::optional<std::string> file_sha256_hex(const platform::Path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  platform::File file(fd);
  return sha256_of(fd);
}

std::string data_pack_url(std::string_view feed_url, std::string_view version) {
  return fmt::format("{}/data/{}/", feed_base_url(feed_url), version);
}

Status fetch_data_pack(HttpAgent& agent, const std::string& pack_url, const platform::Path& root,
                       std::string_view version) {
  // First: a pack folder that cannot be replaced fails before anything is fetched.
  Result<PackStaging> staging = PackStaging::create(root, version);
  if (!staging.ok()) return std::move(staging).take_error();
  Result<Manifest> manifest = read_manifest(agent, pack_url);
  if (!manifest.ok()) return std::move(manifest).take_error();

  // The user's files go in first, so that a listed file that would take the
  // place of one of their folders (or the reverse) fails the download rather
  // than losing it; what they save during the download follows before the swap.
  std::vector<std::string> listed{"manifest.json"};
  for (const PackEntry& e : manifest->entries) listed.push_back(e.path);
  if (Status s = staging->carry_unlisted(listed); !s.ok()) return s;

  platform::FolderResult folder = platform::Folder::open(staging->folder(), false);
  if (folder.error) return fail(os_error(staging->folder(), folder.error.value()));
  const PackFolders at{*staging, std::move(folder.folder), platform::Folder::open(staging->live(), false)};
  Progress progress{0, manifest->total};
  for (const PackEntry& e : manifest->entries) {
    if (Status s = place_entry(agent, pack_url, at, e, progress); !s.ok()) return s;
    progress.done += e.size.value_or(0);
    progress.report(e.path, 0);
  }
  // Last: a folder without its manifest is no pack, whatever else it holds.
  Result<StagedFile> file =
      StagedFile::create(at.folder, "manifest.json", platform::join_path(staging->folder(), "manifest.json"));
  if (!file.ok()) return std::move(file).take_error();
  if (Status s = file->write(std::span(reinterpret_cast<const uint8_t*>(manifest->text.data()), manifest->text.size()));
      !s.ok())
    return s;
  if (Status s = file->keep(); !s.ok()) return s;

  if (Status s = staging->put_in_place(listed); !s.ok()) return s;
  remove_other_packs(root, version, data_pack_candidates());
  return {};
}

// ---- The thread ------------------------------------------------------------------------------

void download_data_pack() {
  const std::string feed_url = update_config()->feed_url;
  Status outcome;
  if (feed_url.empty()) {
    // No agent is built: nothing touches the network.
    outcome = fail(fmt::format("Data download failed: {}", NO_UPDATE_HOST));
  } else {
    HttpAgent agent = http_agent();
    outcome = fetch_data_pack(agent, data_pack_url(feed_url, builtin_data_version()), data_pack_root(),
                              builtin_data_version());
  }
  if (!outcome.ok()) {
    set_download_status({DownloadStatus::Failed{outcome.error()}});
    return;
  }
  set_download_status({DownloadStatus::Done{}});
  init_data_pack();
}

bool start_data_download() {
  if (std::holds_alternative<DownloadStatus::Downloading>(download_status().state)) return true;
  set_download_status({DownloadStatus::Downloading{"manifest.json", 0, 0}});
  platform::spawn_named_thread("data-download", download_data_pack, "spawn the data-download thread");
  return true;
}

}  // namespace orvessa
