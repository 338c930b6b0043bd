/*
 * Reads, checks and edits UTF-8 text without locale or library tables. Most functions step through
 * a text by the length utf8_decode returns, which is at least 1 even for an invalid byte, so their
 * loops always advance. Lossy appending has a scanner of its own, because it replaces a whole
 * broken prefix with one mark where utf8_decode reports byte by byte. The trimming functions
 * return views into the caller's text, which must outlive them. The case, hex and number helpers
 * work on plain bytes.
 */
#include "base/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <vector>

namespace orvessa {

bool is_unicode_white_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

namespace {

// Capitals and small letters share the names.
constexpr std::array<std::string_view, 24> GREEK_NAMES = {
    "Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota", "Kappa", "Lambda", "Mu",
    "Nu", "Xi", "Omicron", "Pi", "Rho", "Sigma", "Tau", "Upsilon", "Phi", "Chi", "Psi", "Omega"};

}  // namespace

std::string_view greek_letter_name(char32_t c) {
  // Capitals run from U+0391 and small letters from U+03B1 in the same order;
  // after rho, U+03A2 is unassigned and U+03C2 is the small final sigma.
  uint32_t k = 0;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) k = static_cast<uint32_t>(c - 0x391);
  else if (c >= 0x3B1 && c <= 0x3C9) k = static_cast<uint32_t>(c - 0x3B1);
  else return {};
  // Closes the gap at index 17. Final sigma U+03C2 gives 17 and small sigma U+03C3 gives 18,
  // lowered to 17, so both are "Sigma"; omega U+03C9 gives 24, lowered to 23, the last name.
  return GREEK_NAMES[k > 17 ? k - 1 : k];
}

std::string spell_out_greek(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char32_t c = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t len = utf8_decode(text, i, c);
    const std::string_view name = greek_letter_name(c);
    // Copies the original bytes instead of encoding c again, so an invalid byte passes through
    // unchanged.
    out.append(name.empty() ? text.substr(i, len) : name);
    i += len;
  }
  return out;
}

// `pos` must lie inside the text. Ill-formed input gives U+FFFD with length 1, while a U+FFFD
// really present in the text has length 3, so callers can tell them apart by the length.
size_t utf8_decode(std::string_view s, size_t pos, char32_t& out) {
  const auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t c0 = b(pos);
  const size_t left = s.size() - pos;
  // Tests the bound before reading, so a sequence cut off by the end of the text counts as
  // ill-formed and nothing past the end is touched.
  auto cont = [&](size_t i) { return i < left && (b(pos + i) & 0xC0) == 0x80; };
  if (c0 < 0x80) {
    out = c0;
    return 1;
  }
  // Lead bytes 0xC0 and 0xC1 are left out because they could only spell values below 0x80 in two
  // bytes. For C3 B6 the result is (3 << 6) | 0x36 = 0xF6.
  if (c0 >= 0xC2 && c0 <= 0xDF && cont(1)) {
    out = (char32_t(c0 & 0x1F) << 6) | (b(pos + 1) & 0x3F);
    return 2;
  }
  if (c0 >= 0xE0 && c0 <= 0xEF && cont(1) && cont(2)) {
    char32_t v = (char32_t(c0 & 0x0F) << 12) | (char32_t(b(pos + 1) & 0x3F) << 6) | (b(pos + 2) & 0x3F);
    // Refuses overlong forms such as E0 80 80 and the surrogates; these fall through to the U+FFFD
    // result below.
    if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
      out = v;
      return 3;
    }
  }
  if (c0 >= 0xF0 && c0 <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    char32_t v = (char32_t(c0 & 0x07) << 18) | (char32_t(b(pos + 1) & 0x3F) << 12) |
                 (char32_t(b(pos + 2) & 0x3F) << 6) | (b(pos + 3) & 0x3F);
    // F4 90 80 80 would give 0x110000, just past the last code point, and is refused here.
    if (v >= 0x10000 && v <= 0x10FFFF) {
      out = v;
      return 4;
    }
  }
  out = 0xFFFD;
  return 1;
}

// Encodes whatever it is given, so the caller must pass a real code point: a surrogate would come
// out as three bytes that is_valid_utf8 rejects.
void utf8_append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

size_t utf8_char_count(std::string_view text) {
  size_t n = 0;
  char32_t c;
  for (size_t i = 0; i < text.size(); i += utf8_decode(text, i, c)) ++n;
  return n;
}

void pop_last_char(std::string& text) {
  // Forwards, since an invalid byte counts as a character of its own.
  size_t last = 0;
  char32_t c;
  for (size_t i = 0; i < text.size(); i += utf8_decode(text, i, c)) last = i;
  text.resize(text.empty() ? 0 : last);
}

bool is_valid_utf8(std::string_view text) {
  char32_t c;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<uint8_t>(text[i]) < 0x80) {  // the common case, without decoding
      ++i;
      continue;
    }
    const size_t n = utf8_decode(text, i, c);
    // Tests the length and not c, so a properly encoded U+FFFD still counts as valid.
    if (n == 1) return false;  // a lone byte of 0x80 or above is never a whole character
    i += n;
  }
  return true;
}

namespace {

// The length of the well-formed sequence at `pos`, or 0 when it is ill-formed;
// then `bad` is the length of its maximal ill-formed prefix (at least 1).
size_t utf8_sequence(std::string_view s, size_t pos, size_t& bad) {
  const auto b = [&](size_t i) { return static_cast<uint8_t>(s[pos + i]); };
  const uint8_t c0 = b(0);
  if (c0 < 0x80) return 1;
  size_t need = 0;
  uint8_t lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    need = 1;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    need = 2;
    // E0 followed by less than A0 would be overlong, and ED followed by more than 9F a surrogate.
    // Narrowing the second byte's range finds the error at that byte, so `bad` ends before it.
    if (c0 == 0xE0) lo = 0xA0;
    if (c0 == 0xED) hi = 0x9F;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    need = 3;
    if (c0 == 0xF0) lo = 0x90;
    if (c0 == 0xF4) hi = 0x8F;
  } else {
    bad = 1;
    return 0;
  }
  const size_t left = s.size() - pos;
  for (size_t i = 1; i <= need; ++i) {
    const uint8_t first = i == 1 ? lo : 0x80, last = i == 1 ? hi : 0xBF;
    if (i >= left || b(i) < first || b(i) > last) {
      // The offending byte is not part of the prefix and is read again as a possible start: in E2
      // 82 41 the check fails at i = 2, `bad` is 2 and the 41 survives as "A".
      bad = i;
      return 0;
    }
  }
  return need + 1;
}

}  // namespace

void utf8_append_lossy(std::string& out, std::string_view bytes) {
  size_t bad = 0;
  size_t run = 0;  // start of the well-formed run not yet copied
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t n = utf8_sequence(bytes, i, bad);
    if (n != 0) {
      i += n;
      continue;
    }
    // Copies the pending run before the mark to keep the order; `run` then restarts after the
    // broken prefix.
    out.append(bytes.substr(run, i - run));
    out.append("\xEF\xBF\xBD");
    i += bad;
    run = i;
  }
  out.append(bytes.substr(run));
}

namespace {
// Byte ranges of each character, so that invalid bytes survive reversal unchanged.
std::vector<std::string_view> split_chars(std::string_view text) {
  std::vector<std::string_view> out;
  char32_t c;
  for (size_t i = 0; i < text.size();) {
    size_t n = utf8_decode(text, i, c);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}
}  // namespace

// An invalid byte decodes to U+FFFD, which is not white space, so trimming stops there and keeps
// it.
std::string_view trim_start(std::string_view text) {
  size_t i = 0;
  char32_t c;
  while (i < text.size()) {
    size_t n = utf8_decode(text, i, c);
    if (!is_unicode_white_space(c)) break;
    i += n;
  }
  return text.substr(i);
}

std::string_view trim_end(std::string_view text) {
  // Walks back one character at a time without splitting the whole text: every
  // line of a settings file passes through here.
  size_t end = text.size();
  while (end > 0) {
    const std::string_view head = text.substr(0, end);
    // Steps back over at most three continuation bytes, as a sequence has four at most. With "a"
    // followed by E3 80 80 (U+3000), start goes from 3 to 1, the decoded length 3 matches, and end
    // becomes 1.
    size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<uint8_t>(head[start]) & 0xC0) == 0x80) --start;
    char32_t c;
    // A sequence that does not decode to exactly the bytes up to `end` means
    // the last byte is an invalid one, which is never white space.
    if (utf8_decode(head, start, c) != end - start || !is_unicode_white_space(c)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

std::string_view trim_quotes(std::string_view text) {
  size_t a = text.find_first_not_of('"');
  // A text that is empty or all quotes gives an empty view at its own end, still pointing into the
  // caller's text.
  if (a == std::string_view::npos) return text.substr(text.size());
  size_t b = text.find_last_not_of('"');
  return text.substr(a, b - a + 1);
}

std::string first_chars(std::string_view text, size_t n) {
  size_t i = 0;
  char32_t c;
  // Cuts only between decoded characters, so no sequence is split; a text shorter than n comes
  // back whole.
  for (size_t k = 0; k < n && i < text.size(); ++k) i += utf8_decode(text, i, c);
  return std::string(text.substr(0, i));
}

std::string last_chars_reversed(std::string_view text, size_t n) {
  auto chars = split_chars(text);
  std::string out;
  // Characters are single code points, so a combining mark ends up before its base letter.
  for (size_t k = 0; k < n && k < chars.size(); ++k) out += chars[chars.size() - 1 - k];
  return out;
}

std::string reverse_chars(std::string_view text) { return last_chars_reversed(text, SIZE_MAX); }

std::string hex_lower(std::span<const uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

namespace {
// Changes only A to Z, whatever the locale. Bytes of 0x80 and above stay as they are, which keeps
// multi-byte sequences intact.
char ascii_lower_char(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower_char(c);
  return out;
}

bool eq_bytes_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower_char(a[i]) != ascii_lower_char(b[i])) return false;
  }
  return true;
}

std::string line_breaks_to_spaces(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Replaces byte for byte, so the length stays the same and "\r\n" becomes two spaces.
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

// Finds the power of ten of the first nonzero digit without converting the number, so size and
// precision set no limit. For "0.00123e5", one digit precedes the point and the first nonzero
// digit has index 3: 1 - 3 - 1 + 5 = 2, as in 123. The text must carry no leading sign, since
// anything but a point counts as a digit here.
int64_t decimal_leading_exponent(std::string_view number) {
  constexpr int64_t cap = 1'000'000'000;
  int64_t before_point = 0;
  int64_t first_nonzero = -1;  // digit index
  int64_t digit_index = 0;
  bool point = false;
  size_t i = 0;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    if (number[i] == '.') {
      point = true;
      continue;
    }
    if (first_nonzero < 0 && number[i] != '0') first_nonzero = digit_index;
    if (!point) ++before_point;
    ++digit_index;
  }
  // Zero has no leading digit; the smallest value places it below every other number.
  if (first_nonzero < 0) return std::numeric_limits<int64_t>::min();
  int64_t exponent = 0;
  bool negative = false;
  if (i < number.size()) {
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
      // Capping after each digit keeps the next multiplication by ten well inside 64 bits, however
      // long the exponent is.
      exponent = std::min<int64_t>(exponent * 10 + (number[i] - '0'), cap);
    }
  }
  return before_point - first_nonzero - 1 + (negative ? -exponent : exponent);
}

std::optional<uint64_t> decimal_u64(std::string_view digits) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars accepts no sign or leading space for an unsigned value and reports overflow as an
  // error. It stops quietly at the first other character, so "12a" is refused only by comparing
  // `end`.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace orvessa
