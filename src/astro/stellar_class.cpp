/*
 * Finds the temperature's band and its place within it for a letter and a digit, which the star's
 * kind then extends or replaces.
 */
#include "astro/stellar_class.h"

#include <algorithm>
#include <cmath>

namespace orvessa {

std::string spectral_type(double t, StarKind kind) {
  struct Band {
    char letter;
    double low, high;
  };
  // Hottest first: the loop takes the first band whose low end t reaches.
  static constexpr Band bands[] = {{'O', 30000, 50000}, {'B', 10000, 30000}, {'A', 7500, 10000},
                                   {'F', 6000, 7500},   {'G', 5200, 6000},   {'K', 3700, 5200}};
  Band band{'M', 2000, 3700};  // also NaN
  for (const Band& b : bands) {
    if (t >= b.low) {
      band = b;
      break;
    }
  }
  // Cooler gives a higher digit: 5772 K is in G, 10 x 228 / 800 = 2.85, cut to G2. The clamp keeps
  // 60000 K at O0.
  double d = 10.0 * (band.high - t) / (band.high - band.low);
  int digit = std::isnan(d) ? 0 : static_cast<int>(std::clamp(d, 0.0, 9.0));
  const std::string letter_digit = std::string(1, band.letter) + static_cast<char>('0' + digit);
  switch (kind) {
    case StarKind::MainSequence: return letter_digit + "V";
    case StarKind::Giant: return letter_digit + "III";
    case StarKind::Supergiant: return letter_digit + "I";
    case StarKind::WhiteDwarf: return std::string("D") + band.letter;
    case StarKind::BlackHole: return "Black hole";
    case StarKind::NeutronStar: return "Neutron star";
  }
  return letter_digit + "V";
}

}  // namespace orvessa
