#include "render/gpu/blob_cache.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "base/fnv1a.h"
#include "base/log.h"
#include "platform/files.h"

namespace orvessa::render::gpu {

namespace {

constexpr const char* LOG_TARGET = "orvessa::render";
constexpr std::string_view MAGIC = "OVGC";
constexpr size_t HEADER = 4 + 8 + 8;  // magic, key size, value size (u64s, little-endian)

uint64_t read_u64(std::string_view bytes, size_t at) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i) v |= uint64_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
  return v;
}

void append_u64(std::string& out, uint64_t v) {
  for (size_t i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::string_view as_text(const void* data, size_t size) {
  return size == 0 ? std::string_view() : std::string_view(static_cast<const char*>(data), size);
}

size_t load_entry(const void* key, size_t key_size, void* value, size_t value_size, void* userdata) {
  return static_cast<const BlobCache*>(userdata)->load(as_text(key, key_size), value, value_size);
}

void store_entry(const void* key, size_t key_size, const void* value, size_t value_size, void* userdata) {
  static_cast<const BlobCache*>(userdata)->store(as_text(key, key_size), as_text(value, value_size));
}

}  // namespace

BlobCache::BlobCache(platform::Path folder) : folder_(std::move(folder)) {
  descriptor_.isolationKey = to_wgpu("orvessa");
  descriptor_.loadDataFunction = load_entry;
  descriptor_.storeDataFunction = store_entry;
  descriptor_.functionUserdata = this;
}

platform::Path BlobCache::entry_path(std::string_view key) const {
  return folder_ / fmt::format("{:016x}-{:x}", fnv1a(key), key.size());
}

size_t BlobCache::load(std::string_view key, void* value, size_t capacity) const {
  if (folder_.empty()) return 0;
  const platform::ReadResult read = platform::read_file(entry_path(key));
  if (read.error) return 0;
  const std::string_view bytes = read.bytes;
  if (bytes.size() < HEADER || bytes.substr(0, MAGIC.size()) != MAGIC) return 0;
  const uint64_t key_size = read_u64(bytes, 4);
  const uint64_t value_size = read_u64(bytes, 12);
  // A cut or lengthened file is a miss, never a shorter value.
  if (key_size != key.size() || bytes.size() - HEADER < key_size || bytes.size() - HEADER - key_size != value_size) {
    return 0;
  }
  if (bytes.substr(HEADER, key_size) != key) return 0;
  const std::string_view stored = bytes.substr(HEADER + key_size);
  if (value != nullptr && capacity >= stored.size() && !stored.empty()) {
    std::memcpy(value, stored.data(), stored.size());
  }
  return stored.size();
}

void BlobCache::store(std::string_view key, std::string_view value) const {
  if (folder_.empty() || value.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  std::string entry;
  entry.reserve(HEADER + key.size() + value.size());
  entry.append(MAGIC);
  append_u64(entry, key.size());
  append_u64(entry, value.size());
  entry.append(key).append(value);
  if (const std::error_code e = platform::write_file_atomic(entry_path(key), entry)) {
    log::debug(LOG_TARGET, "A GPU cache entry could not be kept: {}", e.message());
  }
}

}  // namespace orvessa::render::gpu
