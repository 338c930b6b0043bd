#pragma once
// Stars that exist without any data pack.
#include <array>
#include <cstddef>
#include <cstdint>

#include "astro/star_record.h"

namespace orvessa {

struct BuiltinStar {
  const char* name;    // display name, also the search name
  double ra_hours;     // right ascension, J2000
  double dec_degrees;  // declination, J2000
  double distance_ly;  // from the Sun; 0 for the Sun
  double temperature;  // effective temperature, K
  double luminosity;   // solar luminosities
  double radius;       // solar radii (black holes: the Schwarzschild radius)
  double mass;         // solar masses
  uint8_t kind;        // StarKind; 6 or more reads as main sequence
};

inline constexpr size_t BUILTIN_STAR_COUNT = 60;
extern const std::array<BuiltinStar, BUILTIN_STAR_COUNT> BUILTIN_STARS;

// Whether a loaded star catalogue holds row `row` among its own stars, in
// place of the built-in one: every ordinary star but the Sun. The Sun, the
// black holes and the neutron stars are always the built-in rows.
inline bool builtin_left_to_catalogue(size_t row) {
  if (row == 0 || row >= BUILTIN_STAR_COUNT) return false;
  const StarKind kind = star_kind_from_byte(BUILTIN_STARS[row].kind);
  return kind != StarKind::BlackHole && kind != StarKind::NeutronStar;
}

}  // namespace orvessa
