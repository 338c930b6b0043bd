/*
 * Hashes bytes fed in pieces through OpenSSL's EVP digest interface. Construction starts the
 * digest, each update extends it and finish closes it, so one object serves for one digest;
 * sha256_hex runs that sequence for a single text. The result of each OpenSSL step goes through
 * ORV_CHECK. is_sha256_hex looks only at the form of a text.
 */
#include "base/sha256.h"

#include <openssl/evp.h>

#include "base/check.h"
#include "base/text.h"

namespace orvessa {

namespace {

// Fetched once and never freed: workers may still hash while the process ends.
const EVP_MD* sha256_method() {
  // A local static is initialised once even when several threads arrive together, so they all
  // share one fetched method.
  static const EVP_MD* const method = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  ORV_CHECK(method != nullptr, "the SHA-256 implementation is missing from OpenSSL");
  return method;
}

}  // namespace

struct Sha256::Context {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  ORV_CHECK(context_->ctx != nullptr && EVP_DigestInit_ex2(context_->ctx, sha256_method(), nullptr) == 1,
            "SHA-256 could not start");
}
// Defaulted here, where Context is complete, since unique_ptr needs the full type to delete it. A
// moved-from object has no context left and must not be fed or finished.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::span<const uint8_t> bytes) {
  ORV_CHECK(EVP_DigestUpdate(context_->ctx, bytes.data(), bytes.size()) == 1, "SHA-256 update failed");
}

void Sha256::update(std::string_view bytes) {
  update(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::array<uint8_t, 32> Sha256::finish() {
  std::array<uint8_t, 32> digest{};
  unsigned int length = 0;
  ORV_CHECK(EVP_DigestFinal_ex(context_->ctx, digest.data(), &length) == 1 && length == digest.size(),
            "SHA-256 finish failed");
  return digest;
}

std::string Sha256::finish_hex() { return hex_lower(finish()); }

std::string sha256_hex(std::string_view bytes) {
  Sha256 sha;
  sha.update(bytes);
  return sha.finish_hex();
}

bool is_sha256_hex(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

}  // namespace orvessa
