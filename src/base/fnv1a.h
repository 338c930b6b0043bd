#pragma once
// FNV-1a over 64 bits: a quick hash that stays the same from run to run, for
// naming cache files (not a defence against anyone choosing the input).
#include <cstdint>
#include <string_view>

namespace orvessa {

inline constexpr uint64_t FNV1A_START = 0xcbf29ce484222325ull;

// The hash `h` continued over `bytes`.
inline uint64_t fnv1a(std::string_view bytes, uint64_t h = FNV1A_START) {
  for (const char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace orvessa
