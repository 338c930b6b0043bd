/*
 * Turns uniform random draws into single stars whose mass, radius, luminosity and temperature fit
 * their class, then uses the same sampler to measure how often the bright classes pass
 * LUMINOUS_STAR_LIMIT. Main-sequence classes draw a mass and derive the rest from it; the others
 * draw some quantities directly. The caller's generator state is the only thing carried between
 * calls, so the order and number of draws decide every later star.
 */
#include "astro/star_sampling.h"

#include <cmath>

#include "base/splitmix.h"

namespace orvessa {

namespace {

constexpr double T_SUN = 5772.0;

// A power-law initial mass function of slope 2.35 between two class limits:
// lo = m_min^-1.35 and span = m_min^-1.35 - m_max^-1.35.
double imf_mass(double u, double lo, double span) { return std::pow(lo - u * span, -0.7407407407407407); }

SampledStar main_sequence(double m) {
  SampledStar s;
  s.mass = m;
  if (m < 0.43) {
    // The four luminosity laws nearly meet at their limits: at mass 2 the quartic gives 16 and the
    // next law about 15.8.
    s.luminosity = 0.23 * std::pow(m, 2.3);
  } else if (m < 2.0) {
    s.luminosity = m * m * m * m;
  } else if (m < 55.0) {
    s.luminosity = 1.4 * std::pow(m, 3.5);
  } else {
    s.luminosity = 32000.0 * m;
  }
  s.radius = m < 1.0 ? std::pow(m, 0.8) : std::pow(m, 0.57);
  // Stefan-Boltzmann solved for temperature, so mass 1 gives luminosity 1, radius 1 and exactly
  // T_SUN.
  s.temperature = T_SUN * std::pow(s.luminosity / (s.radius * s.radius), 0.25);
  s.kind = StarKind::MainSequence;
  return s;
}

// Luminosity from temperature and radius (Stefan-Boltzmann in solar units).
double stefan_boltzmann(double temperature, double radius) {
  const double t = temperature / T_SUN;
  return t * t * t * t * radius * radius;
}

}  // namespace

SampledStar sample_star(uint64_t& state, uint8_t star_class) {
  const double u1 = splitmix_unit(state);
  switch (star_class) {
    // At u1 = 0 this gives 16 solar masses, at u1 = 1 it gives 60; classes 1 to 6 continue
    // downwards without gaps to 0.08.
    case 0: return main_sequence(imf_mass(u1, 0.023683071351724965, 0.01970661873316102));
    case 1: return main_sequence(imf_mass(u1, 0.3672856428071103, 0.3436025714553853));
    case 2: return main_sequence(imf_mass(u1, 0.6349319066644709, 0.26764626385736057));
    case 3: return main_sequence(1.04 + 0.36 * u1);
    case 4: return main_sequence(0.8 + 0.24 * u1);
    case 5: return main_sequence(0.45 + 0.35 * u1);
    case 6: return main_sequence(std::exp(-2.5257286443082556 + 1.7272209480904839 * u1));  // 0.08 x 5.625^u
    case 7: {  // white dwarf
      const double u2 = splitmix_unit(state);
      const double u3 = splitmix_unit(state);
      SampledStar s;
      s.radius = 0.008 + 0.007 * u1;
      s.temperature = std::exp(8.411832675758411 + 2.184802057337662 * u2);  // 4500 x (40000/4500)^u
      s.mass = 0.5 + 0.6 * u3;
      s.luminosity = stefan_boltzmann(s.temperature, s.radius);
      s.kind = StarKind::WhiteDwarf;
      return s;
    }
    case 8: {  // giant
      const double u2 = splitmix_unit(state);
      const double u3 = splitmix_unit(state);
      const double u4 = splitmix_unit(state);
      SampledStar s;
      // u1 only picks the branch: nine in ten giants get radii of 6 to 20, the rest 20 to 80.
      s.radius = u1 < 0.9 ? std::exp(1.791759469228055 + 1.2039728043259361 * u2)   // 6 x (10/3)^u
                          : std::exp(2.995732273553991 + 1.3862943611198906 * u2);  // 20 x 4^u
      s.temperature = 3400.0 + 1900.0 * u3;
      s.mass = 0.9 + 3.1 * u4;
      s.luminosity = stefan_boltzmann(s.temperature, s.radius);
      s.kind = StarKind::Giant;
      return s;
    }
    case 10: {  // stellar black hole
      const double u2 = splitmix_unit(state);
      SampledStar s;
      s.mass = std::exp(1.6094379124341003 + 1.791759469228055 * u1);  // 5 x 6^u
      // The Schwarzschild radius 2GM/c^2 in solar radii.
      s.radius = s.mass * 1.33486e-10 * 1.98847e30 / 8.987551787368176e16 / 6.957e8;
      // Drawn on its own, not from radius and temperature. The top of the range, 250, stays below
      // LUMINOUS_STAR_LIMIT.
      s.luminosity = std::exp(-3.912023005428146 + 9.433483923290392 * u2);  // 0.02 x 12500^u
      s.temperature = 9000.0;
      s.kind = StarKind::BlackHole;
      return s;
    }
    default: {  // 9 and anything above 10: supergiant
      const double u2 = splitmix_unit(state);
      const double u3 = splitmix_unit(state);
      SampledStar s;
      s.temperature = std::exp(8.131530710604252 + 2.241960471177611 * u1);  // 3400 x (32000/3400)^u
      // Never below about 10000, which lets the streamer fall back on class 9 for a star sure to
      // be luminous.
      s.luminosity = std::exp(9.210340371976184 + 3.6888794541139363 * u2);   // 10000 x 40^u
      s.mass = 9.0 + 31.0 * u3;
      const double t = s.temperature / T_SUN;
      // Stefan-Boltzmann solved for radius: twice T_SUN and luminosity 10000 give 100 / 4 = 25.
      s.radius = std::sqrt(s.luminosity) / (t * t);
      s.kind = StarKind::Supergiant;
      return s;
    }
  }
}

LuminousClassStats build_luminous_class_stats() {
  constexpr int DRAWS = 4000;
  uint64_t state = 0x8988831f2f65ebdcULL;
  LuminousClassStats stats;
  for (const auto& row : STAR_CLASS_FRACTIONS) {
    // The skipped classes cannot reach the limit: class 2 ends near luminosity 19 at 2.1 solar
    // masses, and white dwarfs stay below 1.
    if (row.star_class != 0 && row.star_class != 1 && row.star_class != 8 && row.star_class != 9) continue;
    int count = 0;
    for (int i = 0; i < DRAWS; ++i) {
      if (sample_star(state, row.star_class).luminosity >= LUMINOUS_STAR_LIMIT) ++count;
    }
    const double share = static_cast<double>(count) * row.fraction / DRAWS;
    stats.classes.push_back({row.star_class, share});
    stats.total_share += share;
  }
  return stats;
}

}  // namespace orvessa
