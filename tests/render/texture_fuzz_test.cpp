// Drives the texture-file fuzz harness with seeded inputs: raw bytes, files
// assembled from header and record pieces, and mutations of valid files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/fuzz_driver.h"
#include "support/pack_builder.h"

int fuzz_texture_file(const uint8_t* data, size_t size);

namespace orvessa {
namespace {

TEST(TextureFuzz, SeededInputsKeepEveryProperty) {
  // Device bytes: 0xF3 BC on, cap 2, limit 256; 0x5E BC off, cap 128, limit 86.
  const std::vector<std::string> valid = {
      "\xF3" + test::encode_texture(1, 8, 8, {std::string(32, 'a'), std::string(8, 'b'), std::string(8, 'c')}),
      "\x5E" + test::encode_texture(5, 6, 10, {std::string(96, 'x'), std::string(32, 'y')}),
      "\xF1" + test::encode_texture(100, 3, 2, {std::string(24, 'r'), std::string(4, 's')}),
      "\x20" + test::encode_texture(4, 16, 1, {std::string(32, 'q')}, 5)};
  const std::vector<std::string> pieces = {"OVTX",
                                           std::string(4, '\0'),
                                           std::string("\x01\0\0\0", 4),
                                           std::string("\x04\0\0\0", 4),
                                           std::string("\x05\0\0\0", 4),
                                           std::string("\x64\0\0\0", 4),
                                           std::string("\x08\0\0\0", 4),
                                           std::string("\x10\0\0\0", 4),
                                           "\xff\xff\xff\xff",
                                           std::string("\0\0\x01\0", 4),
                                           std::string(8, '\x5a'),
                                           std::string(16, '\xa5')};
  test::drive_fuzz_harness(fuzz_texture_file, 0x7e47, valid, pieces, 34'000);
}

}  // namespace
}  // namespace orvessa
