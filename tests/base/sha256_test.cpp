/*
 * Checks SHA-256 digests of whole and piecewise input against known values, and which strings
 * count as a digest in hex.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace orvessa {
namespace {

// Digests from FIPS 180-2, appendix B.
TEST(Sha256, KnownDigestsWholeAndInPieces) {
  // Finishing without an update gives the digest of empty input.
  EXPECT_EQ(Sha256().finish_hex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string million(1000000, 'a');
  Sha256 pieces;
  // Fifteen pieces of 65,536 bytes and a last one of 16,960, as substr stops at the end of the
  // text.
  for (size_t at = 0; at < million.size(); at += 65536) pieces.update(std::string_view(million).substr(at, 65536));
  EXPECT_EQ(pieces.finish_hex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, HexDigestForm) {
  const std::string digits = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_TRUE(is_sha256_hex(digits));
  std::string upper = digits;
  // toupper takes values of unsigned char, and a plain char may be negative, hence the inner cast.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(is_sha256_hex(upper));
  EXPECT_FALSE(is_sha256_hex(digits.substr(1)));        // 63
  EXPECT_FALSE(is_sha256_hex(digits + "0"));             // 65
  EXPECT_FALSE(is_sha256_hex("g" + digits.substr(1)));   // not a hex digit
  EXPECT_FALSE(is_sha256_hex(""));
}

}  // namespace
}  // namespace orvessa
