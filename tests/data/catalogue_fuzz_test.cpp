// Drives the catalogue fuzz harnesses with seeded inputs: raw bytes, inputs
// assembled from the formats' pieces and mutations of generated packs' files.
#include <gtest/gtest.h>

#include "support/fuzz_driver.h"
#include "support/pack_builder.h"

// Declared by hand at global scope, outside orvessa: names and parameters must match the
// definitions, or the program does not link.
int fuzz_star_catalogue(const uint8_t* data, size_t size);
int fuzz_exoplanets(const uint8_t* data, size_t size);
int fuzz_dso(const uint8_t* data, size_t size);
int fuzz_manifest(const uint8_t* data, size_t size);

namespace orvessa {
namespace {

constexpr int ROUNDS = 34'000;  // three inputs a round: over 100,000 per harness

// Besides brackets and known keys, the pieces hold values at the edge of what a reader can store:
// the largest 64-bit unsigned number and the one after it, 2^32, a number beyond double, a lone
// surrogate escape, a byte-order mark and bytes that are not UTF-8.
const std::vector<std::string> JSON_PIECES = {
    "{", "}", "[", "]", "\"", ":", ",", " ", "\n", "0", "1", "-1", "12.0", "1e2", "1e999", "-0", "0.05",
    "18446744073709551615", "18446744073709551616", "4294967296", "null", "true", "\"x\"", "\\u0000", "\\ud800",
    "\xEF\xBB\xBF", "\xFF", "\xC3", "\"systems\"", "\"objects\"", "\"star\"", "\"planets\"", "\"name\"", "\"a\"",
    "\"b\"", "\"d\"", "\"k\"", "\"n\"", "\"v\"", "\"h\"", "\"y\"", "\"ra\"", "\"de\"", "\"pa\"", "\"mass\"",
    "\"version\"", "\"files\"", "\"path\"", "\"size\"", "\"textures\"", "\"mean\"", "\"gain\"", "\"w\"", "\"color\"",
    "\"../x\"", "\"/etc\"", "\"SB\"", "\"B(\"", "[[[[[[[[", "]]]]]]]]"};

// Packs two files into one input: two bytes with the length of stars, low byte first, then both
// texts. A length of 300 becomes 2C 01. The length must stay below 65,536 to fit.
std::string with_split(const std::string& stars, const std::string& names) {
  std::string out(2, '\0');
  out[0] = static_cast<char>(stars.size() & 0xFF);
  out[1] = static_cast<char>((stars.size() >> 8) & 0xFF);
  return out + stars + names;
}

TEST(CatalogueFuzz, StarCatalogue) {
  test::PackContents contents = test::small_pack();
  // Eight rows, so that the name entries for stars 5 and 7 below refer to stars that exist.
  contents.stars.resize(8);
  contents.names.push_back({5, {"Ωmega", "x\xffy", ""}});
  contents.names.push_back({7, {}});
  const std::string stars = test::encode_stars(contents.stars);
  const std::string names = test::encode_names(contents.names);
  // Mutation starts from three shapes: both files, stars without names, and names whose stars are
  // all absent.
  const std::vector<std::string> valid = {with_split(stars, names), with_split(stars, ""),
                                          with_split(test::encode_stars({}), names)};
  const std::vector<std::string> pieces = {"OVST", "OVNM", std::string(4, '\0'), "\x18", "\xff\xff\xff\xff",
                                           "\x01\x00\x00\x00", "\x05", "\x14", "\xC3\xA9", "\xFF"};
  test::drive_fuzz_harness(fuzz_star_catalogue, 0x57a25, valid, pieces, ROUNDS);
}

TEST(CatalogueFuzz, Exoplanets) {
  test::PackContents contents = test::small_pack();
  // The second text has a planet that is a string instead of an object, and a system with an empty
  // planet list.
  const std::vector<std::string> valid = {
      contents.exoplanets_json,
      R"({"systems":[{"star":12,"mass":1.1,"radius":0.9,"planets":[{"name":"b","a":1,"p":365,"e":0.1,"i":89,)"
      R"("w":10,"m":1,"r":1,"t":300,"y":2020,"method":"RV","tt":2450000.5},"x"]},{"star":49,"planets":[]}]})"};
  test::drive_fuzz_harness(fuzz_exoplanets, 0xe40, valid, JSON_PIECES, ROUNDS);
}

TEST(CatalogueFuzz, DeepSky) {
  // The second raw string needs the delimiter j, because "SB(r)" contains the two characters that
  // would end a plain one. It also puts a number into a list of strings.
  const std::vector<std::string> valid = {
      test::small_pack().dso_json,
      R"j({"objects":[{"ra":0,"de":90,"d":1,"a":0.01,"b":0.001,"pa":-45,"n":["Pole",1],"k":259,"v":-1,"h":"SB(r)"}]})j"};
  test::drive_fuzz_harness(fuzz_dso, 0xd50, valid, JSON_PIECES, ROUNDS);
}

TEST(CatalogueFuzz, Manifest) {
  // One file entry has a path alone, one texture path climbs out with "..", and "moon" is null
  // where "Earth" is an object.
  const std::vector<std::string> valid = {
      R"({"version":"2026.10.1","files":[{"path":"stars.bin","size":40,"sha256":"ab"},{"path":"maps/e.ktx"}],)"
      R"("textures":{"Earth":{"mean":[0.1,0.2,0.3],"w":4096,"gain":1.5,"files":{"color":"maps/e.ktx",)"
      R"("clouds":"../c.ktx"},"credit":"x"},"moon":null}})"};
  test::drive_fuzz_harness(fuzz_manifest, 0x3a41f, valid, JSON_PIECES, ROUNDS);
}

}  // namespace
}  // namespace orvessa
