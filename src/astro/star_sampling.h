#pragma once
// Drawing procedural stars: the share of each star class among newly drawn
// stars, one physically consistent star of a class, and how often the bright
// classes yield luminous stars (which sizes the streamer's luminous layer).
#include <array>
#include <cstdint>
#include <vector>

#include "astro/star_record.h"

namespace orvessa {

struct StarClassFraction {
  uint8_t star_class;
  double fraction;
};

// Classes 0-6 main sequence from O to M, 7 white dwarfs, 8 giants, 9
// supergiants, 10 stellar black holes. The fractions sum to 1.00029, not 1:
// draws are always made against the actual sum.
inline constexpr std::array<StarClassFraction, 11> STAR_CLASS_FRACTIONS = {{
    {0, 0.00003},
    {1, 0.0013},
    {2, 0.006},
    {3, 0.029},
    {4, 0.072},
    {5, 0.115},
    {6, 0.715},
    {7, 0.055},
    {8, 0.0065},
    {9, 0.00006},
    {10, 0.0003},
}};

// Procedural stars of this luminosity or more (solar units) belong to the
// luminous layer, the others to the near layer.
inline constexpr double LUMINOUS_STAR_LIMIT = 300.0;

struct SampledStar {
  double mass = 0.0;         // solar masses
  double radius = 0.0;       // solar radii
  double luminosity = 0.0;   // solar luminosities
  double temperature = 0.0;  // K
  StarKind kind = StarKind::MainSequence;
};

// One star of a class, advancing the generator state by a fixed number of
// draws per class (1 for classes 0-6, 2 for 10, 3 for 7 and 9, 4 for 8).
// Classes above 10 draw a supergiant.
SampledStar sample_star(uint64_t& state, uint8_t star_class);

// For each class that can yield stars of at least LUMINOUS_STAR_LIMIT, the
// share of all stars that are of that class and that luminous.
struct LuminousClassShare {
  uint8_t star_class;
  double share;
};

struct LuminousClassStats {
  std::vector<LuminousClassShare> classes;  // classes 0, 1, 8 and 9, in table order; never empty
  double total_share = 0.0;                 // W, the sum of the shares
};

// Samples each bright class 4000 times from a fixed generator state. Built
// once at start-up, then shared read-only with the star streamer.
LuminousClassStats build_luminous_class_stats();

}  // namespace orvessa
