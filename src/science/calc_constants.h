#pragma once
// The constants of the general and observing calculators (SI). They are the
// calculators' own and are written as these tools publish them: the flight
// model's tables (astro/physical_constants.h) may round a few differently.
namespace orvessa::calc {

inline constexpr double G = 6.6743e-11;
inline constexpr double C = 299792458.0;
// c x c as a literal: the product rounded to a double, kept exact to the digit.
inline constexpr double C2 = 89875517873681760.0;
inline constexpr double SUN_MASS = 1.98847e30;
inline constexpr double EARTH_MASS = 5.9722e24;
inline constexpr double JUPITER_MASS = 1.89813e27;
// Where a mass typed in Sun, Earth or Jupiter masses meets G, the product is
// the IAU 2015 (Resolution B3) nominal mass parameter, known far better than
// G or the mass alone; the workbench's reference records carry the same values.
inline constexpr double SUN_GM = 1.3271244e20;
inline constexpr double EARTH_GM = 3.986004e14;
inline constexpr double JUPITER_GM = 1.2668653e17;
inline constexpr double AU = 149597870700.0;
inline constexpr double EARTH_RADIUS = 6371000.0;
inline constexpr double SUN_RADIUS = 695700000.0;
inline constexpr double PARSEC = 3.085677581491367e16;
inline constexpr double LIGHT_YEAR = 9.4607304725808e15;
inline constexpr double DAY = 86400.0;
inline constexpr double JULIAN_YEAR = 3.15576e7;
inline constexpr double STEFAN_BOLTZMANN = 5.670374419e-8;
inline constexpr double SUN_LUMINOSITY = 3.828e26;
inline constexpr double BOLTZMANN = 1.380649e-23;
inline constexpr double STANDARD_GRAVITY = 9.80665;
inline constexpr double PI = 3.141592653589793;
inline constexpr double TWO_PI = 6.283185307179586;
inline constexpr double FOUR_PI = 12.566370614359172;
inline constexpr double DEG_PER_RAD = 57.29577951308232;
inline constexpr double RAD_PER_DEG = 0.017453292519943295;
inline constexpr double ARCSEC_PER_RAD = 206264.80624709636;

}  // namespace orvessa::calc
