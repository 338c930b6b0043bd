// Writes a data pack of the size and shape of the real one, with the SHA-256
// of every file in its manifest, for runs of the program that need a full
// pack where none can be fetched and for timing what reads a pack: 127,793
// stars of a magnitude-limited sky with names (or as many as asked for),
// 3,222 exoplanet systems, 67,806 deep-sky objects (the Andromeda Galaxy,
// Centaurus A and a few other known galaxies among them, so a search finds
// them) and block-compressed planet maps for the Solar System's large
// bodies. Every byte is generated
// (support/pack_builder.h); it stands in for the real pack, whose stars and
// objects are not these.
//
//   synthetic_pack <folder> [stars]
//   ORVESSA_DATA=<folder> orvessa
//
// A tool for measuring by hand; nothing of the program or the tests runs it.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "support/pack_builder.h"

int main(int argc, char** argv) {
  using namespace orvessa::test;
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: synthetic_pack <folder> [stars]\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long long stars = argc == 3 ? std::strtoull(argv[2], &end, 10) : SYNTHETIC_STARS;
  if (argc == 3 && (*argv[2] == '\0' || *end != '\0' || stars == 0 || stars > 50'000'000)) {
    std::fprintf(stderr, "synthetic_pack: stars must be a number from 1 to 50000000\n");
    return 2;
  }
  try {
    const PackContents p = synthetic_pack(static_cast<uint32_t>(stars));
    write_pack(argv[1], p);
    std::printf("%llu stars, %u exoplanet systems, %u deep-sky objects, %zu map files in %s\n", stars,
                SYNTHETIC_SYSTEMS, SYNTHETIC_DEEP_SKY, p.files.size(), argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "synthetic_pack: %s\n", e.what());
    return 1;
  }
  return 0;
}
