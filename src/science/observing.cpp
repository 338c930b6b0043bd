// The observing tools: local sky position, coordinate rotations, calendar
// dates, air mass, synodic periods and sky separations.
#include "science/observing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "science/calc_constants.h"

namespace orvessa {

using namespace calc;

namespace {

// Answers an observer's questions about sky position, coordinates, dates, air mass, orbit
// intervals and separations. Each calc function first passes its values, with its own index into
// OBSERVING_TOOLS, to validate_observing_inputs, which makes the later access by position valid;
// then come checks the table cannot express, and last the calculation. Angles stay in degrees
// between functions and become radians inside the trigonometric helpers. The altitude tool reaches
// the sidereal time through equatorial_to_horizontal and repeats that call along its curve, while
// the calendar tool calls it directly. A failure is passed up as an error before any output is
// returned.
constexpr double JD_MIN = 2300000.0;
constexpr double JD_MAX = 2700000.0;

// These values index OBSERVING_TOOLS, so their order must match the entries there: ALTAZ is 0 and
// SEPARATION is 6. A mismatch would check a tool's values against another tool's fields.
enum Tool : size_t { ALTAZ, GALACTIC, ECLIPTIC, JULIAN, AIRMASS, SYNODIC, SEPARATION };

// Floating remainder moved into [0, m) for negative arguments.
double wrap(double x, double m) {
  const double r = std::fmod(x, m);
  // fmod keeps the sign of its first argument: wrap(-30, 360) gets -30 and returns 330.
  return r < 0.0 ? r + m : r;
}

double sin_deg(double d) { return std::sin(d * RAD_PER_DEG); }
double cos_deg(double d) { return std::cos(d * RAD_PER_DEG); }

Status check_ra_dec(double ra, double dec) {
  // Both 0 and 360 are accepted for the same direction; the trigonometry downstream treats them
  // alike.
  if (std::isfinite(ra) && std::isfinite(dec) && ra >= 0.0 && ra <= 360.0 && std::fabs(dec) <= 90.0) return {};
  return fail("Right ascension must be 0-360 degrees and declination -90 to 90 degrees.");
}

Status check_observer(double latitude, double east_longitude) {
  if (std::isfinite(latitude) && std::isfinite(east_longitude) && std::fabs(east_longitude) <= 180.0 &&
      std::fabs(latitude) <= 90.0) {
    return {};
  }
  return fail("Observer latitude must be -90 to 90 degrees and east longitude -180 to 180 degrees.");
}

// Longitude of a rotated unit vector in degrees, 0 where it is undefined (at a pole).
double longitude_deg(double y, double x) {
  // At a pole x and y are rounding residue, since cos_deg(90) comes out near 6e-17 instead of 0,
  // and atan2 would turn that into an arbitrary angle.
  return std::hypot(x, y) <= 1e-12 ? 0.0 : wrap(std::atan2(y, x), TWO_PI) * DEG_PER_RAD;
}

double kasten_young(double altitude_deg) {
  const double zenith = 90.0 - altitude_deg;
  // The power needs a positive base, which holds for altitudes above about -6.08 degrees. The
  // formula gives about 0.9997 at the zenith and stays finite at the horizon, near 38.
  return 1.0 / (cos_deg(zenith) + 0.50572 * std::pow(96.07995 - zenith, -1.6364));
}

// Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
bool is_gregorian_leap_year(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

Status validate_observing_inputs(std::span<const double> values, size_t position) {
  // The index is not checked, so position must be a valid entry of the table.
  const std::span<const InputSpec> inputs = OBSERVING_TOOLS[position].inputs;
  // The count comes first so that the range check can pair each value with its field.
  if (values.size() != inputs.size()) return fail("Fill every observing input field.");
  if (auto bad = range_failure(values, inputs, RangeWording::OwnFamilies)) return fail(std::move(*bad));
  return {};
}

Result<double> mean_sidereal_time_deg(double jd) {
  if (!(std::isfinite(jd) && jd >= JD_MIN && jd <= JD_MAX)) {
    return fail("The mean sidereal approximation supports JD 2300000-2700000.");
  }
  // Days, then Julian centuries, from JD 2451545.0, which is noon on 1 January 2000.
  const double d = jd - 2451545.0;
  const double t = d / 36525.0;
  // The Earth turns about 360.9856 degrees a day relative to the stars. One day after the epoch
  // the sum is about 641.446, which wraps to 281.446. At the far date limit the linear term nears
  // 9e7 degrees, where a double still resolves about 1.5e-8 degree.
  return wrap(t * t * t / -3.871e7 + (3.87933e-4 * t * t + (360.98564736629 * d + 280.46061837)), 360.0);
}

Result<HorizontalPosition> equatorial_to_horizontal(double ra, double dec, double lat, double lon, double jd) {
  if (Status s = check_ra_dec(ra, dec); !s) return std::move(s).take_error();
  if (Status s = check_observer(lat, lon); !s) return std::move(s).take_error();
  Result<double> gmst = mean_sidereal_time_deg(jd);
  if (!gmst) return std::move(gmst).take_error();
  HorizontalPosition p;
  p.gmst_deg = *gmst;
  p.lmst_deg = wrap(lon + p.gmst_deg, 360.0);
  // Shifting by 180 before wrapping and back afterwards gives a signed angle. With a local
  // sidereal time of 10 and a right ascension of 350, -340 + 180 wraps to 200 and yields +20, west
  // of the meridian.
  p.hour_angle_deg = wrap(p.lmst_deg - ra + 180.0, 360.0) - 180.0;
  const double h = p.hour_angle_deg;
  // The clamp matters near the zenith and nadir, where rounding can carry the sum just past 1 and
  // asin would return NaN.
  p.altitude_deg =
      std::asin(std::clamp(sin_deg(dec) * sin_deg(lat) + cos_deg(dec) * cos_deg(lat) * cos_deg(h), -1.0, 1.0)) *
      DEG_PER_RAD;
  // y and x are the east and north components of the direction, so atan2(y, x) counts from north
  // through east. Their hypot is the cosine of the altitude, which vanishes at the zenith and
  // nadir.
  const double y = -cos_deg(dec) * sin_deg(h);
  const double x = sin_deg(dec) * cos_deg(lat) - cos_deg(dec) * sin_deg(lat) * cos_deg(h);
  p.azimuth_defined = std::hypot(y, x) > 1e-12;
  p.azimuth_deg = p.azimuth_defined ? wrap(std::atan2(y, x), TWO_PI) * DEG_PER_RAD : 0.0;
  return p;
}

Result<CalcOutput> calc_altaz(std::span<const double> x) {
  if (Status s = validate_observing_inputs(x, ALTAZ); !s) return std::move(s).take_error();
  Result<HorizontalPosition> pos = equatorial_to_horizontal(x[0], x[1], x[2], x[3], x[4]);
  if (!pos) return std::move(pos).take_error();
  CalcOutput out;
  // Dividing by 15 turns degrees into hours, as 360 degrees make 24 hours.
  out.rows = {make_result_row("Geometric altitude", pos->altitude_deg, "deg"),
              make_result_row("Azimuth: north 0, east 90", pos->azimuth_deg, "deg"),
              make_result_row("Local mean sidereal time", pos->lmst_deg / 15.0, "hours"),
              make_result_row("Signed hour angle", pos->hour_angle_deg / 15.0, "hours"),
              make_result_row("Greenwich mean sidereal time", pos->gmst_deg / 15.0, "hours")};
  if (!pos->azimuth_defined) out.notes.emplace_back("Azimuth is undefined at zenith/nadir; the displayed 0 is a convention.");
  if (pos->altitude_deg <= 0.0) {
    out.notes.emplace_back("The geometric direction is on or below the horizon. Terrain and refraction are not modeled.");
  }
  CalcPlot plot{"Geometric altitude over one UTC day", "Hours after input date", "Altitude (deg)", {}};
  plot.points.reserve(97);
  for (int i = 0; i <= 96; ++i) {
    const double hours = 0.25 * i;
    // Quarter-hour steps give 97 points with both ends of the day. Right ascension and declination
    // stay fixed, so the curve shows the Earth's rotation alone.
    const double jd = x[4] + hours / 24.0;
    // A start at JD 2699999.5 still plots 12 hours, which is 49 points, and the short curve then
    // triggers the note below.
    if (jd > JD_MAX) break;
    Result<HorizontalPosition> at = equatorial_to_horizontal(x[0], x[1], x[2], x[3], jd);
    if (!at) break;
    plot.points.push_back({hours, at->altitude_deg});
  }
  if (plot.points.size() < 97) out.notes.emplace_back("The altitude curve stops at the supported Julian-date limit.");
  out.plots.push_back(std::move(plot));
  return out;
}

Result<CalcOutput> calc_galactic(std::span<const double> x) {
  if (Status s = validate_observing_inputs(x, GALACTIC); !s) return std::move(s).take_error();
  if (Status s = check_ra_dec(x[0], x[1]); !s) return std::move(s).take_error();
  // The conventional J2000 equatorial-to-Galactic rotation.
  constexpr double m[3][3] = {{-0.0548755604162154, -0.873437090234885, -0.4838350155487132},
                              {0.4941094278755837, -0.4448296299600112, 0.746982244497218},
                              {-0.8676661490190047, -0.1980763734312015, 0.4559837761750669}};
  const double v[3] = {cos_deg(x[1]) * cos_deg(x[0]), cos_deg(x[1]) * sin_deg(x[0]), sin_deg(x[1])};
  double r[3];
  // The rows of m are the Galactic axes in equatorial coordinates: the first points to longitude
  // 0, latitude 0 and the third to the north pole. So r[2] is the sine of the latitude, while r[0]
  // and r[1] give the longitude.
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  const double l = longitude_deg(r[1], r[0]);
  const double b = std::asin(std::clamp(r[2], -1.0, 1.0)) * DEG_PER_RAD;
  CalcOutput out;
  out.rows = {make_result_row("Galactic longitude l", l, "deg"), make_result_row("Galactic latitude b", b, "deg")};
  // This limit is much wider than the one in longitude_deg, so the note can accompany a longitude
  // that was computed but is very sensitive to the input.
  if (std::fabs(b) > 89.999999) {
    out.notes.emplace_back("Galactic longitude is undefined at the pole and becomes ill-conditioned nearby.");
  }
  return out;
}

Result<CalcOutput> calc_ecliptic(std::span<const double> x) {
  if (Status s = validate_observing_inputs(x, ECLIPTIC); !s) return std::move(s).take_error();
  if (Status s = check_ra_dec(x[0], x[1]); !s) return std::move(s).take_error();
  // The IAU 2006 J2000 mean obliquity, 84381.406 arcseconds.
  constexpr double sin_eps = 0.397776969112606;
  constexpr double cos_eps = 0.9174821430652418;
  const double sa = sin_deg(x[0]);
  const double ca = cos_deg(x[0]);
  const double sd = sin_deg(x[1]);
  const double cd = cos_deg(x[1]);
  // A rotation about the x axis, which points to the equinox and is left unchanged. Right
  // ascension 90 with a declination equal to the obliquity gives longitude 90 and latitude 0.
  const double lon = longitude_deg(sd * sin_eps + sa * cd * cos_eps, ca * cd);
  const double lat = std::asin(std::clamp(sd * cos_eps - sa * cd * sin_eps, -1.0, 1.0)) * DEG_PER_RAD;
  CalcOutput out;
  out.rows = {make_result_row("Mean ecliptic longitude", lon, "deg"),
              make_result_row("Mean ecliptic latitude", lat, "deg"),
              make_result_row("Fixed mean obliquity", 23.439279444444445, "deg")};
  if (std::fabs(lat) > 89.999999) {
    out.notes.emplace_back("Ecliptic longitude is undefined at the pole and becomes ill-conditioned nearby.");
  }
  return out;
}

Result<CalcOutput> calc_julian(std::span<const double> x) {
  if (Status s = validate_observing_inputs(x, JULIAN); !s) return std::move(s).take_error();
  const double year = x[0];
  const double month = x[1];
  const double day = x[2];
  // Comes before the integer casts, which would silently drop a fraction such as month 2.5.
  if (year != std::trunc(year) || month != std::trunc(month)) return fail("Year and month must be whole numbers.");
  if (!(year >= 1600 && year <= 2600 && month >= 1 && month <= 12 && std::isfinite(day))) {
    return fail("Use a valid Gregorian date in years 1600-2600.");
  }
  const auto y_civil = static_cast<int64_t>(year);
  const auto m_civil = static_cast<int64_t>(month);
  constexpr int64_t month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int64_t days = m_civil == 2 && is_gregorian_leap_year(y_civil) ? 29 : month_days[m_civil - 1];
  // The upper bound is exclusive and one past the last day, so 29.75 February 2000 is accepted and
  // 30.0 is refused.
  if (day < 1.0 || day >= static_cast<double>(days + 1)) {
    return fail("The day is outside this Gregorian month; check leap years and the day fraction.");
  }
  // Counts years from March, so January and February become months 10 and 11 of the year before
  // and a leap day falls at the year's end.
  const int64_t a = m_civil <= 2 ? 1 : 0;
  const int64_t y = y_civil + 4800 - a;
  const int64_t m = m_civil + 12 * a - 3;
  const auto whole_day = static_cast<int64_t>(std::floor(day));
  // (153 m + 2) / 5 is the number of days before month m, and the integer divisions must truncate.
  // For 1 January 2000, y = 6799 and m = 10: 1 + 306 + 2481635 + 1699 - 67 + 16 - 32045 = 2451545.
  const int64_t jdn = whole_day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
  // The day number belongs to noon, while the calendar day starts at midnight, hence the -0.5. Day
  // 1.5 of January 2000 gives exactly 2451545.0.
  const double jd = (day - std::trunc(day)) + static_cast<double>(jdn) - 0.5;
  Result<double> gmst = mean_sidereal_time_deg(jd);
  if (!gmst) return std::move(gmst).take_error();
  CalcOutput out;
  out.rows = {make_result_row("Julian date", jd, "JD (UTC approximation)"),
              make_result_row("Modified Julian date", jd - 2400000.5, "MJD"),
              make_result_row("Offset from JD 2451545.0", 86400.0 * (jd - 2451545.0), "s (UTC approximation)"),
              make_result_row("Julian epoch", (jd - 2451545.0) / 365.25 + 2000.0, "Julian year"),
              make_result_row("Greenwich mean sidereal time", *gmst, "deg"),
              make_result_row("Greenwich mean sidereal time", *gmst / 15.0, "hours")};
  return out;
}

Result<CalcOutput> calc_airmass(std::span<const double> x) {
  if (Status s = validate_observing_inputs(x, AIRMASS); !s) return std::move(s).take_error();
  const double h = x[0];
  if (!(h > 0.0 && h <= 90.0)) {
    return fail("Optical air mass requires an altitude strictly above 0 and at most 90 degrees.");
  }
  CalcOutput out;
  out.rows = {make_result_row("Approximate optical air mass", kasten_young(h), "zenith path lengths"),
              make_result_row("Apparent zenith angle", 90.0 - h, "deg")};
  if (h < 10.0) {
    out.notes.emplace_back(
        "Low-altitude air mass is especially uncertain; this is not an extinction or visibility estimate.");
  }
  CalcPlot plot{"Kasten-Young standard-atmosphere air mass", "Altitude (deg)", "Air mass", {}};
  plot.points.reserve(180);
  for (int i = 0; i < 180; ++i) {
    // Runs from 0.5 to 90 degrees, leaving out the horizon itself, which the tool does not accept
    // as input either.
    const double g = 0.5 * i + 0.5;
    plot.points.push_back({g, kasten_young(g)});
  }
  out.plots.push_back(std::move(plot));
  return out;
}

Result<CalcOutput> calc_synodic(std::span<const double> x) {
  if (Status s = validate_observing_inputs(x, SYNODIC); !s) return std::move(s).take_error();
  const double p1 = x[0];
  const double p2 = x[1];
  // Periods within 2^-49 of each other have no meaningful synodic interval.
  if (std::fabs(p1 - p2) <= std::max(p1, p2) * 1.7763568394002505e-15) {
    return fail("Equal periods have no finite synodic interval.");
  }
  // The same as 1 / |1/P1 - 1/P2|; the check above keeps the divisor from being zero. Periods of
  // 365.25636 and 686.98 days give about 779.9 days.
  const double s = p1 * p2 / std::fabs(p1 - p2);
  CalcOutput out;
  out.rows = {make_result_row("Synodic period", s, "days"),
              make_result_row("Synodic period", s / 365.25, "Julian years"),
              make_result_row("Relative mean angular rate", 360.0 / s, "deg/day")};
  out.notes.emplace_back(
      "This gives an interval, not a dated conjunction. Actual apparent events depend on orbital eccentricity, "
      "inclination and observer geometry.");
  return out;
}

Result<CalcOutput> calc_separation(std::span<const double> x) {
  if (Status s = validate_observing_inputs(x, SEPARATION); !s) return std::move(s).take_error();
  if (Status s = check_ra_dec(x[0], x[1]); !s) return std::move(s).take_error();
  if (Status s = check_ra_dec(x[2], x[3]); !s) return std::move(s).take_error();
  const double d1 = x[1];
  const double d2 = x[3];
  const double dra = x[2] - x[0];
  // cross and east are the components of the second direction toward north and east as seen from
  // the first. The difference in right ascension enters only through sine and cosine, so 359 and 1
  // degrees on the equator come out 2 degrees apart without wrapping.
  const double cross = cos_deg(d1) * sin_deg(d2) - sin_deg(d1) * cos_deg(d2) * cos_deg(dra);
  const double east = cos_deg(d2) * sin_deg(dra);
  // atan2 of sine and cosine stays accurate at every separation, unlike acos.
  const double sep = std::atan2(std::hypot(east, cross), cos_deg(d1) * cos_deg(d2) * cos_deg(dra) + sin_deg(d1) * sin_deg(d2));
  const double sep_deg = sep * DEG_PER_RAD;
  CalcOutput out;
  out.rows = {make_result_row("Great-circle separation", sep_deg, "deg"),
              make_result_row("Great-circle separation", 60.0 * sep_deg, "arcmin"),
              make_result_row("Great-circle separation", 3600.0 * sep_deg, "arcsec"),
              make_result_row("Great-circle separation", sep, "rad")};
  // At a pole of the first position every direction is south or north, so no angle can be counted.
  // A pole at the second position is fine.
  if (sep_deg < 1e-10 || std::fabs(d1) == 90.0 || std::fabs(180.0 - sep_deg) < 1e-10) {
    out.notes.emplace_back(
        "Position angle is undefined for coincident/antipodal directions or at the first equatorial pole.");
  } else {
    // The angle is a fifth row that is present only when defined, so readers of the rows must not
    // count on it.
    out.rows.push_back(
        make_result_row("Position angle: east from north", wrap(std::atan2(east, cross), TWO_PI) * DEG_PER_RAD, "deg"));
  }
  return out;
}

}  // namespace orvessa
