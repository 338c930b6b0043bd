/*
 * Resolves a star index to one label by binary search over the name entries, falling through to
 * the Tycho-2 numbers and then to the bare index.
 */
#include <fmt/format.h>

#include <algorithm>

#include "data/star_catalogue.h"

namespace orvessa {

std::string star_display_name(const StarCatalogue& c, uint32_t index) {
  // Entries are sorted by star index, each star at most once.
  const auto it = std::lower_bound(c.name_stars.begin(), c.name_stars.end(), index);
  if (it != c.name_stars.end() && *it == index) {
    const size_t n = static_cast<size_t>(it - c.name_stars.begin());
    // An entry may own no names, which makes its two bounds equal; the star then falls through to
    // its Tycho-2 numbers.
    if (n + 1 < c.name_first.size() && c.name_first[n] < c.name_first[n + 1]) {
      const uint32_t j = c.name_first[n];
      return c.name_text.substr(c.name_offsets[j], c.name_offsets[j + 1] - c.name_offsets[j]);
    }
  }
  if (index < c.star_count() && c.tycho_ids[index][0] != 0) {
    const auto& t = c.tycho_ids[index];
    return fmt::format("TYC {}-{}-{}", t[0], t[1], t[2]);
  }
  return fmt::format("Star {}", index);
}

}  // namespace orvessa
