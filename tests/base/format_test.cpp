/*
 * Pins the exact text of the number, distance, time, date, slider and spectral type formatters.
 * Rows sit on both sides of the values where a unit, a notation or a number of decimals changes,
 * and they include NaN, infinities and negative zero. The one-argument formatters mostly go
 * through a shared table check, while the last two tests carry their own row types.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "astro/stellar_class.h"

namespace orvessa {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
  double in;
  const char* out;
};

// Takes a plain function pointer, so it fits formatters with a single double argument; the name
// and input identify the row that failed.
void check(std::string (*f)(double), std::initializer_list<Case> cases, const char* name) {
  for (const Case& c : cases) EXPECT_EQ(f(c.in), c.out) << name << "(" << c.in << ")";
}

TEST(Format, Value) {
  // Plain digits are used from 0.001 up to but not including 1e7, and outside that range an
  // exponent with six decimals: 9999999 stays whole, 12345678.9 becomes 1.234568e7.
  check(format_value,
        {{kNaN, "Undefined"}, {kInf, "Undefined"}, {-kInf, "Undefined"}, {-0.0, "0"}, {0.0009, "9.000000e-4"},
         {9999999, "9999999"}, {1e7, "1.000000e7"}, {-2.5, "-2.5"}, {1.5, "1.5"}, {100, "100"}, {0.001, "0.001"},
         {1234567.25, "1234567.25"}, {1e-12, "1.000000e-12"}, {1e12, "1.000000e12"}, {-2.5e-4, "-2.500000e-4"},
         {0.999, "0.999"}, {6371, "6371"}, {12345678.9, "1.234568e7"}},
        "format_value");
}

TEST(Format, PlainDecimalIsTheShortestRoundTripWithoutExponent) {
  // 0.1 + 0.2 needs all 17 digits to read back as the same double, while 0.0167 needs just three.
  check(format_plain_decimal,
        {{1.0, "1"}, {0.0167, "0.0167"}, {2451545.0, "2451545"}, {9.2e-05, "0.000092"}, {-16.716116, "-16.716116"},
         {1e-12, "0.000000000001"}, {1e12, "1000000000000"}, {31.999999999, "31.999999999"}, {0.1 + 0.2, "0.30000000000000004"},
         {kNaN, "NaN"}, {-kInf, "-inf"}},
        "format_plain_decimal");
}

TEST(Format, Quantity) {
  // The decimals depend on the size: 0.5 gets four, 1 gets two and 150 none, with an exponent from
  // 100000 up and for the small 0.0005.
  check(format_quantity,
        {{0.0, "0"}, {99999.4, "99999"}, {100000, "1.00e5"}, {0.5, "0.5000"}, {1, "1.00"}, {0.0005, "5.00e-4"},
         {kNaN, "NaN"}, {-150, "-150"}, {-1e6, "-1.00e6"}, {kInf, "inf"}},
        "format_quantity");
}

TEST(Format, Distances) {
  // The unit is picked before rounding, so 999.95 stays in metres and reads 1000.0 m, not 1.00 km.
  // The size without its sign decides, as -2500 shows, and NaN, which fails every ordered
  // comparison, ends at the largest unit.
  check(format_distance,
        {{999.95, "1000.0 m"}, {1e7, "10000 km"}, {1.5e11, "1.003 AU"}, {9.4607304725808e15, "1.000 ly"},
         {-2500, "-2.50 km"}, {12, "12.0 m"}, {1495978707, "0.010 AU"}, {9.4607304725808e21, "1.000 Mly"},
         {kNaN, "NaN Mly"}},
        "format_distance");
  // 1609 m is just short of a mile and stays in feet; 1609.344 m is exactly one.
  check(format_distance_imperial,
        {{1609, "5279 ft"}, {1609.344, "1.0 mi"}, {2e9, "0.013 AU"}, {1000, "3281 ft"}, {1e5, "62.1 mi"}},
        "format_distance_imperial");
}

TEST(Format, DurationsAndLightYears) {
  // A year counts 365.25 days here: 2 x 365.25 x 86400 = 63115200 s.
  check(format_duration,
        {{119.96, "120.0 s"}, {120, "2.0 min"}, {7200, "2.00 h"}, {172800, "2.00 d"}, {63115200, "2.00 yr"},
         {-30, "-30.0 s"}, {kNaN, "NaN yr"}},
        "format_duration");
  // From 1,000 the number is whole and grouped, and a half goes up: 26000.5 gives 26,001.
  check(format_light_years,
        {{999.95, "1000.0 ly"}, {1000, "1,000 ly"}, {12345.4, "12,345 ly"}, {26000.5, "26,001 ly"},
         {1e6, "1.00 million ly"}, {2.5e9, "2.50 billion ly"}, {-5, "-5.0 ly"}, {kNaN, "NaN ly"}},
        "format_light_years");
}

TEST(Format, UtcDates) {
  // Time 0 is noon, so -43200 is the midnight before it. Day 59 after 1 January is 29 February, as
  // 31 + 28 = 59 and 2000 is a leap year. NaN gives the 1970 date.
  check(format_utc,
        {{0, "2000-01-01 12:00:00 UTC"},
         {-43200, "2000-01-01 00:00:00 UTC"},
         {43199.9, "2000-01-01 23:59:59 UTC"},  // fractions are dropped, never rounded up
         {-946728000.0, "1970-01-01 00:00:00 UTC"},
         {59 * 86400.0, "2000-02-29 12:00:00 UTC"},
         {60 * 86400.0, "2000-03-01 12:00:00 UTC"},
         {-63145483200.0, "-001-01-01 00:00:00 UTC"},  // the year before year 0,
         {kNaN, "1970-01-01 00:00:00 UTC"}},
        "format_utc");
  // Absurd times saturate instead of overflowing.
  EXPECT_FALSE(format_utc(1e300).empty());
  // Just the return of some text is checked here, not which date the limit gives.
  EXPECT_FALSE(format_utc(-1e300).empty());
}

TEST(Format, Sliders) {
  EXPECT_EQ(format_slider_2dp(1.234), "1.23");
  EXPECT_EQ(format_slider_percent(0.75), "75%");
  EXPECT_EQ(format_slider_3dp(0.05), "0.050");
  EXPECT_EQ(format_slider_degrees(70), "70 deg");
  EXPECT_EQ(format_slider_ev(0.0), "+0.0 EV");
  // The EV text carries a sign even at zero, and negative zero must take the plus.
  EXPECT_EQ(format_slider_ev(-0.0), "+0.0 EV");
  EXPECT_EQ(format_slider_ev(1.5), "+1.5 EV");
  EXPECT_EQ(format_slider_ev(-2.0), "-2.0 EV");
  EXPECT_EQ(format_slider_multiplier(1.0), "x1.00");
  EXPECT_EQ(format_slider_thousands(90000), "90k");
}

// A negative number that rounds to zero shows no minus sign, in every text
// built on fixed(n); one that rounds away from zero keeps it.
TEST(Format, ANegativeNumberThatRoundsToZeroShowsNoMinus) {
  struct Row {
    // Lambdas without captures convert to this pointer type, which lets format_fixed with a chosen
    // number of decimals share the table with the one-argument formatters.
    std::string (*f)(double);
    double in;
    const char* out;
  };
  const Row rows[] = {
      {[](double x) { return format_fixed(x, 0); }, -0.3, "0"},
      {[](double x) { return format_fixed(x, 0); }, -0.5, "0"},  // the tie goes to the even 0
      {[](double x) { return format_fixed(x, 0); }, -0.0, "0"},
      {[](double x) { return format_fixed(x, 0); }, -0.6, "-1"},
      {[](double x) { return format_fixed(x, 2); }, -0.004, "0.00"},
      {[](double x) { return format_fixed(x, 2); }, -0.006, "-0.01"},
      {[](double x) { return format_fixed(x, 1); }, -10.04, "-10.0"},
      {[](double x) { return format_fixed(x, 1); }, -kInf, "-inf"},
      {format_distance, -0.04, "0.0 m"},
      {format_distance, -0.06, "-0.1 m"},
      {format_distance_imperial, -0.1, "0 ft"},
      {format_duration, -0.01, "0.0 s"},
      {format_light_years, -0.04, "0.0 ly"},
      {format_slider_ev, -0.04, "+0.0 EV"},
      {format_slider_ev, -0.06, "-0.1 EV"},
      {format_slider_ev, kNaN, "NaN EV"},
      {format_slider_degrees, -0.4, "0 deg"},
      {format_slider_2dp, -0.001, "0.00"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.f(r.in), r.out) << r.in;
}

TEST(Format, SpectralType) {
  struct Row {
    double t;
    StarKind kind;
    const char* out;
  };
  // The digit grows as a star cools within its letter: 30000 is O9, and one degree less starts B0.
  // The kind sets the ending, V, III or I, while a white dwarf, black hole or neutron star gets a
  // text without a temperature digit. NaN falls through to M0.
  const Row rows[] = {
      {5772, StarKind::MainSequence, "G2V"},  {30000, StarKind::MainSequence, "O9V"},
      {kNaN, StarKind::MainSequence, "M0V"},  {29999, StarKind::MainSequence, "B0V"},
      {3700, StarKind::MainSequence, "K9V"},  {3699, StarKind::MainSequence, "M0V"},
      {8000, StarKind::WhiteDwarf, "DA"},     {60000, StarKind::MainSequence, "O0V"},
      {1500, StarKind::Giant, "M9III"},       {4500, StarKind::Supergiant, "K4I"},
      {5000, StarKind::BlackHole, "Black hole"}, {5000, StarKind::NeutronStar, "Neutron star"},
  };
  for (const Row& r : rows) EXPECT_EQ(spectral_type(r.t, r.kind), r.out) << r.t;
}

}  // namespace
}  // namespace orvessa
