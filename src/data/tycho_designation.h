#pragma once
// Tycho-2 designations as users type them ("TYC 1234-567-1", "tyc1234 567"):
// the search reads typed queries and catalogue names through the same parser.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvessa {

struct TychoDesignation {
  std::array<uint16_t, 3> numbers{};
  uint8_t count = 0;  // 2 or 3; the third number is 0 when only two were given

  // True when `star` (a catalogue star's three numbers) has the same first two
  // numbers and, when three were given, the same third.
  bool matches(const std::array<uint16_t, 3>& star) const {
    return star[0] == numbers[0] && star[1] == numbers[1] && (count < 3 || star[2] == numbers[2]);
  }
};

// "tyc" (any case) after trimming, then two or three decimal numbers of at
// most 65535 (leading zeros allowed, the first not 0) separated by anything
// that is neither a letter nor a digit. Nothing for any other text.
std::optional<TychoDesignation> catalogue_designation(std::string_view text);

}  // namespace orvessa
