/*
 * Checks the text helpers against small tables: trimming, counting and reversing by character,
 * ASCII case folding, UTF-8 checks and repair, and the decimal exponent of a number's text.
 * Invalid UTF-8 is kept by trim, refused by is_valid_utf8 and replaced by utf8_append_lossy. The
 * tests share no state.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvessa {
namespace {

TEST(Text, TrimRemovesUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string in, trimmed, start;
  };
  // U+2000 is the bytes E2 80 80, so trimming from the end must find whole characters: with one
  // more 80 behind it the text ends in a stray byte and nothing goes.
  const Case cases[] = {
      {"  a b \t", "a b", "a b \t"},
      {"\u00a0\u3000x\u2009\u0085", "x", "x\u2009\u0085"},
      {"\u200bx", "\u200bx", "\u200bx"},  // zero-width space is not White_Space
      {"   ", "", ""},
      {"", "", ""},
      {"\xff \xfe", "\xff \xfe", "\xff \xfe"},  // invalid bytes are kept as they are
      {"a\x80 \xe2\x80\x80", "a\x80", "a\x80 \xe2\x80\x80"},
      {"x\xe2\x80\x80\x80", "x\xe2\x80\x80\x80", "x\xe2\x80\x80\x80"},  // U+2000, then a stray byte
      {"\x80\x80\x80\x80 ", "\x80\x80\x80\x80", "\x80\x80\x80\x80 "},
      {"x\xe2\x80 ", "x\xe2\x80", "x\xe2\x80 "},  // a sequence cut short
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim(c.in), c.trimmed) << c.in;
    EXPECT_EQ(trim_start(c.in), c.start) << c.in;
  }
}

TEST(Text, TrimQuotesRemovesEveryOuterQuote) {
  EXPECT_EQ(trim_quotes("\"\"a\"b\"\""), "a\"b");
  // The outermost characters are spaces, so the quotes inside them stay.
  EXPECT_EQ(trim_quotes(" \"a\" "), " \"a\" ");
  EXPECT_EQ(trim_quotes("\"\"\""), "");
}

TEST(Text, CharacterHelpersCountScalarValues) {
  EXPECT_EQ(first_chars("héllo", 2), "hé");
  EXPECT_EQ(first_chars("ab", 5), "ab");
  EXPECT_EQ(first_chars("ab", 0), "");
  // The last two characters, c and é, come back in reverse order, with the two bytes of é still in
  // theirs.
  EXPECT_EQ(last_chars_reversed("abcé", 2), "éc");
  EXPECT_EQ(last_chars_reversed("ab", 9), "ba");
  EXPECT_EQ(reverse_chars("a→b"), "b→a");
  // 1 + 3 + 4 bytes, but three characters.
  EXPECT_EQ(utf8_char_count("a→😀"), 3u);
}

TEST(Text, ByteHelpers) {
  const uint8_t bytes[] = {0x00, 0xab, 0x7f};
  EXPECT_EQ(hex_lower(bytes), "00ab7f");
  EXPECT_TRUE(eq_bytes_ignore_case("Orvessa-01", "oRVESSA-01"));
  EXPECT_FALSE(eq_bytes_ignore_case("a-", "a_"));
  // The second bytes, 0x89 and 0xa9, differ by 0x20 just as ASCII cases do, so folding must look
  // at letters, not at that bit.
  EXPECT_FALSE(eq_bytes_ignore_case("\xc3\x89", "\xc3\xa9"));  // only ASCII letters fold
  // The carriage return and the line feed become a space each, so the length stays the same.
  EXPECT_EQ(line_breaks_to_spaces("a\r\nb\nc"), "a  b c");
}

TEST(Text, StrictUtf8) {
  for (std::string_view ok : {"", "plain", "caf\xC3\xA9", "\xEF\xBB\xBF", "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBD"}) {
    EXPECT_TRUE(is_valid_utf8(ok)) << ok;
  }
  const std::string_view bad[] = {
      "\xFF",              // never a UTF-8 byte
      "caf\xE9",           // Latin-1
      "\xC3",              // cut short
      "\xC0\xAF",          // overlong '/'
      "\xE0\x80\xAF",      // overlong, three bytes
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\x80",              // a lone continuation byte
  };
  for (std::string_view b : bad) EXPECT_FALSE(is_valid_utf8(b)) << b;
}

}  // namespace
}  // namespace orvessa

namespace orvessa {
namespace {

TEST(Text, Utf8ValidityAndRepair) {
  struct Case {
    std::string in;
    bool valid;
    std::string repaired;
  };
  const std::string r = "\xEF\xBF\xBD";
  // Bytes that begin a valid sequence share one replacement: F0 9F 98 lacks just its last byte. A0
  // may not follow ED, so in ED A0 80 each byte gets its own.
  const Case cases[] = {
      {"plain", true, "plain"},
      {"é→😀", true, "é→😀"},
      {"a\xff" "b", false, "a" + r + "b"},
      {"\xe2\x82", false, r},                          // a cut sequence is one replacement
      {"\xe2\x82" "a", false, r + "a"},
      {"\xed\xa0\x80", false, r + r + r},              // a surrogate: the lead byte has no valid follower
      {"\xc0\xaf", false, r + r},                      // overlong
      {"\xf4\x90\x80\x80", false, r + r + r + r},      // above U+10FFFF
      {"\xf0\x9f\x98", false, r},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.in), c.valid) << c.in;
    // The "<" shows that the repair appends and keeps what the string held.
    std::string out = "<";
    utf8_append_lossy(out, c.in);
    EXPECT_EQ(out, "<" + c.repaired) << c.in;
  }
}

TEST(Text, DecimalLeadingExponentTellsOverflowFromUnderflow) {
  struct Case {
    const char* in;
    int64_t exponent;
  };
  // The result is the power of ten of the first non-zero digit: in 0.0001e5 that digit stands at
  // -4, and -4 + 5 is 1. Text of zeros gives the smallest value, and huge exponents stop at a
  // billion either way.
  const Case cases[] = {
      {"123.4", 2},     {"0.00123", -3},   {"1e400", 400},   {"0.0001e5", 1},    {".5", -1},
      {"5.", 0},        {"10E-2", -1},     {"1e+3", 3},      {"000.0", std::numeric_limits<int64_t>::min()},
      {"1e99999999999999999999", 1'000'000'000}, {"1e-99999999999999999999", -1'000'000'000},
  };
  for (const Case& c : cases) EXPECT_EQ(decimal_leading_exponent(c.in), c.exponent) << c.in;
}

}  // namespace
}  // namespace orvessa
