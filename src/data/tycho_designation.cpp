/*
 * Parses a typed Tycho-2 designation in one pass over the decoded characters, closing a run of
 * digits at each separator and at the end of the text.
 */
#include "data/tycho_designation.h"

#include "base/search_key.h"
#include "base/text.h"
#include "data/star_catalogue.h"

namespace orvessa {

std::optional<TychoDesignation> catalogue_designation(std::string_view text) {
  text = trim(text);
  if (text.size() < 3 || !eq_bytes_ignore_case(text.substr(0, 3), "tyc")) return std::nullopt;
  TychoDesignation d;
  size_t piece_start = 3;
  bool in_piece = false;
  // Does nothing when no number is open, so repeated separators pass; false on a fourth number or
  // one above 65535.
  auto close_piece = [&](size_t end) {
    if (!in_piece) return true;
    in_piece = false;
    if (d.count == 3) return false;  // a fourth number
    const std::optional<uint16_t> value = parse_u16_field(text.substr(piece_start, end - piece_start));
    if (!value) return false;
    d.numbers[d.count++] = *value;
    return true;
  };
  for (size_t i = 3; i < text.size();) {
    char32_t c = 0;
    const size_t len = utf8_decode(text, i, c);
    if (c >= '0' && c <= '9') {
      if (!in_piece) piece_start = i;
      in_piece = true;
    } else if (is_search_key_char(c)) {
      return std::nullopt;  // a letter, or a digit of another script
    } else if (!close_piece(i)) {
      return std::nullopt;
    }
    i += len;
  }
  // No separator need follow the last number, so it is closed here: "tyc1234 567" ends with 1234
  // and 567, count 2.
  if (!close_piece(text.size()) || d.count < 2 || d.numbers[0] == 0) return std::nullopt;
  return d;
}

}  // namespace orvessa
