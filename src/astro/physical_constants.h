#pragma once
// Physical constants shared by the system builders (SI units).
namespace orvessa {

inline constexpr double GRAVITATIONAL_CONSTANT = 6.6743e-11;  // m^3 kg^-1 s^-2
inline constexpr double SOLAR_MASS_KG = 1.98847e30;
inline constexpr double SOLAR_RADIUS_M = 6.957e8;
inline constexpr double SOLAR_LUMINOSITY_W = 3.828e26;
inline constexpr double EARTH_MASS_KG = 5.9722e24;
inline constexpr double EARTH_RADIUS_M = 6371000.0;
inline constexpr double JUPITER_MASS_KG = 1.8982e27;
inline constexpr double JUPITER_RADIUS_M = 69911000.0;
// G x one solar mass, as the Solar System's periods use it.
inline constexpr double SUN_GM = 1.3271645320999998e20;
static_assert(SUN_GM == GRAVITATIONAL_CONSTANT * SOLAR_MASS_KG);

inline constexpr double SECONDS_PER_DAY = 86400.0;
inline constexpr double SECONDS_PER_HOUR = 3600.0;
inline constexpr double JULIAN_CENTURY_S = 3155760000.0;
inline constexpr double DEGREE_RAD = 0.017453292519943295;

}  // namespace orvessa
