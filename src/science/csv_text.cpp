#include "science/csv_text.h"

#include <bit>
#include <charconv>
#include <cmath>

#include "base/text.h"
#include "science/calculator.h"

namespace orvessa {

void append_csv_number(std::string& out, double value) {
  if (!std::isfinite(value)) return;
  // A spectrum line holds three numbers: with at most 28 characters for a
  // value and its uncertainty (and 22 for a wavelength) the longest line is
  // 81 bytes, so 100,000 samples stay well inside the 8 MiB import limit.
  constexpr long MAX_FIXED_TEXT = 28;
  // The longest fixed text is 309 integer digits, a sign, a point and 17 decimals.
  char buf[340];
  const auto fixed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 17);
  double back = 0.0;
  const auto read = std::from_chars(buf, fixed.ptr, back);
  // Bits, not ==: a negative zero keeps its sign and is written as "-0.000...".
  if (fixed.ptr - buf <= MAX_FIXED_TEXT && read.ec == std::errc{} &&
      std::bit_cast<uint64_t>(back) == std::bit_cast<uint64_t>(value)) {
    out.append(buf, fixed.ptr);
    return;
  }
  const auto shortest = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, shortest.ptr);
}

std::string csv_number(double value) {
  std::string out;
  append_csv_number(out, value);
  return out;
}

void append_csv_text_field(std::string& out, std::string_view text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const size_t n = utf8_decode(text, i, c);
    const bool control = (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
    if (control) cleaned += ' ';
    else cleaned.append(text.substr(i, n));  // an invalid byte is kept as it is
    i += n;
  }
  const std::string_view lead = trim_start(cleaned);
  const bool formula = !lead.empty() && (lead[0] == '+' || lead[0] == '-' || lead[0] == '=' || lead[0] == '@');
  const bool blank_start = !cleaned.empty() && (cleaned[0] == '\t' || cleaned[0] == '\r');
  out += '"';
  if (formula || blank_start) out += '\'';
  for (char ch : cleaned) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

std::optional<double> parse_csv_number(std::string_view field) {
  // The calculators' input fields take the same syntax.
  return parse_calculator_number(field);
}

}  // namespace orvessa
