/*
 * Parses JSON text and checks what a caller gets back: a syntax error must end in its line and
 * column, without the library's own prefixes, and the field helpers must tell an unsigned integer
 * from other kinds of value. parse_error folds a result into one string, so that the table of bad
 * texts can compare message endings.
 */
#include "base/json.h"

#include <gtest/gtest.h>

namespace orvessa {
namespace {

std::string parse_error(std::string_view text) {
  Result<Json> r = parse_json(text);
  return r.ok() ? "ok" : r.error();
}

TEST(Json, SyntaxErrorsCarryLineAndColumn) {
  struct Case {
    std::string text;
    std::string tail;  // how the message ends
  };
  // In the third case two spaces, "b", the colon and a space fill columns 1 to 7 of the second
  // line, so x is at 8. Empty text has no character to count, hence column 0.
  const Case cases[] = {
      {"", " at line 1 column 0"},
      {"{", " at line 1 column 1"},
      {"{\"a\": 1,\n  \"b\": x}", " at line 2 column 8"},
      {"[1,\n2,\n\n 3 4]", " at line 4 column 4"},
      {"\xEF\xBB\xBF{}", "unexpected byte-order mark at line 1 column 1"},
  };
  for (const Case& c : cases) {
    const std::string e = parse_error(c.text);
    // A message shorter than the tail would make the start position below wrap around, so the test
    // stops here first.
    ASSERT_GE(e.size(), c.tail.size()) << c.text;
    EXPECT_EQ(e.substr(e.size() - c.tail.size()), c.tail) << c.text;
    EXPECT_EQ(e.find("json.exception"), std::string::npos) << e;
    EXPECT_EQ(e.find("parse error"), std::string::npos) << e;
  }
  // An error the reader cannot place is its description alone.
  const std::string overflow = parse_error("[1e999]");
  EXPECT_EQ(overflow.find(" at line "), std::string::npos) << overflow;
  EXPECT_NE(overflow.find("1e999"), std::string::npos) << overflow;
}

TEST(Json, FieldHelpersTellNumberKinds) {
  Result<Json> r = parse_json(R"({"u":12,"f":12.0,"n":-1,"e":1e2,"big":18446744073709551616,"s":"x","z":-0})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(json_unsigned(json_member(*r, "u")), 12u);
  // "f" and "e" have whole values but are written with a point or an exponent, and "big" is 2^64,
  // one more than 64 bits hold.
  for (const char* key : {"f", "n", "e", "big", "s", "z", "missing"}) {
    EXPECT_FALSE(json_unsigned(json_member(*r, key))) << key;
  }
  EXPECT_EQ(json_number(json_member(*r, "f")), 12.0);
  EXPECT_EQ(json_number(json_member(*r, "n")), -1.0);
  EXPECT_FALSE(json_number(json_member(*r, "s")));
  EXPECT_EQ(*json_string(json_member(*r, "s")), "x");
  EXPECT_EQ(json_member(Json::array(), "u"), nullptr);
}

}  // namespace
}  // namespace orvessa
