// The installer download and the swap. Differences from a plain "download,
// rename the old one away, rename the new one in":
// - the download is created new (a name already there, a link included, is
//   never written through), capped, flushed, digested as read back from the
//   file, made executable and checked to be a program for this platform
//   before anything else is touched;
// - the old program is kept under "<exe>.old" by a second name (a hard link,
//   a copy where links are refused) and the new one then replaces "<exe>" in one
//   rename, so there is no moment without a program at "<exe>".
#include "update/installer_download.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "base/sha256.h"
#include "base/text.h"
#include "platform/file_copy.h"
#include "platform/files.h"
#include "update/http_agent.h"

namespace orvessa {

namespace {

constexpr size_t READ_BUFFER = 65536;
constexpr const char* CORRUPTED = "The download is corrupted (checksum mismatch) - nothing was changed.";

std::string os_error(const platform::Path& path, int error) {
  return fmt::format("{}: {}", path.string(), std::system_category().message(error));
}

// What a failure injected by a test looks like: the call failed with an I/O error.
bool injected(const UpdateConfig& config, SwapFault step) {
  if (config.swap_fault != step) return false;
  errno = EIO;
  return true;
}

// The new program's permission bits: the old one's, and at least readable and
// runnable by its owner.
mode_t program_mode(const platform::Path& exe) {
  struct stat st {};
  if (::stat(exe.c_str(), &st) != 0) return 0755;
  return (st.st_mode & 0777) | S_IRUSR | S_IXUSR;
}

// The download at "<exe>.download", removed again unless it was kept.
class Download {
 public:
  explicit Download(platform::Path path) : path_(std::move(path)) {}
  ~Download() {
    file.close();
    if (!keep_) ::unlink(path_.c_str());
  }
  void keep() { keep_ = true; }
  const platform::Path& path() const { return path_; }
  platform::File file;

 private:
  platform::Path path_;
  bool keep_ = false;
};

// Receives the body into the open download; `received` is its length.
Status receive(HttpResponse& response, Download& download, const UpdateConfig& config,
               const std::function<void(float)>& progress, uint64_t& received) {
  const std::optional<uint64_t> total = content_length_total(response.header("Content-Length"));
  if (total && *total > MAX_INSTALLER_BYTES)
    return fail(fmt::format("The update is {} bytes, more than the {} allowed - nothing was changed.", *total,
                            MAX_INSTALLER_BYTES));
  std::vector<uint8_t> buffer(READ_BUFFER, 0);
  received = 0;
  for (;;) {
    Result<size_t> n = response.read(buffer);
    if (!n.ok()) return std::move(n).take_error();
    if (*n == 0) break;
    received += *n;
    if (received > MAX_INSTALLER_BYTES)
      return fail(fmt::format("The update is more than the {} bytes allowed - nothing was changed.", MAX_INSTALLER_BYTES));
    const std::span<const uint8_t> piece(buffer.data(), *n);
    if (std::error_code e = download.file.write_all(piece)) return fail(os_error(download.path(), e.value()));
    if (config.swap_fault == SwapFault::CorruptWrite && received == *n) {
      const uint8_t other = static_cast<uint8_t>(~piece[piece.size() / 2]);
      if (::pwrite(download.file.fd(), &other, 1, static_cast<off_t>(piece.size() / 2)) != 1)
        return fail(os_error(download.path(), errno));
    }
    if (total) progress(static_cast<float>(received) / static_cast<float>(*total));
  }
  if (received < MIN_INSTALLER_BYTES) return fail("Downloaded file is too small - aborting");
  return {};
}

// The digest of what the download holds on disk: flushed, dropped from the
// cache where the system allows, and read back. The bytes handed to the
// writes are not what will run; a write that stored something else must not
// pass the check.
Result<std::string> written_digest(Download& download, uint64_t received) {
  const int fd = download.file.fd();
  if (std::error_code e = download.file.sync()) return fail(os_error(download.path(), e.value()));
  (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  Sha256 sha;
  std::vector<uint8_t> buffer(READ_BUFFER, 0);
  uint64_t read = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(read));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error(download.path(), errno));
    if (n == 0) break;
    read += static_cast<uint64_t>(n);
    sha.update(std::span(buffer.data(), static_cast<size_t>(n)));
  }
  if (read != received) return fail(CORRUPTED);
  return sha.finish_hex();
}

// Makes the verified download a runnable program on disk.
Status finish_file(Download& download, const platform::Path& exe) {
  uint8_t header[64] = {};
  if (::pread(download.file.fd(), header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
      !is_x86_64_program(header))
    return fail("The download is not an x86-64 Linux program - nothing was changed.");
  if (::fchmod(download.file.fd(), program_mode(exe)) != 0) return fail(os_error(download.path(), errno));
  if (std::error_code e = download.file.sync()) return fail(os_error(download.path(), e.value()));
  if (std::error_code e = download.file.close()) return fail(os_error(download.path(), e.value()));
  return {};
}

// Keeps the old program as "<exe>.old", then renames the download over "<exe>".
Status swap_in(const platform::Path& exe, const platform::Path& download, const UpdateConfig& config) {
  const platform::Path old = replaced_executable_path(exe);
  ::unlink(old.c_str());  // the previous update's; a failure shows in the next step
  std::error_code kept;
  if (injected(config, SwapFault::KeepOld)) {
    kept = {errno, std::system_category()};
  } else {
    kept = platform::link_or_copy(exe, old);
  }
  if (kept) return fail(fmt::format("Could not move the old executable: {}", os_error(old, kept.value())));
  if (injected(config, SwapFault::Install) || ::rename(download.c_str(), exe.c_str()) != 0) {
    const int error = errno;
    ::unlink(old.c_str());  // only a second name of the program still in place
    return fail(fmt::format("Could not install the new executable: {}", os_error(exe, error)));
  }
  (void)platform::sync_folder(exe.parent_path());
  return {};
}

}  // namespace

std::optional<uint64_t> content_length_total(const std::optional<std::string>& header) {
  if (!header) return std::nullopt;
  std::string_view digits = *header;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  const std::optional<uint64_t> value = decimal_u64(digits);
  if (!value) return std::nullopt;
  return *value == 0 ? 1 : *value;  // a zero length still gives a fraction to report
}

bool is_x86_64_program(std::span<const uint8_t> header) {
  if (header.size() < sizeof(Elf64_Ehdr)) return false;
  Elf64_Ehdr h;
  std::memcpy(&h, header.data(), sizeof h);
  return std::memcmp(h.e_ident, ELFMAG, SELFMAG) == 0 && h.e_ident[EI_CLASS] == ELFCLASS64 &&
         h.e_ident[EI_DATA] == ELFDATA2LSB && h.e_ident[EI_VERSION] == EV_CURRENT &&
         (h.e_type == ET_EXEC || h.e_type == ET_DYN) && h.e_machine == EM_X86_64;
}

Status install_update(const platform::Path& exe, const UpdateInfo& info, const UpdateConfig& config,
                      const std::function<void(float)>& progress) {
  Download download(update_download_path(exe));
  // A leftover of an earlier attempt goes first; a folder there stops the update.
  if (::unlink(download.path().c_str()) != 0 && errno != ENOENT) {
    download.keep();  // not ours to remove
    return fail(os_error(download.path(), errno));
  }
  if (!is_sha256_hex(info.sha256)) return fail("A verified SHA-256 checksum is required for updates");
  if (info.url.size() < 8 || !info.url.starts_with("https://")) return fail("HTTPS is required for updates");

  HttpAgent agent(std::make_shared<const UpdateConfig>(config));
  HttpReply reply = agent.get(info.url);
  if (const auto* failure = std::get_if<HttpFailure>(&reply))
    return fail(fmt::format("Download failed: {}", failure->text));

  const int fd = ::open(download.path().c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    if (error == EEXIST) download.keep();  // someone else's file appeared there
    return fail(os_error(download.path(), error));
  }
  download.file = platform::File(fd);

  uint64_t received = 0;
  if (Status s = receive(std::get<HttpResponse>(reply), download, config, progress, received); !s.ok()) return s;
  Result<std::string> digest = written_digest(download, received);
  if (!digest.ok()) return std::move(digest).take_error();
  if (*digest != ascii_lowercase(info.sha256)) return fail(CORRUPTED);
  if (Status s = finish_file(download, exe); !s.ok()) return s;

  // Verified and on disk: from here a failure leaves it for another try.
  download.keep();
  return swap_in(exe, download.path(), config);
}

void download_update(Sender<UpdateMessage> sender, UpdateInfo info) {
  const std::shared_ptr<const UpdateConfig> config = update_config();
  Result<platform::Path> exe =
      config->executable ? Result<platform::Path>(*config->executable) : platform::executable_path();
  UpdateMessage outcome{UpdateMessage::Installed{}};
  if (!exe.ok()) {
    outcome = {UpdateMessage::Failed{exe.error()}};
  } else {
    const Status s = install_update(*exe, info, *config, [&sender](float fraction) {
      (void)sender.send({UpdateMessage::Progress{fraction}});  // a closed channel: nobody is watching
    });
    if (!s.ok()) outcome = {UpdateMessage::Failed{s.error()}};
  }
  (void)sender.send(std::move(outcome));
}

}  // namespace orvessa
