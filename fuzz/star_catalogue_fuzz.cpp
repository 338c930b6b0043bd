// Arbitrary bytes into the star catalogue decoder. The first two bytes say
// where stars.bin ends and names.bin begins. Beyond "no crash": a decoded
// catalogue's name lists must be consistent and every look-up must stay in bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/check.h"
#include "data/star_catalogue.h"

int fuzz_star_catalogue(const uint8_t* data, size_t size) {
  using namespace orvessa;
  if (size < 2) return 0;
  // The first byte is the low half of a 16-bit split: 0x10 then 0x01 gives 272. Capping it at the
  // payload size keeps both substr calls in range, so with 100 payload bytes the split becomes 100
  // and the names part is empty. The size check above must come first, or size - 2 would wrap.
  const size_t split = std::min<size_t>(data[0] | (size_t{data[1]} << 8), size - 2);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  Result<StarCatalogue> r = decode_star_catalogue(bytes.substr(0, split), bytes.substr(split));
  if (!r.ok()) return 0;
  const StarCatalogue& c = *r;
  const size_t n = c.star_count();
  ORV_CHECK(c.luminosities.size() == n && c.tycho_ids.size() == n && c.flags.size() == n, "one element per star");
  const size_t names = c.name_owners.size();
  ORV_CHECK(c.name_keys.size() == names, "one key per name");
  if (c.name_first.empty()) {
    ORV_CHECK(c.name_stars.empty() && c.name_offsets.empty() && c.name_text.empty(), "no names at all");
  } else {
    // The extra last element closes the final range, so entry e covers names name_first[e] up to
    // name_first[e + 1]. With the order check below, no range can run past the names.
    ORV_CHECK(c.name_first.size() == c.name_stars.size() + 1 && c.name_first.back() == names, "entry ends");
    ORV_CHECK(c.name_offsets.size() == names + 1 && c.name_offsets.back() == c.name_text.size(), "name ends");
    for (size_t e = 0; e + 1 < c.name_first.size(); ++e) ORV_CHECK(c.name_first[e] <= c.name_first[e + 1], "ordered");
    for (size_t j = 0; j < names; ++j) {
      // The size check above makes j + 1 a valid index even for the last name.
      ORV_CHECK(c.name_offsets[j] <= c.name_offsets[j + 1], "ordered offsets");
      ORV_CHECK(c.name_owners[j] < n, "names belong to catalogue stars");
    }
  }
  for (uint32_t star : c.name_stars) {
    ORV_CHECK(star < n, "entries belong to catalogue stars");
    (void)star_display_name(c, star);
    (void)star_names(c, star);
  }
  // Both sides of the end and the largest index; with no stars, even 0 is out of range.
  for (uint32_t i : {0u, 1u, static_cast<uint32_t>(n), static_cast<uint32_t>(n) + 1, 0xFFFFFFFFu}) {
    (void)star_display_name(c, i);
    (void)star_names(c, i);
  }
  return 0;
}

#ifndef ORV_FUZZ_AS_LIBRARY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz_star_catalogue(data, size); }
#endif
