#include "base/search_key.h"

#include <gtest/gtest.h>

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
      {"Ångström", "ångström"},
      {"ΣΊΣΥΦΟΣ", "σίσυφοσ"},           // each letter on its own: no final-sigma rule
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

}  // namespace
}  // namespace orvessa
