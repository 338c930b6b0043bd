#pragma once
// Builds data packs for tests and benchmarks: stars.bin, names.bin,
// exoplanets.json, dso.json, OVTX planet maps and a manifest.json that lists
// them with their sizes. Every byte is generated here; nothing is copied from
// anywhere.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvessa::test {

struct StarRow {
  float x = 0, y = 0, z = 0;  // equatorial light-years, Sun at the origin
  uint16_t temperature = 5772;
  int16_t magnitude = 4830;  // thousandths
  uint8_t cls = 0;
  uint8_t flags = 0;
  uint16_t tyc1 = 0, tyc2 = 0;
  uint8_t tyc3 = 0;
};

struct NameEntry {
  uint32_t star = 0;
  std::vector<std::string> names;
};

// The bytes of stars.bin; `count` overrides the header's star count when set.
std::string encode_stars(const std::vector<StarRow>& rows, uint32_t record_size = 24, int64_t count = -1);
std::string encode_names(const std::vector<NameEntry>& entries);

// The bytes of an OVTX texture file: the header (format code, level-0 size,
// `mip_count` or, when negative, the number of levels) and one length-prefixed
// record per level.
std::string encode_texture(uint32_t format, uint32_t width, uint32_t height, const std::vector<std::string>& levels,
                           int64_t mip_count = -1);

// A further file of a pack: its path inside the pack and its bytes.
struct PackFile {
  std::string path;
  std::string bytes;
};

struct PackContents {
  std::string version = "2026.10.1";
  std::vector<StarRow> stars;
  std::vector<NameEntry> names;
  std::string exoplanets_json;
  std::string dso_json;
  std::string textures_json = "{}";  // the manifest's "textures" object, as JSON text
  std::vector<PackFile> files;       // planet maps and such, written and listed too
  bool write_names = true;
  bool digests = false;              // the manifest lists each file's SHA-256 too
};

// Three stars (two named), one exoplanet system, two deep-sky objects.
PackContents small_pack();

// A catalogue star at a right ascension (hours), declination (degrees) and
// distance (light-years), of visual luminosity `luminosity` (solar units).
StarRow star_at(double ra_hours, double dec_degrees, double distance_ly, double luminosity);

// A sky named as a real catalogue names it: proper names first, Bayer names
// with superscripts and diacritics after them, and none of the program's own
// names for its built-in stars ("Rigil Kentaurus" and "α¹ Centauri" where the
// program says "Alpha Centauri A"). Star 0 is Rigil Kentaurus, 1 Toliman,
// 2 Proxima Centauri, 3 Sirius, 4 Betelgeuse, 5 Tau Boötis; then Arcturus
// and Vega. Every name may get a label. The deep-sky list holds the Orion
// Nebula and the two clusters that share the name "Double Cluster".
PackContents named_sky_pack();

// Writes the pack's files and then a manifest.json listing each file written with its size.
void write_pack(const std::filesystem::path& folder, const PackContents& contents);

// One star of a magnitude-limited sky like a real catalogue's, for
// benchmarks: absolute magnitude roughly normal about 4, apparent magnitude
// with Euclidean counts up to 12 (at most 30,000 ly), direction uniform.
// Advances `state`; temperature and Tycho numbers are left to the caller.
StarRow sky_star(uint64_t& state);

// A deterministic large catalogue for benchmarks: `stars` records and about
// `names` names, one or two per named star.
PackContents generated_pack(uint32_t stars, uint32_t names, uint64_t seed);

// The real pack's counts, which synthetic_pack keeps whatever its star count.
inline constexpr uint32_t SYNTHETIC_STARS = 127'793;
inline constexpr uint32_t SYNTHETIC_SYSTEMS = 3'222;
inline constexpr uint32_t SYNTHETIC_DEEP_SKY = 67'806;

// A pack of the size and shape of the real one, with the SHA-256 of every
// file in its manifest: `stars` stars of a magnitude-limited sky (127,793 by
// default), each with a catalogue number and one in twelve with a second
// name, 3,222 exoplanet systems, 67,806 deep-sky objects (the Andromeda
// Galaxy, Centaurus A and three other known galaxies first) and 12 planet-map
// entries with 14 BC1 maps with their mip levels, most 4096 x 2048. Every
// byte is generated, the same for the same star count.
PackContents synthetic_pack(uint32_t stars = SYNTHETIC_STARS);

}  // namespace orvessa::test
