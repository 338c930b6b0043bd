#include "base/json.h"

#include <algorithm>

#include <fmt/format.h>

namespace orvessa {
namespace {

// The reader's own sentence without its "[json.exception...] parse error at ...: " prefix.
std::string description_of(const nlohmann::json::exception& e) {
  std::string what = e.what();
  const size_t tag_end = what.find("] ");
  if (tag_end != std::string::npos) what.erase(0, tag_end + 2);
  if (what.rfind("parse error", 0) == 0) {
    const size_t colon = what.find(": ");
    if (colon != std::string::npos) what.erase(0, colon + 2);
  }
  return what;
}

std::string with_position(std::string_view text, const std::string& description, size_t byte) {
  // `byte` counts the bytes read, the failing one included (one past the end at end of input).
  const size_t last = std::min(byte, text.size());
  size_t line = 1;
  size_t line_start = 0;
  for (size_t i = 0; i + 1 < last; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  const size_t column = last == 0 ? 0 : last - line_start;
  return fmt::format("{} at line {} column {}", description, line, column);
}

}  // namespace

Result<Json> parse_json(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    // The reader would skip the mark silently; a byte-order mark is not JSON.
    return fail(with_position(text, "syntax error while parsing value - unexpected byte-order mark", 1));
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    return fail(with_position(text, description_of(e), e.byte));
  } catch (const nlohmann::json::exception& e) {
    return fail(description_of(e));
  }
}

const Json* json_member(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

std::optional<double> json_number(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<uint64_t> json_unsigned(const Json* value) {
  if (value == nullptr || !value->is_number_unsigned()) return std::nullopt;
  return value->get<uint64_t>();
}

const std::string* json_string(const Json* value) {
  if (value == nullptr || !value->is_string()) return nullptr;
  return value->get_ptr<const std::string*>();
}

}  // namespace orvessa
