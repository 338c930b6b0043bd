#include "data/star_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/pack_builder.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using test::encode_names;
using test::encode_stars;
using test::NameEntry;
using test::StarRow;

std::string load_error(std::string_view stars, std::string_view names = {}) {
  Result<StarCatalogue> r = decode_star_catalogue(stars, names);
  return r.ok() ? "ok" : r.error();
}

TEST(StarCatalogue, RefusesFilesThatAreNotWholeCatalogues) {
  const std::string one = encode_stars({StarRow{}});
  std::string foreign = one;
  foreign[0] = 'X';
  EXPECT_EQ(load_error(one.substr(0, 15)), "stars.bin: not a star catalogue");
  EXPECT_EQ(load_error(foreign), "stars.bin: not a star catalogue");
  EXPECT_EQ(load_error(""), "stars.bin: not a star catalogue");
  // Record size 32 is refused even with bytes enough for it.
  EXPECT_EQ(load_error(encode_stars({StarRow{}, StarRow{}}, 32, 1)), "stars.bin: unsupported or truncated");
  EXPECT_EQ(load_error(one.substr(0, one.size() - 1)), "stars.bin: unsupported or truncated");
  // A count far beyond the file, where 16 + 24 N would overflow 32 bits.
  EXPECT_EQ(load_error(encode_stars({StarRow{}}, 24, 0xFFFFFFFF)), "stars.bin: unsupported or truncated");
  EXPECT_EQ(load_error(encode_stars({}, 24, 0)), "ok");
  EXPECT_EQ(load_error(one + "trailing bytes"), "ok");

  test::TempDir dir;
  Result<StarCatalogue> missing = load_star_catalogue(dir.path());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "stars.bin: No such file or directory");
}

TEST(StarCatalogue, DecodesRecordsOntoTheGalaxyAxes) {
  StarRow pole;
  pole.z = 10;  // ten light-years toward the north celestial pole
  pole.temperature = 9940;
  pole.magnitude = 4830;
  pole.cls = 3;
  pole.flags = 0x0e;
  pole.tyc1 = 12, pole.tyc2 = 345, pole.tyc3 = 200;
  StarRow bright;
  bright.x = 1;
  bright.magnitude = -1000;
  Result<StarCatalogue> r = decode_star_catalogue(encode_stars({pole, bright}), {});
  ASSERT_TRUE(r.ok()) << r.error();
  const StarCatalogue& c = *r;
  ASSERT_EQ(c.star_count(), 2u);
  EXPECT_FLOAT_EQ(c.positions[0][0], -7.469822445f);
  EXPECT_FLOAT_EQ(c.positions[0][1], 4.559837762f);
  EXPECT_FLOAT_EQ(c.positions[0][2], 4.838350155f);
  EXPECT_FLOAT_EQ(c.positions[1][0], -0.4941094279f);
  EXPECT_EQ(c.luminosities[0], 0.796f);
  EXPECT_EQ(c.luminosities[1], static_cast<float>(0.796 * std::pow(10.0, -0.4 * (-1.0 - 4.83))));
  EXPECT_EQ(c.temperatures[0], 9940);
  EXPECT_EQ(c.abs_magnitudes[1], -1000);
  EXPECT_EQ(c.classes[0], 3);
  EXPECT_EQ(c.flags[0], 0x0e);
  EXPECT_EQ(c.tycho_ids[0], (std::array<uint16_t, 3>{12, 345, 200}));
  EXPECT_TRUE(c.name_stars.empty());
  EXPECT_TRUE(c.name_first.empty());
  EXPECT_TRUE(c.name_offsets.empty());
}

TEST(StarCatalogue, NamesAndDesignations) {
  std::vector<StarRow> rows(6);
  rows[1].tyc1 = 0, rows[1].tyc2 = 5, rows[1].tyc3 = 1;      // no first number: no designation
  rows[2].tyc1 = 12, rows[2].tyc2 = 345, rows[2].tyc3 = 1;
  rows[3].tyc1 = 7, rows[3].tyc2 = 8, rows[3].tyc3 = 9;
  const std::vector<NameEntry> entries = {
      {0, {"Sol", "Sun"}},
      {3, {}},  // no names: the designation rule decides
      {4, {"Gliese 1", "Ångström's \xff star"}},
      {9, {"Beyond the catalogue"}},  // star index past the count: dropped
  };
  Result<StarCatalogue> r = decode_star_catalogue(encode_stars(rows), encode_names(entries));
  ASSERT_TRUE(r.ok());
  const StarCatalogue& c = *r;
  EXPECT_EQ(star_display_name(c, 0), "Sol");
  EXPECT_EQ(star_display_name(c, 1), "Star 1");
  EXPECT_EQ(star_display_name(c, 2), "TYC 12-345-1");
  EXPECT_EQ(star_display_name(c, 3), "TYC 7-8-9");
  EXPECT_EQ(star_display_name(c, 4), "Gliese 1");
  EXPECT_EQ(star_display_name(c, 9), "Star 9");
  EXPECT_EQ(star_names(c, 0), (std::vector<std::string>{"Sol", "Sun"}));
  EXPECT_EQ(star_names(c, 2), (std::vector<std::string>{"TYC 12-345-1"}));
  EXPECT_EQ(star_names(c, 4), (std::vector<std::string>{"Gliese 1", "Ångström's \xEF\xBF\xBD star"}));
  EXPECT_TRUE(star_names(c, 1).empty());
  EXPECT_TRUE(star_names(c, 9).empty());

  EXPECT_EQ(c.name_stars, (LargeList<uint32_t>{0, 3, 4}));
  EXPECT_EQ(c.name_first, (LargeList<uint32_t>{0, 2, 2, 4}));
  EXPECT_EQ(c.name_owners, (LargeList<uint32_t>{0, 0, 4, 4}));
  EXPECT_EQ(c.name_offsets.back(), c.name_text.size());
  EXPECT_EQ(star_name_at(c, 1), "Sun");
  // Keys without accents, so that a name is found as typed on a keyboard without them.
  EXPECT_EQ(c.name_keys, (std::vector<std::string>{"sol", "sun", "gliese1", "angstromsstar"}));
}

// Records whose numbers no star has are left out and counted, each in its
// place: the names and indices of the records after them stay theirs.
TEST(StarCatalogue, RecordsWithImpossibleNumbersAreLeftOutInTheirPlaces) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<StarRow> rows(10);
  for (size_t k = 0; k < rows.size(); ++k) {
    rows[k].x = 3.5f + static_cast<float>(k);
    rows[k].y = -2.25f;
    rows[k].z = 1.5f;
    rows[k].magnitude = static_cast<int16_t>(1375 + 250 * k);
    rows[k].tyc1 = static_cast<uint16_t>(100 + k), rows[k].tyc2 = 7, rows[k].tyc3 = 1;
  }
  rows[1].y = nan;
  rows[2].z = -inf;
  rows[3].magnitude = -32767;  // drawn, a glare over the whole screen
  rows[4].magnitude = 32767;
  rows[5].x = 5.0e5f, rows[5].y = -9.0e5f;  // a million light-years and more
  rows[6].magnitude = -14875;               // beyond the brightest stars known, yet kept
  rows[7].x = -7.0e5f, rows[7].z = 3.0e5f;  // well beyond the galaxy, yet kept
  rows[8].magnitude = 24750;
  const std::vector<NameEntry> entries = {{2, {"Lost"}}, {6, {"Bright"}}, {9, {"Last"}}};
  Result<StarCatalogue> r = decode_star_catalogue(encode_stars(rows), encode_names(entries));
  ASSERT_TRUE(r.ok()) << r.error();
  const StarCatalogue& c = *r;
  ASSERT_EQ(c.star_count(), 10u);
  EXPECT_EQ(c.left_out, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  for (uint32_t k = 0; k < 10; ++k) {
    EXPECT_EQ(c.is_left_out(k), k >= 1 && k <= 5) << k;
    EXPECT_EQ(std::isnan(c.positions[k][0]), c.is_left_out(k)) << k;
    if (c.is_left_out(k)) {
      EXPECT_EQ(c.luminosities[k], 0.0f) << k;
      EXPECT_EQ(star_display_name(c, k), "Star " + std::to_string(k)) << "no name nor designation";
    }
  }
  EXPECT_EQ(star_display_name(c, 6), "Bright");
  EXPECT_EQ(star_display_name(c, 9), "Last");
  EXPECT_EQ(star_display_name(c, 8), "TYC 108-7-1");
  EXPECT_EQ(c.name_keys, (std::vector<std::string>{"bright", "last"}));
  // The last record where it would be without the ones left out.
  const double g_x = -0.0548755604 * 12.5 - 0.8734370902 * -2.25 - 0.4838350155 * 1.5;
  EXPECT_NEAR(c.positions[9][2], -g_x, 1e-5);
  EXPECT_EQ(c.luminosities[6], static_cast<float>(0.796 * std::pow(10.0, -0.4 * (-14.875 - 4.83))));
}

TEST(StarCatalogue, TruncatedAndForeignNameFilesKeepWhatTheyHold) {
  const std::string stars = encode_stars(std::vector<StarRow>(3));
  const std::string names = encode_names({{0, {"Alpha"}}, {1, {"Beta", "Gamma"}}, {2, {"Delta"}}});
  // Cut inside "Gamma": the cut name keeps its leading bytes; entry 2 is lost.
  const size_t cut = names.find("Gamma") + 3;
  Result<StarCatalogue> r = decode_star_catalogue(stars, names.substr(0, cut));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(star_names(*r, 1), (std::vector<std::string>{"Beta", "Gam"}));
  EXPECT_EQ(star_display_name(*r, 2), "Star 2");
  // A length byte that says more than is left takes what is left.
  std::string long_name = encode_names({{0, {std::string(5, 'x')}}});
  long_name[long_name.size() - 6] = 20;
  EXPECT_EQ(star_display_name(*decode_star_catalogue(stars, long_name), 0), "xxxxx");
  // Fewer entries than the header says, and a header that says fewer than there are.
  std::string fewer = names;
  fewer[8] = 1;
  EXPECT_EQ(decode_star_catalogue(stars, fewer)->name_stars.size(), 1u);
  for (std::string bad : {names.substr(0, 11), "XVNM" + names.substr(4)}) {
    Result<StarCatalogue> none = decode_star_catalogue(stars, bad);
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->name_first.empty());
    EXPECT_TRUE(none->name_keys.empty());
  }
}

TEST(StarCatalogue, LoadsFromAFolderWithOrWithoutNames) {
  test::TempDir dir;
  test::PackContents contents = test::small_pack();
  test::write_pack(dir.path(), contents);
  Result<StarCatalogue> with = load_star_catalogue(dir.path());
  ASSERT_TRUE(with.ok());
  EXPECT_EQ(with->star_count(), 3u);
  EXPECT_EQ(star_display_name(*with, 2), "Rigel");
  std::filesystem::remove(dir / "names.bin");
  Result<StarCatalogue> without = load_star_catalogue(dir.path());
  ASSERT_TRUE(without.ok());
  EXPECT_EQ(star_display_name(*without, 2), "Star 2");
}

TEST(StarCatalogue, DesignationFields) {
  const std::pair<std::string, std::optional<uint16_t>> cases[] = {
      {"0", 0},         {"+7", 7},          {"65535", 65535}, {"00012", 12},          {"", std::nullopt},
      {"+", std::nullopt}, {"-", std::nullopt}, {"-1", std::nullopt}, {"65536", std::nullopt}, {"12a", std::nullopt},
      {"++1", std::nullopt}, {" 1", std::nullopt}, {"99999999999", std::nullopt},
  };
  for (const auto& [field, value] : cases) EXPECT_EQ(parse_u16_field(field), value) << field;
}

}  // namespace
}  // namespace orvessa
