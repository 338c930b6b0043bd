#pragma once
// The word pieces from which luminous-layer stars get their made-up names.
// Names are read from these by index, so entries are never reordered.
#include <array>
#include <string_view>

namespace orvessa {

inline constexpr std::array<std::string_view, 24> NAME_SYLLABLES = {
    "Vel", "Aur", "Zan", "Ker", "Tal", "Ori", "Sef", "Mar", "Lun", "Dra", "Cer", "Ith",
    "Nor", "Pax", "Ryn", "Sol", "Tyr", "Umb", "Vor", "Xen", "Yal", "Ael", "Bry", "Cyr",
};

inline constexpr std::array<std::string_view, 16> NAME_VOWELS = {
    "a", "e", "i", "o", "u", "ae", "ia", "eo", "ar", "is", "on", "en", "ax", "or", "yx", "um",
};

inline constexpr std::array<std::string_view, 12> NAME_ENDINGS = {
    "", "n", "s", "th", "r", "x", "l", "ris", "nis", "tar", "dor", "via",
};

}  // namespace orvessa
