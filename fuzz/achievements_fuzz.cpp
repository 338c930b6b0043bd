// Arbitrary bytes into the achievements reader: whatever it keeps must be a
// known id or planet, and the written file must read back to the same sets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/check.h"
#include "settings/achievements.h"

int fuzz_achievements(const uint8_t* data, size_t size) {
  using namespace orvessa;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Achievements first = parse_achievements(text);
  for (const std::string& id : first.unlocked) {
    ORV_CHECK(std::any_of(ACHIEVEMENTS.begin(), ACHIEVEMENTS.end(), [&](const auto& row) { return row.id == id; }),
              "only ids of the table are unlocked");
  }
  for (const std::string& name : first.visited_planets) {
    ORV_CHECK(std::find(GRAND_TOUR_PLANETS.begin(), GRAND_TOUR_PLANETS.end(), name) != GRAND_TOUR_PLANETS.end(),
              "only the eight planets are visited");
  }
  const std::string written = write_achievements(first);
  const Achievements second = parse_achievements(written);
  ORV_CHECK(second == first, "the written file reads back to the same sets");
  ORV_CHECK(write_achievements(second) == written, "writing is stable");
  return 0;
}

#ifndef ORV_FUZZ_AS_LIBRARY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz_achievements(data, size); }
#endif
