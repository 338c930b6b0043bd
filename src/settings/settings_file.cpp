/*
 * Converts the settings record and the bookmarks to the text of settings.cfg and back. Writing
 * emits the header, the keyed values in table order, the kept lines and then the bookmarks.
 * Reading sorts each line into a bookmark, a known key or a line to keep, and the first malformed
 * line fails the whole parse, so no half-read record is returned. Both directions choose the text
 * form of a value from the type of the key's member pointer.
 */
#include "settings/settings_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "base/format.h"
#include "base/text.h"
#include "settings/line_reader.h"

namespace orvessa {

namespace {

constexpr std::string_view BOOKMARK_KEY = "bookmark";
// One name, three cells, three offsets, four orientation parts and the time: 1 + 3 + 3 + 4 + 1 =
// 12. append_bookmark and parse_bookmark must agree on this order.
constexpr size_t BOOKMARK_FIELDS = 12;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), is_digit);
}

// ---- writing ----

// Non-finite values write "NaN", "inf" and "-inf".
void append_number(std::string& out, double v) { out += format_plain_decimal(v); }

template <class Int>
void append_int(std::string& out, Int v) {
  // The longest 64-bit values take 20 characters, sign included, so to_chars cannot run out of
  // room and its error code needs no check.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void append_key_value(std::string& out, const Settings& s, const SettingKey& key) {
  out += key.name;
  out += " = ";
  // The lambda is compiled once for each type in the variant; the last branch serves both unsigned
  // widths.
  std::visit(
      [&](auto field) {
        const auto& v = s.*field;
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, bool>) {
          out += v ? "true" : "false";
        } else if constexpr (std::is_same_v<V, double>) {
          append_number(out, v);
        } else {
          append_int(out, v);
        }
      },
      key.field);
  out += '\n';
}

void append_bookmark(std::string& out, const Bookmark& b) {
  out += BOOKMARK_KEY;
  out += " = ";
  // '|' would split the name into fields and a line break would end the line.
  for (char c : b.name) out += c == '|' ? '/' : (c == '\n' || c == '\r') ? ' ' : c;
  for (int64_t cell : b.position.cell) {
    out += '|';
    append_int(out, cell);
  }
  for (double v : b.position.offset) {
    out += '|';
    append_number(out, v);
  }
  for (double v : b.orientation) {
    out += '|';
    append_number(out, v);
  }
  out += '|';
  append_number(out, b.time);
  out += '\n';
}

// ---- reading ----

template <class T>
std::optional<T> parse_unsigned(std::string_view t) {
  // from_chars accepts no '+', so one is removed by hand. The digit check then refuses an empty
  // rest, a '-' or a second sign: "+60" gives 60, "+" and "++60" fail.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (!all_digits(t)) return std::nullopt;
  T v{};
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // A number too large for the type is refused, not wrapped: 4294967296 fails for a uint32_t key.
  if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

Status parse_bookmark(std::string_view value, std::vector<Bookmark>& bookmarks) {
  std::array<std::string_view, BOOKMARK_FIELDS> fields;
  size_t count = 0;
  size_t start = 0;
  for (;;) {
    const size_t bar = value.find('|', start);
    // Tested before storing, so a thirteenth field fails instead of being written past the array.
    if (count == BOOKMARK_FIELDS) return fail("Malformed bookmark");
    // Fields are not trimmed one by one, so a space after a bar makes a cell or number invalid.
    fields[count++] = value.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  if (count != BOOKMARK_FIELDS) return fail("Malformed bookmark");

  Bookmark b;
  b.name = std::string(fields[0]);
  for (size_t axis = 0; axis < 3; ++axis) {
    // parse_bookmark_cell counts fields from 1, so axis 0 passes 2 and reads fields[1]. The eight
    // doubles follow at fields[4] to fields[11].
    Result<int64_t> cell = parse_bookmark_cell(fields, 2 + axis);
    if (!cell) return std::move(cell).take_error();
    b.position.cell[axis] = *cell;
  }
  std::array<double*, 8> numbers{&b.position.offset[0], &b.position.offset[1], &b.position.offset[2],
                                 &b.orientation[0],     &b.orientation[1],     &b.orientation[2],
                                 &b.orientation[3],     &b.time};
  for (size_t k = 0; k < numbers.size(); ++k) {
    std::optional<double> v = parse_settings_number(fields[4 + k]);
    if (!v) return fail("Invalid bookmark number");
    *numbers[k] = *v;
  }
  // Added only once all twelve fields are accepted; equal bookmarks are not merged.
  bookmarks.push_back(std::move(b));
  return {};
}

bool set_key_value(Settings& s, const SettingKey& key, std::string_view value) {
  return std::visit(
      [&](auto field) {
        auto& v = s.*field;
        using V = std::decay_t<decltype(v)>;
        std::optional<V> parsed;
        if constexpr (std::is_same_v<V, bool>) {
          parsed = parse_bool_setting(value);
        } else if constexpr (std::is_same_v<V, double>) {
          parsed = parse_settings_number(value);
        } else {
          parsed = parse_unsigned<V>(value);
        }
        if (!parsed) return false;
        // Assigned only after a successful parse. When a key occurs twice in the file, the later
        // line wins.
        v = *parsed;
        return true;
      },
      key.field);
}

// One line without its line end; a line we keep goes to `kept`.
Status parse_line(std::string_view line, SettingsFile& out, std::vector<std::string>& kept) {
  const std::string_view trimmed = trim(line);
  if (trimmed.empty()) return {};
  if (trimmed.front() == '#') {
    // The header is written by every save; keeping it would pile up copies.
    if (trimmed != SETTINGS_HEADER) kept.emplace_back(line);
    return {};
  }
  // Only the first '=' splits the line, so a bookmark name may contain others.
  const size_t eq = trimmed.find('=');
  if (eq == std::string_view::npos) return fail("Malformed settings line");
  const std::string_view name = trim(trimmed.substr(0, eq));
  const std::string_view value = trim(trimmed.substr(eq + 1));
  if (name.empty()) return fail("Missing settings name");
  // The bookmark key is not in the settings table; without this test its lines would be kept as
  // unknown ones.
  if (name == BOOKMARK_KEY) return parse_bookmark(value, out.bookmarks);
  if (const SettingKey* key = find_setting_key(name)) {
    if (!set_key_value(out.settings, *key, value)) return fail("Invalid settings value");
    return {};
  }
  kept.emplace_back(line);
  return {};
}

}  // namespace

std::string write_settings(const Settings& settings, std::span<const Bookmark> bookmarks) {
  std::string out;
  // A size estimate that saves reallocations; longer text still fits because the string grows.
  out.reserve(1024 + 32 * settings.kept_lines.size() + 192 * bookmarks.size());
  out += SETTINGS_HEADER;
  out += '\n';
  for (const SettingKey& key : SETTING_KEYS) append_key_value(out, settings, key);
  // A comment that stood between two keys moves below all keyed values on saving, but keeps its
  // place among the other kept lines.
  for (const std::string& line : settings.kept_lines) {
    out += line;
    out += '\n';
  }
  for (const Bookmark& b : bookmarks) append_bookmark(out, b);
  return out;
}

Result<SettingsFile> parse_settings(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return fail("Invalid settings text");
  SettingsFile out;
  std::vector<std::string> kept;
  LineReader lines(text);
  for (std::string_view line; lines.next(line);) {
    if (Status st = parse_line(line, out, kept); !st) return std::move(st).take_error();
  }
  out.settings.kept_lines = std::move(kept);
  // Values outside their range are corrected, not refused: "fov = 500" loads as 120.
  clamp_settings(out.settings);
  return out;
}

std::optional<bool> parse_bool_setting(std::string_view v) {
  if (v == "1" || v == "on" || v == "yes" || v == "true") return true;
  if (v == "0" || v == "no" || v == "off" || v == "false") return false;
  return std::nullopt;
}

// The caller must pass i from 1 to fields.size().
Result<int64_t> parse_bookmark_cell(std::span<const std::string_view> fields, size_t i) {
  const std::string_view field = fields[i - 1];
  const bool signed_text = !field.empty() && (field.front() == '+' || field.front() == '-');
  // This also refuses an empty field, which front() below must not be called on, and a lone sign.
  if (!all_digits(field.substr(signed_text ? 1 : 0))) return fail("Invalid bookmark cell");
  // from_chars reads a '-' but not a '+'.
  const std::string_view t = field.front() == '+' ? field.substr(1) : field;
  int64_t v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // The '-' is still in the text, so the lowest int64_t can be read, while 9223372036854775808 is
  // out of range and fails.
  if (r.ec != std::errc{} || r.ptr != t.data() + t.size()) return fail("Invalid bookmark cell");
  return v;
}

// Checks the whole text by hand before converting it: an optional sign, digits with at most one
// point, an optional exponent. That shuts out "inf" and "nan", which from_chars would take, while
// ".5", "5." and "+1e3" pass.
std::optional<double> parse_settings_number(std::string_view t) {
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const size_t mantissa_start = i;
  size_t digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (is_digit(t[i])) {
      ++digits;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const size_t exponent_start = i;
    while (i < t.size() && is_digit(t[i])) ++i;
    // An exponent mark needs at least one digit after it, so "1e" and "1e+" fail.
    if (i == exponent_start) return std::nullopt;
  }
  // Leftover text fails the number: "1.2.3" stops at its second point.
  if (i != t.size()) return std::nullopt;

  double v = 0.0;
  const char* end = t.data() + t.size();
  auto r = std::from_chars(t.data() + mantissa_start, end, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars says "out of range" for both ends; only the small end is a number.
    if (decimal_leading_exponent(t.substr(mantissa_start)) >= 0) return std::nullopt;
    // A value too close to zero for a double counts as zero, so 1e-400 is accepted while 1e400 is
    // refused above.
    v = 0.0;
  } else if (r.ec != std::errc{} || r.ptr != end) {
    return std::nullopt;
  }
  if (!std::isfinite(v)) return std::nullopt;
  // The sign was split off before the conversion and is applied last, so "-0" gives negative zero.
  return negative ? -v : v;
}

}  // namespace orvessa
