#pragma once
// SHA-256 digests, fed in pieces (OpenSSL underneath).
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace orvessa {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::span<const uint8_t> bytes);
  void update(std::string_view bytes);
  // The digest of everything fed so far; the object is spent afterwards.
  std::array<uint8_t, 32> finish();
  // finish() as 64 lower-case hexadecimal digits.
  std::string finish_hex();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// The digest of a whole text, as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// True for exactly 64 characters, each 0-9, a-f or A-F.
bool is_sha256_hex(std::string_view text);

}  // namespace orvessa
