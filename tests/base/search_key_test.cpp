#include "base/search_key.h"

#include <gtest/gtest.h>

#include "base/splitmix.h"

namespace orvessa {
namespace {

TEST(SearchKey, KeepsLowerCasedLettersAndDigitsOnly) {
  struct Case {
    std::string in, key;
  };
  const Case cases[] = {
      {"Sgr A*", "sgra"},
      {"TYC 1234-567-1", "tyc12345671"},
      {"  Alpha-Centauri_B! ", "alphacentaurib"},
      // Accents go, as a keyboard without the letter types the name:
      // precomposed, decomposed or upper-case, Latin or Greek.
      {"Tau Boötis", "taubootis"},
      {"Tau Boo\u0308tis", "taubootis"},
      {"Ångström ÉCLAIR", "angstromeclair"},
      {"ΣΊΣΥΦΟΣ", "sigmaiotasigmaupsilonphiomicronsigma"},  // Greek letters spelled out
      {"ω Cen, Ω Cen", "omegacenomegacen"},
      {"α¹ Cen ς", "alpha¹censigma"},
      {"İstanbul", "istanbul"},  // one letter becomes i and a combining dot, which is no letter
      {"x² Ⅻ ５", "x²ⅻ５"},              // other, letter and full-width numbers
      {"日本 🌟 ★", "日本"},               // symbols go, ideographs stay
      {"a\xff\xfe" "b\xe2\x82", "ab"},    // invalid bytes go
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_query(c.in), c.key) << c.in;
}

TEST(SearchKey, LowercaseFullKeepsEverythingElse) {
  EXPECT_EQ(lowercase_full("Earth-Moon L1"), "earth-moon l1");
  EXPECT_EQ(lowercase_full("ΟΔΟΣ"), "οδος");  // the whole text: a final sigma at the end
  EXPECT_EQ(lowercase_full("İ"), "i\u0307");
}

TEST(SearchKey, MatchScores) {
  struct Case {
    std::string query, name;
    std::optional<uint8_t> score;
  };
  const Case cases[] = {
      {"sun", "sun", 0},
      {"sun", "sunflower", 1},
      {"un", "sun", 2},           // two characters: inside a name too
      {"u", "sun", std::nullopt},  // one character: only at the start
      {"s", "sun", 1},
      {"é", "café", std::nullopt},  // one character of two bytes
      {"fé", "café", 2},
      {"sunny", "sun", std::nullopt},
      {"", "sun", std::nullopt},
      {"sun", "", std::nullopt},
      {"ab", "xxab", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(match_score(c.query, c.name), c.score) << c.query << " in " << c.name;
}

TEST(SearchKey, MatcherAgreesWithOneQueryAtATime) {
  // Keys over a small alphabet with a two-byte letter, so that queries
  // occur in names often, at the start, inside and overlapping.
  uint64_t s = 7;
  auto key = [&s](size_t most) {
    static const char* const PIECES[] = {"a", "b", "ab", "é", "1"};
    std::string k;
    for (size_t n = splitmix_next(s) % (most + 1); n > 0; --n) k += PIECES[splitmix_next(s) % 5];
    return k;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> queries;
    for (size_t n = 1 + splitmix_next(s) % KeyMatcher::MAX_QUERIES; n > 0; --n) queries.push_back(key(3));
    const std::vector<std::string_view> views(queries.begin(), queries.end());
    const KeyMatcher matcher(views);
    std::vector<std::optional<uint8_t>> scores(queries.size(), uint8_t{9});
    for (int names = 0; names < 20; ++names) {
      const std::string name = key(8);
      const uint64_t matched = matcher.score(name, scores);
      for (size_t r = 0; r < queries.size(); ++r) {
        const std::optional<uint8_t> want = match_score(queries[r], name);
        EXPECT_EQ(scores[r], want) << queries[r] << " in " << name;
        EXPECT_EQ((matched >> r & 1) == 1, want.has_value());
      }
    }
  }
}

}  // namespace
}  // namespace orvessa
