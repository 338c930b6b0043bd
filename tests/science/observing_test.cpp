// The observing tools against the worked values published with them and
// against published Julian dates and sidereal time.
#include "science/observing.h"

#include <gtest/gtest.h>

#include "science/calc_expect.h"

namespace orvessa {
namespace {

using testing::error_of;
using testing::run_on;

constexpr const char* BELOW_HORIZON =
    "The geometric direction is on or below the horizon. Terrain and refraction are not modeled.";

TEST(Observing, DefaultsGiveThePublishedValues) {
  testing::check_edge_cases({
      {"observing_altaz", {}, {"-45.560", "23.920", "19.9019", "-10.8505", "18.6974"}},
      {"observing_galactic", {}, {"4.7e-5", "-7.9e-5"}},
      {"observing_galactic", {192.85948, 27.12825}, {"0", "90.000000"}},
      {"observing_ecliptic", {}, {"90.000000000", "0.000000000", "23.439279444444445"}},
      {"observing_julian", {}, {"2451545", "51544.5", "0", "2000", "280.46061837", "18.697375"}},
      {"observing_airmass", {}, {"1.4126", "45"}},
      {"observing_airmass", {0.01}, {"37.771"}},
      {"observing_airmass", {90}, {"0.99971", "0"}},
      {"observing_synodic", {}, {"779.94", "2.1353", "0.46158"}},
      {"observing_separation", {}, {"2", "120", "7200", "0.034907", "90"}},
      // Angles past 180 degrees, worked out apart in calculator_values.py
      // (Galactic from the pole's coordinates, ecliptic from tan(lambda), the
      // sky position by rotating into east-north-up).
      {"observing_galactic", {100, 10}, {"202.7335", "2.0319"}},
      {"observing_ecliptic", {200, -30}, {"210.042155", "-19.932952"}},
      {"observing_altaz", {101.287155, -16.716116, 59.3293, 18.0686, 2451545.6}, {"2.34486", "230.69976"}},
      {"observing_separation", {1, 0, 359, 0}, {"2", "", "", "", "270"}},
      // Off the equator: Arcturus to Spica, 32.7930 deg apart (Meeus,
      // Astronomical Algorithms, example 17.a); the position angle from Spica's
      // direction projected on the east and north directions at Arcturus.
      {"observing_separation", {213.9154, 19.1825, 201.2983, -11.1614}, {"32.7930", "", "", "", "203.3084"}},
      // Away from J2000: 2024-03-20 12:00 UTC.
      {"observing_julian", {2024, 3, 20.5}, {"2460390", "60389.5", "764208000", "2024.2162902122"}},
  });
}

TEST(Observing, PublishedJulianDatesAndSiderealTime) {
  struct Case {
    double year, month, day, jd;
    const char* source;
  };
  const Case cases[] = {
      {1957, 10, 4.81, 2436116.31, "Sputnik 1 launch, Meeus, Astronomical Algorithms, example 7.a"},
      {1600, 1, 1.0, 2305447.5, "Meeus, Astronomical Algorithms, table of Julian days"},
      {2000, 1, 1.5, 2451545.0, "J2000.0"},
  };
  for (const Case& c : cases) {
    Result<CalcOutput> out = run_on("observing_julian", {c.year, c.month, c.day});
    ASSERT_TRUE(out.ok()) << c.source;
    EXPECT_NEAR(out->rows[0].value, c.jd, 1e-8) << c.source;
  }
  // USNO: GMST = 18.697374558 h + 24.06570982441908 h x (JD - 2451545.0).
  Result<double> gmst = mean_sidereal_time_deg(2451545.0);
  ASSERT_TRUE(gmst.ok());
  EXPECT_NEAR(*gmst / 15.0, 18.697374558, 1e-9);
  Result<double> later = mean_sidereal_time_deg(2451545.0 + 10.0);
  ASSERT_TRUE(later.ok());
  EXPECT_NEAR(*later / 15.0, std::fmod(18.697374558 + 24.06570982441908 * 10.0, 24.0), 1e-6);
  // Meeus, Astronomical Algorithms, examples 12.a and 12.b: 1987 April 10 at
  // 0h and at 19h21m00s UT, 13 years from J2000, where the term in T^2
  // is 6e-6 degrees.
  struct Sidereal {
    double jd, degrees;
  };
  for (const Sidereal c : {Sidereal{2446895.5, 197.693195}, Sidereal{2446896.30625, 128.7378734}}) {
    Result<double> then = mean_sidereal_time_deg(c.jd);
    ASSERT_TRUE(then.ok());
    EXPECT_NEAR(*then, c.degrees, 5e-7) << "JD " << c.jd;
  }
  EXPECT_EQ(mean_sidereal_time_deg(2700000.5).error(), "The mean sidereal approximation supports JD 2300000-2700000.");
}

TEST(Observing, NotesFollowTheGeometry) {
  Result<CalcOutput> altaz = run_on("observing_altaz");
  ASSERT_TRUE(altaz.ok());
  EXPECT_EQ(altaz->notes, std::vector<std::string>{BELOW_HORIZON});
  EXPECT_EQ(altaz->plots.at(0).points.size(), 97u);
  EXPECT_EQ(altaz->plots[0].points.back().x, 24.0);

  // At the last supported date only the first curve point remains.
  Result<CalcOutput> at_limit = run_on("observing_altaz", {101.287155, -16.716116, 59.3293, 18.0686, 2700000});
  ASSERT_TRUE(at_limit.ok());
  EXPECT_EQ(at_limit->plots.at(0).points.size(), 1u);
  EXPECT_EQ(at_limit->notes.back(), "The altitude curve stops at the supported Julian-date limit.");

  // A star in the zenith: altitude 90, azimuth undefined, both notes in order.
  Result<HorizontalPosition> zenith = equatorial_to_horizontal(280.46061837, 45, 45, 0, 2451545.0);
  ASSERT_TRUE(zenith.ok());
  EXPECT_NEAR(zenith->altitude_deg, 90.0, 1e-6);
  EXPECT_FALSE(zenith->azimuth_defined);
  EXPECT_EQ(zenith->azimuth_deg, 0.0);
  Result<CalcOutput> nadir = run_on("observing_altaz", {100.46061837, -45, 45, 0, 2451545.0});
  ASSERT_TRUE(nadir.ok());
  EXPECT_EQ(nadir->notes, (std::vector<std::string>{"Azimuth is undefined at zenith/nadir; the displayed 0 is a convention.",
                                                   BELOW_HORIZON}));

  Result<CalcOutput> pole = run_on("observing_galactic", {192.85948, 27.12825});
  ASSERT_TRUE(pole.ok());
  EXPECT_EQ(pole->notes, std::vector<std::string>{
                             "Galactic longitude is undefined at the pole and becomes ill-conditioned nearby."});
  Result<CalcOutput> ecliptic_pole = run_on("observing_ecliptic", {270, 66.560720555556});
  ASSERT_TRUE(ecliptic_pole.ok());
  EXPECT_EQ(ecliptic_pole->notes, std::vector<std::string>{
                                      "Ecliptic longitude is undefined at the pole and becomes ill-conditioned nearby."});

  Result<CalcOutput> low = run_on("observing_airmass", {0.01});
  ASSERT_TRUE(low.ok());
  EXPECT_EQ(low->notes, std::vector<std::string>{
                            "Low-altitude air mass is especially uncertain; this is not an extinction or visibility "
                            "estimate."});
  const std::vector<PlotPoint>& curve = low->plots.at(0).points;
  ASSERT_EQ(curve.size(), 180u);
  EXPECT_EQ(curve.front().x, 0.5);
  EXPECT_EQ(curve.back().x, 90.0);
  // Kasten-Young on the curve (sec z would give 114.6 at 0.5 degrees).
  EXPECT_TRUE(testing::matches_printed(curve[0].y, "31.34903"));
  EXPECT_EQ(curve[19].x, 10.0);
  EXPECT_TRUE(testing::matches_printed(curve[19].y, "5.586036"));
  // The caution is for altitudes below 10 degrees.
  Result<CalcOutput> five = run_on("observing_airmass", {5});
  ASSERT_TRUE(five.ok());
  EXPECT_EQ(five->notes.size(), 1u);
  Result<CalcOutput> ten = run_on("observing_airmass", {10});
  ASSERT_TRUE(ten.ok());
  EXPECT_TRUE(ten->notes.empty());

  // From the pole the position angle is undefined: four rows and the note.
  Result<CalcOutput> from_pole = run_on("observing_separation", {0, 90, 10, 20});
  ASSERT_TRUE(from_pole.ok());
  EXPECT_EQ(from_pole->rows.size(), 4u);
  EXPECT_EQ(from_pole->notes, std::vector<std::string>{
                                  "Position angle is undefined for coincident/antipodal directions or at the first "
                                  "equatorial pole."});
  Result<CalcOutput> antipodal = run_on("observing_separation", {10, 20, 190, -20});
  ASSERT_TRUE(antipodal.ok());
  EXPECT_NEAR(antipodal->rows[0].value, 180.0, 1e-10);
  EXPECT_EQ(antipodal->rows.size(), 4u);
}

TEST(Observing, CalendarChecks) {
  struct Case {
    std::vector<double> in;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {{1900, 2, 29.5}, "The day is outside this Gregorian month; check leap years and the day fraction."},
      {{2000, 2, 29.5}, nullptr},
      {{2001, 4, 31}, "The day is outside this Gregorian month; check leap years and the day fraction."},
      {{2001, 4, 30.999}, nullptr},
      {{2000.5, 1, 1}, "Year and month must be whole numbers."},
      {{2000.5, 1.5, 1}, "Year and month must be whole numbers."},
      {{2000, 1.5, 1}, "Year and month must be whole numbers."},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of("observing_julian", c.in), c.error ? c.error : "(success)");
  EXPECT_EQ(error_of("observing_synodic", {686.98, 686.98}), "Equal periods have no finite synodic interval.");
}

TEST(Observing, OwnInputCheckWording) {
  EXPECT_EQ(error_of("observing_airmass", {0}), "Apparent altitude above horizon must be between 0.01 and 90 deg.");
  EXPECT_EQ(error_of("observing_altaz", {101, -16, 59, 180.5, 2451545}),
            "Observer longitude must be between -180 and 180 deg E.");
  EXPECT_EQ(error_of("observing_synodic", {1e-7, 1}), "First sidereal period must be between 0.000001 and 1000000000 days.");
  EXPECT_EQ(error_of("observing_julian", {2000, 1, std::nan("")}), "Day + UTC fraction must be between 1 and 31.999999999 day.");
  const double too_few[] = {45, 1};
  EXPECT_EQ(validate_observing_inputs(too_few, 4).error(), "Fill every observing input field.");
  // The positional checks keep their own sentences when called directly.
  EXPECT_EQ(equatorial_to_horizontal(361, 0, 0, 0, 2451545).error(),
            "Right ascension must be 0-360 degrees and declination -90 to 90 degrees.");
  EXPECT_EQ(equatorial_to_horizontal(0, 0, 91, 0, 2451545).error(),
            "Observer latitude must be -90 to 90 degrees and east longitude -180 to 180 degrees.");
}

}  // namespace
}  // namespace orvessa
