// The registry of the seven observing tools: inputs, sources and assumptions.
#include "science/calc_constants.h"
#include "science/observing.h"
#include "science/reference_table.h"

namespace orvessa {

namespace {

using calc::DAY;
// Builds the table that ties each observing tool's identifier and texts to its input fields, its
// sources and the function that runs it. The run functions read their values by field position and
// look up their own entry by index, so the order of fields and of entries is part of the contract
// with them. They expect values in the displayed units, such as degrees and days. The ranges here
// are the first barrier; rules that depend on several fields are checked by the run functions.
constexpr double DEG = calc::RAD_PER_DEG;

// The field order is the argument order of equatorial_to_horizontal. The date limits repeat those
// of mean_sidereal_time_deg, and widening them here alone would let dates through that it then
// refuses.
constexpr std::array<InputSpec, 5> ALTAZ{{
    {"mean_ra_rad", "Mean-of-date right ascension", "deg", 101.287155, 0, 360, DEG},
    {"mean_dec_rad", "Mean-of-date declination", "deg", -16.716116, -90, 90, DEG},
    {"observer_lat_rad", "Observer latitude", "deg N", 59.3293, -90, 90, DEG},
    {"observer_lon_rad", "Observer longitude", "deg E", 18.0686, -180, 180, DEG},
    {"julian_date", "Julian date (UT1 approx. UTC)", "JD", 2451545, 2300000, 2700000, 1},
}};
// The default direction is the origin of Galactic coordinates, so it gives a latitude near 0 and a
// longitude at 0 or just short of 360.
constexpr std::array<InputSpec, 2> GALACTIC{{
    {"ra_rad", "J2000 right ascension", "deg", 266.4051, 0, 360, DEG},
    {"dec_rad", "J2000 declination", "deg", -28.936175, -90, 90, DEG},
}};
// The default is the northernmost point of the ecliptic, which gives longitude 90 and latitude
// very near 0.
constexpr std::array<InputSpec, 2> ECLIPTIC{{
    {"ra_rad", "J2000 right ascension", "deg", 90, 0, 360, DEG},
    {"dec_rad", "J2000 declination", "deg", 23.439279444444, -90, 90, DEG},
}};
// The day limit lies just below 32 so that a time late on the 31st fits. Shorter months, leap
// years and whole-number years and months are left to calc_julian. The defaults give JD 2451545.0.
constexpr std::array<InputSpec, 3> JULIAN{{
    {"calendar_year", "Gregorian year", "year", 2000, 1600, 2600, 1},
    {"calendar_month", "Month", "1-12", 1, 1, 12, 1},
    {"calendar_day", "Day + UTC fraction", "day", 1.5, 1, 31.999999999, DAY},
}};
// The lower limit keeps the altitude above the horizon, as calc_airmass requires.
constexpr std::array<InputSpec, 1> AIRMASS{{
    {"altitude_rad", "Apparent altitude above horizon", "deg", 45, 0.01, 90, DEG},
}};
// Positive lower limits keep zero out of the period formula. Two equal periods pass these ranges
// and are refused in calc_synodic.
constexpr std::array<InputSpec, 2> SYNODIC{{
    {"orbit_period_s", "First sidereal period", "days", 365.25636, 1e-6, 1e9, DAY},
    {"other_period_s", "Second sidereal period", "days", 686.98, 1e-6, 1e9, DAY},
}};
// Both positions are right ascension then declination, first position first; swapping them changes
// the position angle but not the separation. The defaults straddle 0 degrees and give a separation
// of 2 degrees.
constexpr std::array<InputSpec, 4> SEPARATION{{
    {"ra_rad", "First right ascension", "deg", 359, 0, 360, DEG},
    {"dec_rad", "First declination", "deg", 0, -90, 90, DEG},
    {"other_ra_rad", "Second right ascension", "deg", 1, 0, 360, DEG},
    {"other_dec_rad", "Second declination", "deg", 0, -90, 90, DEG},
}};

// These lists, like the field arrays above, have static storage, so a reference to them from the
// table stays valid for the whole run.
constexpr std::array<SourceRef, 2> SIDEREAL_SOFA{refs::USNO_SIDEREAL, refs::IAU_SOFA};
constexpr std::array<SourceRef, 2> HIPPARCOS_SOFA{refs::HIPPARCOS_FRAMES, refs::IAU_SOFA};
constexpr std::array<SourceRef, 1> SOFA{refs::IAU_SOFA};
constexpr std::array<SourceRef, 2> JULIAN_SIDEREAL{refs::USNO_JULIAN_DATE, refs::USNO_SIDEREAL};
constexpr std::array<SourceRef, 1> AIR_MASS{refs::AIR_MASS_PAPER};
constexpr std::array<SourceRef, 1> FACT_SHEET{refs::NASA_FACT_SHEET};
constexpr std::array<SourceRef, 2> SEPARATION_SOFA{refs::ANGULAR_SEPARATION_DOC, refs::IAU_SOFA};

}  // namespace

// The entries must stay in the order of the Tool enum in observing.cpp: ECLIPTIC is 2 there and
// the third entry here. Swapping two tools with different field counts makes both refuse their
// input, but a swap of the Galactic and ecliptic entries would go unnoticed, as their ranges are
// equal. A new tool needs an enum value at the same place and a larger array size. constinit makes
// the table ready before any dynamic initialisation runs.
constinit const std::array<CalculatorSpec, 7> OBSERVING_TOOLS{{
    {"observing_altaz", "Altitude, azimuth and sidereal time", "Observing",
     "Convert equatorial coordinates to a geometric local sky position and plot one day of altitude.", ALTAZ,
     SIDEREAL_SOFA,
     "Mean sidereal time; UT1 is approximated by UTC. Enter mean-of-date RA/Dec manually; selected-object J2000 "
     "coordinates are not used for these fields. Only a matching Julian-date preset may be applied. J2000 coordinates "
     "are not precessed. No nutation, aberration, refraction, horizon or proper motion corrections. This is a "
     "geometric planning illustration, not a pointing ephemeris.",
     calc_altaz},
    {"observing_galactic", "Equatorial to Galactic coordinates", "Coordinates",
     "Rotate J2000/ICRS-like equatorial coordinates into the conventional Galactic frame.", GALACTIC, HIPPARCOS_SOFA,
     "Fixed conventional J2000 equatorial-to-Galactic rotation. No precession, proper motion or apparent-position "
     "corrections. Longitude is undefined exactly at a Galactic pole.",
     calc_galactic},
    {"observing_ecliptic", "Equatorial to mean ecliptic J2000", "Coordinates",
     "Rotate equatorial coordinates using a fixed J2000 mean obliquity.", ECLIPTIC, SOFA,
     "Fixed IAU 2006 J2000 mean obliquity 84381.406 arcseconds. Ignores frame bias, precession, nutation and proper "
     "motion. This simple rotation is not a high-precision ICRS-to-apparent-ecliptic transformation.",
     calc_ecliptic},
    {"observing_julian", "Gregorian date, JD and sidereal time", "Time",
     "Convert a Gregorian date with a fractional UTC day to JD, MJD and a Julian epoch.", JULIAN, JULIAN_SIDEREAL,
     "Proleptic Gregorian calendar, years 1600-2600. Fractional day 0.5 means 12:00 UTC. JD starts at noon; MJD starts "
     "at midnight. Leap seconds, TT/TDB and DUT1 are not modeled; GMST uses UT1 approximately equal to UTC.",
     calc_julian},
    {"observing_airmass", "Optical air mass", "Observing",
     "Estimate the optical atmospheric path length relative to the zenith.", AIRMASS, AIR_MASS,
     "Kasten-Young 1989 standard-atmosphere optical approximation, above the horizon only. Supply apparent (refracted) "
     "altitude; this calculator does not apply refraction. Does not predict extinction, seeing, clouds, weather or "
     "observability. Low-altitude values are especially sensitive to local conditions and refraction.",
     calc_airmass},
    {"observing_synodic", "Two-orbit synodic period", "Orbits",
     "Calculate the repeat interval of relative mean orbital longitude for two prograde orbits.", SYNODIC, FACT_SHEET,
     "Constant mean motions, prograde coplanar orbits about the same primary. 1/S = abs(1/P1 - 1/P2). Not a "
     "calendar-date prediction of a conjunction, opposition or transit; equal periods have no finite synodic interval.",
     calc_synodic},
    {"observing_separation", "Sky separation and position angle", "Coordinates",
     "Measure great-circle angular separation between two equatorial directions.", SEPARATION, SEPARATION_SOFA,
     "Both coordinates must share the same frame and epoch. Uses a unit sphere, not a physical 3-D distance. Position "
     "angle is east from north at the first position and is undefined for coincident/antipodal directions or an exact "
     "equatorial pole.",
     calc_separation},
}};

}  // namespace orvessa
