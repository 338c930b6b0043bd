#include "base/format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

namespace orvessa {

namespace {

std::string non_finite(double x) {
  if (std::isnan(x)) return "NaN";
  return x > 0 ? "inf" : "-inf";
}

// Float to signed integer by truncation toward zero, saturating; NaN gives 0.
template <class Int>
Int saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (v >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(v);
}

}  // namespace

std::string format_fixed(double x, int decimals) {
  if (!std::isfinite(x)) return non_finite(x);
  std::string text = fmt::format("{:.{}f}", x, decimals);
  // A small negative value rounds to zero with its sign kept ("-0", "-0.00"):
  // a coordinate or an altitude at zero would read as if below it.
  if (text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  return text;
}

std::string format_sci(double x, int decimals) {
  if (!std::isfinite(x)) return non_finite(x);
  std::string s = fmt::format("{:.{}e}", x, decimals);
  // fmt writes "1.50e+03"; the program's form is "1.50e3" and "4.00e-4".
  size_t e = s.find('e');
  std::string mantissa = s.substr(0, e);
  bool negative = s[e + 1] == '-';
  size_t digits = e + 2;
  while (digits + 1 < s.size() && s[digits] == '0') ++digits;
  return mantissa + (negative ? "e-" : "e") + s.substr(digits);
}

std::string format_plain_decimal(double x) {
  if (!std::isfinite(x)) return non_finite(x);
  // Fixed notation with no precision asked is the shortest round trip; the
  // longest text (the smallest subnormal) is 327 bytes.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::string format_value(double x) {
  if (!std::isfinite(x)) return "Undefined";
  if (x == 0.0) return "0";
  const double a = std::fabs(x);
  if (a < 0.001 || a >= 1e7) return format_sci(x, 6);
  std::string s = format_fixed(x, 6);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string format_value_round_trip(double x) {
  if (!std::isfinite(x)) return "Undefined";
  if (x == 0.0) return "0";
  const double a = std::fabs(x);
  if (a >= 0.001 && a < 1e7) return format_plain_decimal(x);
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  // to_chars writes "1e-08" and "1.5e+07"; the program's form is "1e-8" and "1.5e7".
  const std::string s(buf, r.ptr);
  const size_t e = s.find('e');
  const bool negative = s[e + 1] == '-';
  size_t digits = e + 2;
  while (digits + 1 < s.size() && s[digits] == '0') ++digits;
  return s.substr(0, e) + (negative ? "e-" : "e") + s.substr(digits);
}

std::string format_quantity(double x) {
  if (x == 0.0) return "0";
  const double a = std::fabs(x);
  if (a >= 1e5 || a < 0.001) return format_sci(x, 2);
  if (a >= 100) return format_fixed(x, 0);
  if (a >= 1) return format_fixed(x, 2);
  return format_fixed(x, 4);  // also NaN
}

std::string format_distance(double m) {
  const double a = std::fabs(m);
  if (a < 1000) return format_fixed(m, 1) + " m";
  if (a < 1e7) return format_fixed(m / 1000, 2) + " km";
  if (a < 1495978707.0) return format_fixed(m / 1000, 0) + " km";
  if (a < 946073047258080.0) return format_fixed(m / AU_M, 3) + " AU";
  if (a < 9.4607304725808e21) return format_fixed(m / LIGHT_YEAR_M, 3) + " ly";
  return format_fixed(m / LIGHT_YEAR_M / 1e6, 3) + " Mly";  // also NaN
}

std::string format_distance_imperial(double m) {
  const double a = std::fabs(m);
  if (a < MILE_M) return format_fixed(m / FOOT_M, 0) + " ft";
  if (a < 1495978707.0) return format_fixed(m / MILE_M, 1) + " mi";
  return format_distance(m);
}

std::string format_duration(double s) {
  const double a = std::fabs(s);
  if (a < 120) return format_fixed(s, 1) + " s";
  if (a < 7200) return format_fixed(s / 60, 1) + " min";
  if (a < 172800) return format_fixed(s / 3600, 2) + " h";
  if (a < 63115200) return format_fixed(s / 86400, 2) + " d";
  return format_fixed(s / JULIAN_YEAR_S, 2) + " yr";  // also NaN
}

std::string format_light_years(double ly) {
  if (ly >= 1e9) return format_fixed(ly / 1e9, 2) + " billion ly";
  if (ly >= 1e6) return format_fixed(ly / 1e6, 2) + " million ly";
  if (ly >= 1000) {
    const auto n = static_cast<uint64_t>(std::round(ly));  // halves away from zero
    return fmt::format("{},{:03} ly", n / 1000, n % 1000);
  }
  return format_fixed(ly, 1) + " ly";  // also negative and NaN
}

std::string format_utc(double t) {
  const double u = t + J2000_UNIX_S;
  const int64_t days = saturate<int64_t>(std::floor(u / 86400.0));
  // Proleptic Gregorian civil date from days since 1970-01-01. The day count
  // saturates for absurd times; keep the arithmetic from overflowing there.
  const int64_t z = days > INT64_MAX - 719468 ? INT64_MAX : days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

  double rem = u - 86400.0 * static_cast<double>(days);
  const double hour = std::floor(rem / 3600.0);
  rem -= 3600.0 * hour;
  const double minute = std::floor(rem / 60.0);
  const double second = rem - 60.0 * minute;
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC", year, month, day, saturate<int32_t>(hour),
                     saturate<int32_t>(minute), saturate<int32_t>(second));
}

std::string format_slider_2dp(double v) { return format_fixed(v, 2); }
std::string format_slider_percent(double v) { return format_fixed(v * 100, 0) + "%"; }
std::string format_slider_3dp(double v) { return format_fixed(v, 3); }
std::string format_slider_degrees(double v) { return format_fixed(v, 0) + " deg"; }
std::string format_slider_ev(double v) {
  // The sign is always written, "+0.0" for every value that rounds to zero.
  std::string text = format_fixed(v, 1);
  if (std::isfinite(v) && text.front() != '-') text.insert(0, 1, '+');
  return text + " EV";
}
std::string format_slider_multiplier(double v) { return "x" + format_fixed(v, 2); }
std::string format_slider_thousands(double v) { return format_fixed(v / 1000, 0) + "k"; }

}  // namespace orvessa
