#pragma once
// The Solar System: the Sun, the eight planets and Pluto, 40 moons, 25 small
// bodies and 9 spacecraft, every value built into the program.
#include <span>

#include "astro/body.h"
#include "astro/body_appearance.h"

namespace orvessa {

inline constexpr size_t SOLAR_SYSTEM_BODY_COUNT = 84;

// Body indices (a body target holds these).
inline constexpr size_t SUN_INDEX = 0;
inline constexpr size_t FIRST_PLANET_INDEX = 1;       // Mercury .. Pluto: 1-9
inline constexpr size_t EARTH_INDEX = 3;
inline constexpr size_t FIRST_MOON_INDEX = 10;        // 10-49
inline constexpr size_t FIRST_SMALL_BODY_INDEX = 50;  // 50-74
inline constexpr size_t FIRST_SPACECRAFT_INDEX = 75;  // 75-83

// The ecliptic north pole and the J2000 equinox in galactic axes, the
// frame of heliocentric orbits.
inline constexpr Vec3d ECLIPTIC_POLE = {-0.8622858748933319, 0.4971471917257463, 0.09647662802428497};
inline constexpr Vec3d J2000_EQUINOX = {-0.4941094279, -0.867666149, 0.0548755604};

// The Sun's system from the Sun's star record (built-in star 0). `pack` is
// the data pack's texture entries (empty without a pack); bodies with a
// planet map there get it as their map slot.
BuiltSystem build_solar_system(const StarRecord& sun, std::span<const PackTextureInfo> pack = {});

}  // namespace orvessa
