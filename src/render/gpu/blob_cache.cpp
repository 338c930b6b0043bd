#include "render/gpu/blob_cache.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "base/fnv1a.h"
#include "base/log.h"
#include "base/sha256.h"
#include "platform/files.h"
#include "platform/read_prefix.h"

namespace orvessa::render::gpu {

namespace {

constexpr const char* LOG_TARGET = "orvessa::render";

// An entry: the magic, the key's and the value's sizes (u64, little-endian),
// the key, the value, then the SHA-256 digest of everything before it.
constexpr std::string_view MAGIC = "OVC2";
constexpr size_t HEADER = 4 + 8 + 8;
constexpr size_t DIGEST = 32;

uint64_t read_u64(std::string_view bytes, size_t at) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i) v |= uint64_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
  return v;
}

void append_u64(std::string& out, uint64_t v) {
  for (size_t i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::array<uint8_t, DIGEST> digest_of(std::string_view bytes) {
  Sha256 sha;
  sha.update(bytes);
  return sha.finish();
}

// The value of a file's bytes when they are a whole, undamaged entry for
// `key`; nothing otherwise.
std::optional<std::string_view> entry_value(std::string_view bytes, std::string_view key) {
  if (bytes.size() < HEADER + DIGEST || bytes.substr(0, MAGIC.size()) != MAGIC) return std::nullopt;
  const uint64_t key_size = read_u64(bytes, 4);
  const uint64_t value_size = read_u64(bytes, 12);
  const uint64_t room = bytes.size() - HEADER - DIGEST;
  if (key_size != key.size() || key_size > room || room - key_size != value_size) return std::nullopt;
  if (bytes.substr(HEADER, key_size) != key) return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - DIGEST);
  const std::array<uint8_t, DIGEST> digest = digest_of(body);
  if (std::memcmp(digest.data(), bytes.data() + body.size(), DIGEST) != 0) return std::nullopt;
  return bytes.substr(HEADER + key_size, value_size);
}

uint32_t read_u32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
  return v;
}

// Whether the library can read a value back without trusting a size it does
// not hold. It keeps a translated shader as a count of 32-bit words (u64)
// and the words, which begin with SPIR-V's magic number, and makes room for
// the count before it reads them: a count that the value does not hold has
// it ask for up to 2^66 bytes and throw, on whichever thread loads it (one of
// the library's own, where nothing can catch it). The entry's digest only
// says that the bytes are the ones written, so a count is trusted only where
// the value holds it, whether or not the magic number follows. The driver's
// own pipeline data begins with its header (its length, at least 32 bytes,
// and version 1) and goes to the driver, which checks it.
bool library_can_read(std::string_view value) {
  constexpr uint32_t SPIRV_MAGIC = 0x07230203;
  if (value.size() < 8) return true;
  const uint64_t words = read_u64(value, 0);
  const uint64_t held = (value.size() - 8) / 4;
  if (value.size() >= 12 && read_u32(value, 8) == SPIRV_MAGIC) return words == held && (value.size() - 8) % 4 == 0;
  if (words <= held) return true;
  const uint32_t header = read_u32(value, 0);
  return header >= 32 && header <= value.size() && read_u32(value, 4) == 1;
}

// The entry that a thread's last size query found, kept for the copy that
// the library asks for next.
struct HeldEntry {
  uint64_t cache = 0;  // BlobCache::id_ of the cache that found it; 0: none
  std::string key;
  std::string value;
};
thread_local HeldEntry held;  // one per thread: the library loads on several

std::atomic<uint64_t> NEXT_CACHE_ID{1};  // any thread

std::string_view as_text(const void* data, size_t size) {
  return size == 0 ? std::string_view() : std::string_view(static_cast<const char*>(data), size);
}

size_t load_entry(const void* key, size_t key_size, void* value, size_t value_size, void* userdata) {
  return static_cast<const BlobCache*>(userdata)->load(as_text(key, key_size), value, value_size);
}

void store_entry(const void* key, size_t key_size, const void* value, size_t value_size, void* userdata) {
  static_cast<const BlobCache*>(userdata)->store(as_text(key, key_size), as_text(value, value_size));
}

bool is_hex(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

bool is_blob_cache_entry_name(std::string_view name) {
  return name.size() > 17 && name[16] == '-' && is_hex(name.substr(0, 16)) && is_hex(name.substr(17));
}

bool is_warm_marker_name(std::string_view name) {
  return name.starts_with(WARM_MARKER_PREFIX) && name.size() == WARM_MARKER_PREFIX.size() + 16 &&
         is_hex(name.substr(WARM_MARKER_PREFIX.size()));
}

BlobCache::BlobCache(platform::Path folder, platform::CacheLimits limits)
    : folder_(std::move(folder)), limits_(limits), id_(NEXT_CACHE_ID++) {
  descriptor_.isolationKey = to_wgpu("orvessa");
  descriptor_.loadDataFunction = load_entry;
  descriptor_.storeDataFunction = store_entry;
  descriptor_.functionUserdata = this;
}

platform::Path BlobCache::entry_path(std::string_view key) const {
  return folder_ / fmt::format("{:016x}-{:x}", fnv1a(key), key.size());
}

size_t BlobCache::load(std::string_view key, void* value, size_t capacity) const {
  if (folder_.empty() || bypasses_ > 0) return 0;
  if (value != nullptr && held.cache == id_ && held.key == key) {
    const size_t size = held.value.size();
    if (capacity >= size) {
      std::memcpy(value, held.value.data(), size);
      held = {};
    }
    return size;
  }
  // Never blocks on a pipe or reads past what an entry can be: an entry the
  // limits would trim at once is not kept either.
  const platform::ReadPrefixResult read = platform::read_regular_file_prefix(entry_path(key), limits_.max_bytes + 1);
  if (read.step != platform::ReadPrefixStep::Done) return 0;
  const std::optional<std::string_view> stored = entry_value(read.bytes, key);
  if (!stored || stored->empty() || !library_can_read(*stored)) return 0;
  if (value != nullptr && capacity >= stored->size()) {
    std::memcpy(value, stored->data(), stored->size());
    return stored->size();
  }
  held = {id_, std::string(key), std::string(*stored)};
  return stored->size();
}

void BlobCache::store(std::string_view key, std::string_view value) const {
  if (folder_.empty() || value.empty()) return;
  std::string entry;
  entry.reserve(HEADER + key.size() + value.size() + DIGEST);
  entry.append(MAGIC);
  append_u64(entry, key.size());
  append_u64(entry, value.size());
  entry.append(key).append(value);
  if (entry.size() + DIGEST > limits_.max_bytes) return;
  const std::array<uint8_t, DIGEST> digest = digest_of(entry);
  entry.append(reinterpret_cast<const char*>(digest.data()), digest.size());

  // Once per run, before the folder grows: entries are never flushed to disk
  // one by one nor the folder listed for each (a torn entry reads as a miss).
  std::call_once(prepared_, [this] {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // A marker of other shaders or another driver goes once unused as long
    // as an entry would.
    platform::trim_cache_folder(
        folder_, [](std::string_view name) { return is_blob_cache_entry_name(name) || is_warm_marker_name(name); },
        limits_, std::chrono::system_clock::now());
  });
  if (const std::error_code e = platform::write_file_replacing(entry_path(key), entry)) {
    log::debug(LOG_TARGET, "A GPU cache entry could not be kept: {}", e.message());
  }
}

}  // namespace orvessa::render::gpu
