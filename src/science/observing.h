#pragma once
// Positional astronomy and time keeping for an observer: the run functions of
// OBSERVING_TOOLS and the sidereal-time and horizon helpers they share. Angles
// are in degrees throughout.
#include <span>

#include "base/result.h"
#include "science/calculator.h"

namespace orvessa {

// The observing family's own count and range check against entry `position`
// of OBSERVING_TOOLS.
Status validate_observing_inputs(std::span<const double> values, size_t position);

// Greenwich mean sidereal time in [0, 360) for a Julian date in 2300000-2700000.
Result<double> mean_sidereal_time_deg(double julian_date);

struct HorizontalPosition {
  double altitude_deg = 0.0;
  double azimuth_deg = 0.0;  // north 0, east 90; 0 where undefined
  double hour_angle_deg = 0.0;  // in [-180, 180)
  double lmst_deg = 0.0;
  double gmst_deg = 0.0;
  bool azimuth_defined = false;
};

Result<HorizontalPosition> equatorial_to_horizontal(double ra_deg, double dec_deg, double latitude_deg,
                                                    double east_longitude_deg, double julian_date);

Result<CalcOutput> calc_altaz(std::span<const double> x);
Result<CalcOutput> calc_galactic(std::span<const double> x);
Result<CalcOutput> calc_ecliptic(std::span<const double> x);
Result<CalcOutput> calc_julian(std::span<const double> x);
Result<CalcOutput> calc_airmass(std::span<const double> x);
Result<CalcOutput> calc_synodic(std::span<const double> x);
Result<CalcOutput> calc_separation(std::span<const double> x);

}  // namespace orvessa
