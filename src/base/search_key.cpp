#include "base/search_key.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <vector>

#include "base/check.h"
#include "base/search_aliases.h"
#include "base/text.h"

namespace orvessa {
namespace {

// Lower-cases UTF-16 text with the root locale; the result may be longer.
std::u16string to_lower_u16(const char16_t* src, int32_t len) {
  std::u16string out(static_cast<size_t>(len) + 8, u'\0');
  for (;;) {
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = u_strToLower(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                   reinterpret_cast<const UChar*>(src), len, "", &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<size_t>(n));
      continue;
    }
    if (U_FAILURE(err)) return std::u16string(src, static_cast<size_t>(len));
    out.resize(static_cast<size_t>(n));
    return out;
  }
}

void append_utf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

// Appends the key characters of one lower-cased character: its canonical
// decomposition without the combining marks, so that "\u00f6" (o with a
// diaeresis) and "o" give the same key, each Greek letter spelled out. A
// mark typed on its own is no letter either: it is dropped the same way.
void append_key_chars(std::string& key, UChar32 c) {
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&err);
  UChar parts[32];
  int32_t n = U_SUCCESS(err) ? unorm2_getDecomposition(nfd, c, parts, 32, &err) : -1;
  if (n < 0 || U_FAILURE(err)) {
    n = 0;
    U16_APPEND_UNSAFE(parts, n, c);
  }
  for (int32_t k = 0; k < n;) {
    UChar32 part = 0;
    U16_NEXT(parts, k, n, part);
    if (u_charType(part) == U_NON_SPACING_MARK) continue;
    // A Greek letter as the interface shows it, spelled out: "omega cen"
    // finds what the sky labels "Omega Cen".
    if (const std::string_view name = greek_letter_name(static_cast<char32_t>(part)); !name.empty()) {
      key += ascii_lowercase(name);
    } else if (is_search_key_char(static_cast<char32_t>(part))) {
      utf8_append(key, static_cast<char32_t>(part));
    }
  }
}

}  // namespace

bool is_search_key_char(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const auto u = static_cast<UChar32>(c);
  if (u_isUAlphabetic(u)) return true;
  const int8_t type = u_charType(u);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool substrings_allowed(std::string_view q) {
  // Two characters, not two bytes: five bytes always hold at least two.
  return q.size() >= 5 || utf8_char_count(q) >= 2;
}

KeyMatcher::KeyMatcher(std::span<const std::string_view> query_keys)
    : queries_(query_keys.begin(), query_keys.end()) {
  ORV_CHECK(queries_.size() <= MAX_QUERIES, "a key matcher holds at most 64 queries");
  for (size_t r = 0; r < queries_.size(); ++r) {
    const std::string_view q = queries_[r];
    all_ |= uint64_t{1} << r;
    if (q.empty()) continue;  // matches nothing
    first_[static_cast<unsigned char>(q[0])] |= uint64_t{1} << r;
    if (substrings_allowed(q)) substrings_ |= uint64_t{1} << r;
  }
}

std::optional<uint8_t> match_score(std::string_view q, std::string_view n) {
  return match_score(q, n, substrings_allowed(q));
}

std::string normalize_query(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x80) {
      // ASCII: lower-casing never leaves ASCII, and only letters and digits stay.
      if (byte >= 'A' && byte <= 'Z') {
        key += static_cast<char>(byte + 32);
      } else if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
        key += static_cast<char>(byte);
      }
      ++i;
      continue;
    }
    char32_t c = 0;
    i += utf8_decode(text, i, c);
    if (c == 0xFFFD) continue;  // an invalid byte or a replacement character: a symbol either way
    // One character on its own: the lower-case mapping without context.
    std::u16string one;
    append_utf16(one, c);
    const std::u16string lower = to_lower_u16(one.data(), static_cast<int32_t>(one.size()));
    for (int32_t k = 0; k < static_cast<int32_t>(lower.size());) {
      UChar32 out = 0;
      U16_NEXT(lower.data(), k, static_cast<int32_t>(lower.size()), out);
      append_key_chars(key, out);
    }
  }
  return key;
}

std::string lowercase_full(std::string_view text) {
  bool ascii = true;
  for (char ch : text) ascii = ascii && static_cast<uint8_t>(ch) < 0x80;
  if (ascii) return ascii_lowercase(text);
  std::u16string wide;
  wide.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    i += utf8_decode(text, i, c);
    append_utf16(wide, c);
  }
  const std::u16string lower = to_lower_u16(wide.data(), static_cast<int32_t>(wide.size()));
  std::string out;
  out.reserve(lower.size());
  for (int32_t k = 0; k < static_cast<int32_t>(lower.size());) {
    UChar32 c = 0;
    U16_NEXT(lower.data(), k, static_cast<int32_t>(lower.size()), c);
    utf8_append(out, static_cast<char32_t>(c));
  }
  return out;
}

std::vector<std::string_view> name_and_aliases(std::string_view name) {
  std::vector<std::string_view> names = {name};
  for (const SearchAlias& entry : SEARCH_ALIASES) {
    if (entry.name != name) continue;
    for (std::string_view alias : entry.aliases) {
      if (!alias.empty()) names.push_back(alias);
    }
  }
  return names;
}

std::vector<std::string> name_and_alias_keys(std::string_view name) {
  std::vector<std::string> keys;
  for (std::string_view n : name_and_aliases(name)) keys.push_back(normalize_query(n));
  return keys;
}

}  // namespace orvessa
