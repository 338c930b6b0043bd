#include "render/texture_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <span>
#include <system_error>

#include <fmt/format.h>

#include "base/log.h"
#include "platform/files.h"
#include "render/bc_decode.h"

namespace orvessa::render {

using gpu::WGPUTextureFormat;

namespace {

constexpr const char* LOG_TARGET = "orvessa::render::textures";
constexpr size_t HEADER_BYTES = 32;
constexpr std::string_view TRUNCATED = "truncated texture";

uint32_t read_u32(const uint8_t* bytes) {
  uint32_t v;
  std::memcpy(&v, bytes, 4);  // little-endian, as the machine
  return v;
}

bool is_block_code(uint32_t code) {
  return code == OVTX_BC1 || code == OVTX_BC4 || code == OVTX_BC5;
}

// Bytes one level of w x h texels takes in the file, in 64 bits: a large
// RGBA8 level does not fit 32.
uint64_t stored_level_bytes(uint32_t code, uint32_t w, uint32_t h) {
  if (!is_block_code(code)) return uint64_t{w} * h * 4;
  const uint64_t blocks = (uint64_t{w} + 3) / 4 * ((uint64_t{h} + 3) / 4);
  return blocks * (code == OVTX_BC5 ? 16 : 8);
}

// The GPU form of a code: kept as blocks, or four bytes a texel (RGBA8 files
// and BC data decoded on the CPU).
void set_gpu_format(DecodedTexture& t, uint32_t code, bool keep_blocks) {
  if (!keep_blocks) {
    t.block_size = 1;
    t.block_bytes = 4;
    // Colour maps are sRGB; the decoded one- and two-channel data stays linear.
    const bool colour = code == OVTX_BC1 || code == OVTX_RGBA8;
    t.format = colour ? WGPUTextureFormat::RGBA8UnormSrgb : WGPUTextureFormat::RGBA8Unorm;
    return;
  }
  t.block_size = 4;
  switch (code) {
    case OVTX_BC1: t.block_bytes = 8; t.format = WGPUTextureFormat::BC1RGBAUnormSrgb; break;
    case OVTX_BC4: t.block_bytes = 8; t.format = WGPUTextureFormat::BC4RUnorm; break;
    default: t.block_bytes = 16; t.format = WGPUTextureFormat::BC5RGUnorm; break;
  }
}

}  // namespace

uint32_t full_mip_count(uint32_t width, uint32_t height) {
  return static_cast<uint32_t>(std::bit_width(std::max({width, height, 1u})));
}

uint32_t first_kept_level(uint32_t width, uint32_t height, uint32_t levels, const TextureLimits& limits) {
  const uint32_t widest = std::min(limits.size_cap, limits.max_size);
  for (uint32_t i = 0; i < levels; ++i) {
    if (level_extent(width, i) <= widest && level_extent(height, i) <= limits.max_size) return i;
  }
  return levels == 0 ? 0 : levels - 1;
}

namespace {

// "{path}: {the system's reason}" for the call that has just failed.
std::string system_failure(std::string_view path_text) {
  return fmt::format("{}: {}", path_text, std::error_code(errno, std::system_category()).message());
}

// Where a file's bytes come from: the whole file in memory, or the open file
// itself, from which only the records and the kept levels are read. A map
// read whole held the file beside its kept levels: the planets of a system
// load at once, and at an arrival those copies came to some 80 MB.
class ByteSource {
 public:
  explicit ByteSource(uint64_t size) : size_(size) {}
  virtual ~ByteSource() = default;
  uint64_t size() const { return size_; }
  // Fills `out` from offset `at`, which the caller keeps within the size;
  // a failure is the sentence that says why.
  virtual Status read(uint64_t at, std::span<uint8_t> out) = 0;

 private:
  uint64_t size_;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : ByteSource(bytes.size()), bytes_(bytes) {}
  Status read(uint64_t at, std::span<uint8_t> out) override {
    std::memcpy(out.data(), bytes_.data() + at, out.size());
    return {};
  }

 private:
  std::string_view bytes_;
};

// Reads at offsets; the small reads of the records' lengths come from a
// window of the file, so that a chain of many tiny levels costs few calls.
class FileSource final : public ByteSource {
 public:
  FileSource(int fd, uint64_t size, std::string_view path_text)
      : ByteSource(size), fd_(fd), path_text_(path_text) {}
  Status read(uint64_t at, std::span<uint8_t> out) override {
    if (out.size() <= SMALL_READ) {
      if (at < window_at_ || at + out.size() > window_at_ + window_.size()) {
        window_.resize(static_cast<size_t>(std::min<uint64_t>(WINDOW, size() - at)));
        if (Status r = read_at(at, window_); !r.ok()) return r;
        window_at_ = at;
      }
      std::memcpy(out.data(), window_.data() + (at - window_at_), out.size());
      return {};
    }
    return read_at(at, out);
  }

 private:
  static constexpr size_t SMALL_READ = 64;
  static constexpr size_t WINDOW = size_t{64} << 10;

  Status read_at(uint64_t at, std::span<uint8_t> out) {
    size_t have = 0;
    while (have < out.size()) {
      const ssize_t n = ::pread(fd_, out.data() + have, out.size() - have, static_cast<off_t>(at + have));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(system_failure(path_text_));
      // Shorter than when it was opened: cut off while it was being read.
      if (n == 0) return fail(std::string(TRUNCATED));
      have += static_cast<size_t>(n);
    }
    return {};
  }

  int fd_;
  std::string_view path_text_;
  std::vector<uint8_t> window_;
  uint64_t window_at_ = 0;
};

// One level record: where its bytes start and how many the file says it has.
struct LevelRecord {
  uint64_t at = 0;
  uint32_t bytes = 0;
};

Result<DecodedTexture> parse_texture(ByteSource& source, std::string_view path_text, const TextureLimits& limits) {
  std::array<uint8_t, HEADER_BYTES> header{};
  if (source.size() < HEADER_BYTES) return fail(fmt::format("{}: not a texture", path_text));
  if (Status r = source.read(0, header); !r.ok()) return std::move(r).take_error();
  if (std::memcmp(header.data(), "OVTX", 4) != 0) return fail(fmt::format("{}: not a texture", path_text));
  const uint32_t code = read_u32(header.data() + 8);
  const uint32_t width = read_u32(header.data() + 12);
  const uint32_t height = read_u32(header.data() + 16);
  const uint32_t mip_count = read_u32(header.data() + 20);

  // Every record is walked, so that a cut-off file is always reported; levels
  // past a full chain down to 1 x 1 are not noted: the GPU takes no more.
  const uint32_t chain = std::min(mip_count, full_mip_count(width, height));
  std::vector<LevelRecord> records;
  records.reserve(chain);
  const uint64_t size = source.size();
  uint64_t at = HEADER_BYTES;
  for (uint32_t i = 0; i < mip_count; ++i) {
    if (size - at < 4) return fail(std::string(TRUNCATED));
    std::array<uint8_t, 4> length{};
    if (Status r = source.read(at, length); !r.ok()) return std::move(r).take_error();
    const uint32_t n = read_u32(length.data());
    at += 4;
    if (size - at < n) return fail(std::string(TRUNCATED));
    if (i < chain) records.push_back({at, n});
    at += n;
  }
  if (mip_count == 0) return fail("empty texture");
  if (!is_block_code(code) && code != OVTX_RGBA8) {
    return fail(fmt::format("unknown texture format {}", code));
  }

  const uint32_t first = first_kept_level(width, height, chain, limits);
  const uint32_t kept_width = level_extent(width, first), kept_height = level_extent(height, first);
  if (kept_width > limits.max_size || kept_height > limits.max_size) {
    return fail(fmt::format("texture size {} x {} exceeds the GPU's limit of {} texels", kept_width, kept_height,
                            limits.max_size));
  }
  // Both paths need whole levels: the upload takes exact sizes, and a short
  // level would decode to holes. Each kept level is read at its exact size.
  std::vector<std::vector<uint8_t>> stored;
  std::vector<LevelBytes> kept;
  for (uint32_t i = first; i < chain; ++i) {
    const uint32_t w = level_extent(width, i), h = level_extent(height, i);
    const uint64_t needed = stored_level_bytes(code, w, h);
    if (records[i].bytes < needed) return fail(std::string(TRUNCATED));
    std::vector<uint8_t>& level = stored.emplace_back(static_cast<size_t>(needed));
    if (Status r = source.read(records[i].at, level); !r.ok()) return std::move(r).take_error();
    kept.push_back({w, h, level});
  }

  DecodedTexture t;
  t.width = kept_width;
  t.height = kept_height;
  // The GPU takes block-compressed textures only in whole blocks.
  const bool keep_blocks =
      is_block_code(code) && limits.block_compression && kept_width % 4 == 0 && kept_height % 4 == 0;
  set_gpu_format(t, code, keep_blocks);
  if (keep_blocks || !is_block_code(code)) {
    t.levels = std::move(stored);
  } else if (code == OVTX_BC1) {
    t.levels = decode_bc1_mips(kept);
  } else if (code == OVTX_BC4) {
    t.levels = decode_bc4_mips(kept);
  } else {
    t.levels = decode_bc5_mips(kept);
  }
  return t;
}

}  // namespace

Result<DecodedTexture> parse_texture_file(std::string_view bytes, std::string_view path_text,
                                          const TextureLimits& limits) {
  MemorySource source(bytes);
  return parse_texture(source, path_text, limits);
}

Result<DecodedTexture> read_texture_file(const platform::Path& path, const TextureLimits& limits) {
  const std::string path_text = path.string();
  platform::OpenResult opened = platform::open_regular_file(path);
  if (opened.error) return fail(fmt::format("{}: {}", path_text, opened.error.message()));
  struct stat st {};
  if (::fstat(opened.file.fd(), &st) != 0) return fail(system_failure(path_text));
  FileSource source(opened.file.fd(), static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)), path_text);
  return parse_texture(source, path_text, limits);
}

std::optional<DecodedTexture> load_texture_file(const std::optional<platform::Path>& path,
                                                const TextureLimits& limits) {
  if (!path) return std::nullopt;
  Result<DecodedTexture> texture = read_texture_file(*path, limits);
  if (!texture.ok()) {
    log::warn(LOG_TARGET, "texture {}: {}", path->string(), texture.error());
    return std::nullopt;
  }
  return std::move(*texture);
}

}  // namespace orvessa::render
