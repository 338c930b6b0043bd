#pragma once
// Unit constants shared by every layer.

namespace orvessa {

inline constexpr double AU_M = 1.495978707e11;
inline constexpr double LIGHT_YEAR_M = 9460730472580800.0;
inline constexpr double MILE_M = 1609.344;
inline constexpr double FOOT_M = 0.3048;
inline constexpr double JULIAN_YEAR_S = 31557600.0;
// J2000 in seconds after the Unix epoch; simulation time counts from it.
inline constexpr double J2000_UNIX_S = 946728000.0;

}  // namespace orvessa
