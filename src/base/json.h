#pragma once
// The JSON reader and writer (nlohmann-json), wrapped once here so that its
// exceptions never travel further. Reading is lenient field by field: the
// helpers below give nothing for a missing key or a value of another type.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace orvessa {

using Json = nlohmann::json;

// Parses one JSON document. A syntax error reads "{} at line {} column {}"
// (the reader's description, then the line and the byte column of the last
// byte it read, both from 1; column 0 on an empty line); an error without a
// position is the description alone. A leading byte-order mark is a syntax
// error at line 1 column 1: the text must be plain UTF-8 JSON.
Result<Json> parse_json(std::string_view text);

// The member `key` of an object; nullptr when `value` is not an object or has no such key.
const Json* json_member(const Json& value, std::string_view key);

// A JSON number of any kind, as a 64-bit float.
std::optional<double> json_number(const Json* value);
// A number written without fraction, exponent or minus sign that fits 64 bits unsigned.
std::optional<uint64_t> json_unsigned(const Json* value);
const std::string* json_string(const Json* value);

}  // namespace orvessa
