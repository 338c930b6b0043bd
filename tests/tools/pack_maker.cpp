// Writes a data pack of the real one's size, with the SHA-256 of every file
// in its manifest, to run the program with or to time what reads a pack:
//   build/tests/pack_maker <folder> [stars]
// 127,793 stars by default; every byte is generated (support/pack_builder.h).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "support/pack_builder.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <folder> [stars]\n", argv[0]);
    return 2;
  }
  const unsigned long stars = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 127'793;
  if (stars == 0 || stars > 50'000'000) {
    std::fprintf(stderr, "stars: 1 to 50,000,000\n");
    return 2;
  }
  try {
    orvessa::test::write_pack(argv[1], orvessa::test::real_size_pack(static_cast<uint32_t>(stars)));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
