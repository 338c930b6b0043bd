// The CSV texts shared by the science export and the spectrum files: number
// texts worked out by hand from the rule (17 fixed decimals when they read
// back and take at most 28 characters, else the shortest text), and the
// escaping of text fields.
#include "science/csv_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace orvessa {
namespace {

TEST(CsvNumber, SeventeenDecimalsWhenTheyReadBackElseTheShortestText) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.1, "0.10000000000000001"},  // the exact binary value, rounded
      {299792458.0, "299792458.00000000000000000"},
      {1.5, "1.50000000000000000"},
      {-2.25, "-2.25000000000000000"},
      {-0.0, "-0.00000000000000000"},
      {0.0, "0.00000000000000000"},
      // At most 28 characters of fixed text, so that a spectrum of 100,000
      // large values still fits the import limit; beyond, the shortest text.
      {9876543210.1234567, "9876543210.12345695495605469"},
      {-987654321.12345678, "-987654321.12345683574676514"},
      {-9876543210.5, "-9876543210.5"},
      {1e12, "1e+12"},
      {-1e12, "-1e+12"},
      {-9.5e11, "-9.5e+11"},
      {0.0001, "0.00010000000000000"},
      {0.0001234, "0.00012340000000000"},  // short enough to survive 17 decimals
      {123456.78901234567, "123456.78901234567456413"},
      // Digits that 17 decimals would lose: the shortest round-trip text.
      {6.62607015e-34, "6.62607015e-34"},
      {1e-30, "1e-30"},
      {-1e-20, "-1e-20"},
      {5e-324, "5e-324"},
      {1.2345678901234568e-05, "1.2345678901234568e-05"},
      {0.0010000000000000002, "0.0010000000000000002"},
      // Not a number: an empty field.
      {NAN, ""},
      {INFINITY, ""},
      {-INFINITY, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(csv_number(c.value), c.text) << c.value;
}

TEST(CsvNumber, EveryFiniteDoubleReadsBackBitForBit) {
  std::mt19937_64 rng(20261020);
  auto check = [](double v) {
    const std::string text = csv_number(v);
    const std::optional<double> back = parse_csv_number(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(std::bit_cast<uint64_t>(*back), std::bit_cast<uint64_t>(v)) << text;
  };
  for (int i = 0; i < 20000; ++i) {
    const double v = std::bit_cast<double>(rng());  // every exponent, subnormals included
    if (std::isfinite(v)) check(v);
  }
  // Decimal-looking values of every magnitude the spectrum files allow.
  for (int e = -30; e <= 12; ++e) {
    for (double m : {1.0, 1.234567890123, 9.99999999999999}) check(m * std::pow(10.0, e));
  }
  check(std::nextafter(0.0001, 1.0));
  check(std::nextafter(1.0, 2.0));
}

TEST(CsvNumber, ReadsTheDecimalSyntaxOnly) {
  EXPECT_EQ(parse_csv_number("+1.5e3"), 1500.0);
  EXPECT_EQ(parse_csv_number(".5"), 0.5);
  EXPECT_EQ(parse_csv_number("1e400"), INFINITY);
  EXPECT_TRUE(std::isnan(*parse_csv_number("NaN")));
  for (const char* bad : {"", "1,5", "0x10", "1e", "nan(1)", "--1"}) EXPECT_FALSE(parse_csv_number(bad)) << bad;
}

TEST(CsvTextField, QuotedCleanedAndGuardedAgainstFormulas) {
  struct Case {
    const char* text;
    const char* field;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"plain, with comma", "\"plain, with comma\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"=SUM(A1)", "\"'=SUM(A1)\""},
      {"+1", "\"'+1\""},
      {"-5 K", "\"'-5 K\""},
      {"@home", "\"'@home\""},
      {"  =x", "\"'  =x\""},        // the blanks stay, after the apostrophe
      {"\tx", "\"'\tx\""},          // a leading TAB gets it too
      {"\rx", "\"'\rx\""},          // and a leading CR
      {"\nx", "\"\nx\""},           // a leading LF does not
      {"\n=x", "\"'\n=x\""},        // LF is white space: the = behind it counts
      {"a\x07z", "\"a z\""},        // a control character becomes a space
      {"a\xC2\x85z", "\"a z\""},    // U+0085 too
      {"a\x7Fz", "\"a z\""},
      {"tab\tlf\ncr\r", "\"tab\tlf\ncr\r\""},
      {"\x01=x", "\"' =x\""},       // decided on the cleaned text
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
  };
  for (const Case& c : cases) {
    std::string out = "x,";
    append_csv_text_field(out, c.text);
    EXPECT_EQ(out, std::string("x,") + c.field) << c.text;
  }
}

}  // namespace
}  // namespace orvessa
