#pragma once
// The short texts that numbers become on screen: science results, the object
// panel, distances, durations, light-years, dates and the Esc menu's sliders.
// Pure functions; "." is the decimal point and there are no thousands
// separators except in `format_light_years`.
#include <string>

#include "base/units.h"

namespace orvessa {

// Fixed point with n decimals and scientific "d.ddde-x", both rounded from the
// exact binary value (ties to even); non-finite values print "NaN", "inf", "-inf".
// A fixed text that rounds to zero has no sign: -0.3 with no decimals is "0".
std::string format_fixed(double x, int decimals);
std::string format_sci(double x, int decimals);

// The shortest text that reads back as the same finite value, in plain
// positional notation: no exponent, no trailing ".0" (9.2e-05 gives 0.000092,
// 1e12 gives 1000000000000). Non-finite values print "NaN", "inf", "-inf".
std::string format_plain_decimal(double x);

std::string format_value(double x);
// format_value's layout (scientific below 0.001 and from 1e7 in magnitude,
// positional between) with the shortest digits that read back as the same
// value: 31.999999999, 0.9999999, 1e-12, 1.5e7. For texts that state a limit,
// where a rounded bound would contradict the limit it names.
std::string format_value_round_trip(double x);
std::string format_quantity(double x);
std::string format_distance(double metres);
std::string format_distance_imperial(double metres);
std::string format_duration(double seconds);
std::string format_light_years(double ly);
// Simulation time (seconds since J2000) as "YYYY-MM-DD hh:mm:ss UTC".
std::string format_utc(double t);

std::string format_slider_2dp(double v);
std::string format_slider_percent(double v);
std::string format_slider_3dp(double v);
std::string format_slider_degrees(double v);
std::string format_slider_ev(double v);
std::string format_slider_multiplier(double v);
std::string format_slider_thousands(double v);

}  // namespace orvessa
