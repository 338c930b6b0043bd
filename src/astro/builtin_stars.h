#pragma once
// Stars that exist without any data pack.
#include <array>
#include <cstddef>
#include <cstdint>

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

}  // namespace orvessa
