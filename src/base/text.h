#pragma once
// Small text helpers shared by every layer. Texts are UTF-8; a "character" is
// one Unicode scalar value. Bytes that are not valid UTF-8 count as one
// character each, so no helper ever fails.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvessa {

// Without leading and trailing Unicode White_Space characters; a view, no copy.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
// Without every leading and trailing double quote (not just one pair).
std::string_view trim_quotes(std::string_view text);

std::string first_chars(std::string_view text, size_t n);
// The last n characters, last one first.
std::string last_chars_reversed(std::string_view text, size_t n);
std::string reverse_chars(std::string_view text);

std::string hex_lower(std::span<const uint8_t> bytes);
// Only the ASCII letters A-Z lower-cased; every other byte stays as it is.
std::string ascii_lowercase(std::string_view text);
// Equal when ASCII letters are compared without case and every other byte is equal.
bool eq_bytes_ignore_case(std::string_view a, std::string_view b);
std::string line_breaks_to_spaces(std::string_view text);

bool is_unicode_white_space(char32_t c);
// A control character: below 32, or 127 to 159.
constexpr bool is_control_char(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

// For an unsigned decimal number text whose syntax a parser has already
// accepted ("digits[.digits][e[sign]digits]"): the decimal exponent of its
// first non-zero digit, saturating, so no exponent text can overflow it. A
// parser that found the number out of range asks it to tell overflow (>= 0, a
// magnitude of at least 1) from underflow. Without a non-zero digit: INT64_MIN.
int64_t decimal_leading_exponent(std::string_view number);
// ASCII decimal digits only (at least one, no sign, no blanks) that fit 64 bits.
std::optional<uint64_t> decimal_u64(std::string_view digits);

// The name of a Greek letter, as the interface spells it out so that Bayer
// names read as words: "Alpha" for both cases of alpha, "Sigma" for the final
// sigma too. Empty for every other character (accented and symbol forms
// included).
std::string_view greek_letter_name(char32_t c);
// The text with every Greek letter spelled out ("\u03b1\u00b9 Cen" becomes
// "Alpha\u00b9 Cen"): the form in which the interface shows a name.
std::string spell_out_greek(std::string_view text);

// Decodes the character starting at `pos` and returns its byte length (1 for an invalid byte).
size_t utf8_decode(std::string_view text, size_t pos, char32_t& out);
void utf8_append(std::string& out, char32_t c);
size_t utf8_char_count(std::string_view text);
// Removes the last character (every byte of it; an invalid byte is one
// character), if there is one.
void pop_last_char(std::string& text);
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);
// Appends the bytes with every maximal ill-formed subsequence replaced by one U+FFFD.
void utf8_append_lossy(std::string& out, std::string_view bytes);

}  // namespace orvessa
