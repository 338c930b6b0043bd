#include "data/tycho_designation.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvessa {
namespace {

TEST(TychoDesignation, TypedForms) {
  struct Case {
    const char* text;
    std::vector<uint16_t> numbers;  // empty: no designation
  };
  const Case cases[] = {
      {"TYC 1234-567-1", {1234, 567, 1}},
      {"tyc1234 567", {1234, 567}},
      {"Tyc 1234/567/1", {1234, 567, 1}},
      {"  TYC 01234-0567 ", {1234, 567}},  // leading zeros as written
      {"TYC 65535-1", {65535, 1}},
      {"tyc--12..3__", {12, 3}},
      {"TYC 1234", {}},         // one number
      {"Tycho 12-3", {}},       // a letter after the prefix
      {"TYC 0-5-1", {}},        // first number 0
      {"TYC 1-2-3-4", {}},      // four numbers
      {"TYC 65536-1", {}},      // beyond 16 bits
      {"TYC 12\u00B2-3", {}},   // a digit of another kind (superscript two)
      {"TYC 12 \u0434 3", {}},  // a Cyrillic letter
      {"HD 1234-567", {}},
      {"ty", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const std::optional<TychoDesignation> d = catalogue_designation(c.text);
    if (c.numbers.empty()) {
      EXPECT_FALSE(d) << c.text;
      continue;
    }
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(d->count, c.numbers.size()) << c.text;
    for (size_t k = 0; k < c.numbers.size(); ++k) EXPECT_EQ(d->numbers[k], c.numbers[k]) << c.text;
  }
}

TEST(TychoDesignation, MatchesTwoOrThreeNumbers) {
  const TychoDesignation two = *catalogue_designation("TYC 5-6");
  const TychoDesignation three = *catalogue_designation("TYC 5-6-2");
  EXPECT_TRUE(two.matches({5, 6, 1}));
  EXPECT_TRUE(two.matches({5, 6, 2}));
  EXPECT_FALSE(two.matches({5, 7, 1}));
  EXPECT_TRUE(three.matches({5, 6, 2}));
  EXPECT_FALSE(three.matches({5, 6, 1}));
}

}  // namespace
}  // namespace orvessa
