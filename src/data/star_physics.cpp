#include "data/star_physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvessa {

namespace {

// exp(-0.5 ((l - mu) / s)^2) with s chosen by the side of mu.
double lobe(double l, double mu, double below, double above) {
  const double s = l < mu ? below : above;
  const double d = (l - mu) / s;
  return std::exp(-0.5 * d * d);
}

// The bolometric correction (V band) as fitted over giants, supergiants and
// the hotter dwarfs: a polynomial per range of x = log10 T.
double fitted_bolometric_correction(double x) {
  if (x < 3.7) {
    return -19053.7291496456 + x * (15514.4866764412 + x * (-4212.78819301717 + x * 381.476328422343));
  }
  if (x < 3.9) {
    return -37051.0203809015 +
           x * (38567.2629965804 + x * (-15065.1486316025 + x * (2617.24637119416 + x * -170.623810323864)));
  }
  return -118115.450538963 +
         x * (137145.973583929 +
              x * (-63623.3812100225 + x * (14741.2923562646 + x * (-1705.87278406872 + x * 78.873172180499))));
}

// Below about 3,200 K the fit's cubic runs away (-5.0 mag at 3,000 K, -10 at
// 2,560 K, -24 at 2,000 K), which would make a cool giant thousands to
// millions of times too bright. It is held at its value at 3,162 K, about
// -3.9 mag, a late M giant's.
constexpr double FIT_COOLEST_LOG_T = 3.5;

// Red dwarfs lose far more of their light to molecular bands in V than giants
// of their temperature: below 3,900 K the fit makes them up to a hundred times
// too bright. Their correction follows published M dwarfs instead (V
// magnitude, parallax and measured bolometric luminosity: Lalande 21185, Gl 15
// A, Barnard's Star, Ross 128, Gl 1002, Gl 1061, Proxima Centauri, Wolf 359,
// VB 10, TRAPPIST-1), linear between these points, from the fit's own value at
// 3,900 K down, and held below the coolest of them.
constexpr double DWARF_TABLE_TOP_K = 3900.0;
struct CorrectionPoint {
  double t;   // K
  double bc;  // mag
};
constexpr CorrectionPoint COOL_DWARF_CORRECTION[] = {
    {3550.0, -1.55}, {3200.0, -2.45}, {3000.0, -3.70}, {2800.0, -4.45}, {2550.0, -5.45}};

double cool_dwarf_bolometric_correction(double t) {
  CorrectionPoint upper{DWARF_TABLE_TOP_K, fitted_bolometric_correction(std::log10(DWARF_TABLE_TOP_K))};
  for (const CorrectionPoint& lower : COOL_DWARF_CORRECTION) {
    if (t >= lower.t) return lower.bc + (t - lower.t) / (upper.t - lower.t) * (upper.bc - lower.bc);
    upper = lower;
  }
  return upper.bc;
}

// `t` is the star's temperature (at least 500 K); dwarfs are every class code
// but giants (1), supergiants (2) and white dwarfs (3).
double bolometric_correction(double t, uint8_t class_code) {
  const bool dwarf = class_code == 0 || class_code > 3;
  if (dwarf && t < DWARF_TABLE_TOP_K) return cool_dwarf_bolometric_correction(t);
  return fitted_bolometric_correction(std::clamp(std::log10(std::min(t, 60000.0)), FIT_COOLEST_LOG_T, 100.0));
}

}  // namespace

Rgb blackbody_color(double t) {
  double X = 0, Y = 0, Z = 0;
  for (int i = 0; i <= 80; ++i) {
    const double l = 380.0 + 5.0 * i;
    const double lm = l * 1e-9;
    const double planck = 1.0 / (std::pow(lm, 5) * (std::exp(0.01438777 / (lm * t)) - 1.0));
    const double xbar = 0.362 * lobe(l, 442.0, 16.0, 26.7) + 1.056 * lobe(l, 599.8, 37.9, 31.0) -
                        0.065 * lobe(l, 501.1, 20.4, 26.2);
    const double ybar = 0.286 * lobe(l, 530.9, 16.3, 31.1) + 0.821 * lobe(l, 568.8, 46.9, 40.5);
    const double zbar = 1.217 * lobe(l, 437.0, 11.8, 36.0) + 0.681 * lobe(l, 459.0, 26.0, 13.8);
    X += planck * xbar;
    Y += planck * ybar;
    Z += planck * zbar;
  }
  double r = std::max(3.2406 * X - 1.5372 * Y - 0.4986 * Z, 0.0);
  double g = std::max(-0.9689 * X + 1.8758 * Y + 0.0415 * Z, 0.0);
  double b = std::max(0.0557 * X - 0.2040 * Y + 1.0570 * Z, 0.0);
  const double m = std::max({r, g, b, 1e-30});
  r /= m;
  g /= m;
  b /= m;
  // Saturation raised by a quarter about the luma.
  const double h = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  auto boost = [h](double c) { return static_cast<float>(std::clamp(h + 1.25 * (c - h), 0.0, 1.0)); };
  Rgb out = {boost(r), boost(g), boost(b)};
  const float n = std::max({out[0], out[1], out[2], 1e-6f});
  for (float& c : out) c /= n;
  return out;
}

void build_star_colour_table(std::array<Rgb, STAR_COLOUR_TABLE_SIZE>& table) {
  for (size_t k = 0; k < STAR_COLOUR_TABLE_SIZE; ++k) {
    table[k] = blackbody_color(std::exp(STAR_COLOUR_LN_MIN + (static_cast<double>(k) / 511.0) * STAR_COLOUR_LN_RANGE));
  }
}

const std::array<Rgb, STAR_COLOUR_TABLE_SIZE>& STAR_COLOUR_TABLE() {
  // Built by the first caller while concurrent callers wait; never destroyed.
  static const auto* table = [] {
    auto* t = new std::array<Rgb, STAR_COLOUR_TABLE_SIZE>();
    build_star_colour_table(*t);
    return t;
  }();
  return *table;
}

Rgb star_colour(double t) {
  const auto& table = STAR_COLOUR_TABLE();
  double u = (std::log(std::clamp(t, 1000.0, 60000.0)) - STAR_COLOUR_LN_MIN) / STAR_COLOUR_LN_RANGE * 511.0;
  if (std::isnan(u)) u = 0.0;  // a NaN temperature must not index out of range
  u = std::clamp(u, 0.0, 511.0);
  const size_t k = static_cast<size_t>(std::floor(u));
  const size_t k2 = std::min<size_t>(k, 510) + 1;
  const float f = static_cast<float>(u - static_cast<double>(k));
  Rgb out;
  for (int c = 0; c < 3; ++c) out[c] = table[k][c] + f * (table[k2][c] - table[k][c]);
  return out;
}

StarRecord star_physics(const StarCatalogue& cat, uint32_t i, const ExoplanetCatalogue* hosts) {
  const double t = std::max(static_cast<double>(cat.temperatures[i]), 500.0);
  const double mv = static_cast<double>(cat.abs_magnitudes[i]) / 1000.0;
  const double l = std::pow(10.0, -0.4 * (mv + bolometric_correction(t, cat.classes[i]) - 4.74));

  StarRecord s;
  switch (cat.classes[i]) {
    case 1:
      s.mass = std::clamp(1.0 + 0.4 * std::max(std::log10(l), 0.0), 0.8, 6.0);
      s.kind = StarKind::Giant;
      break;
    case 2:
      s.mass = std::clamp(std::pow(l / 1.4, 0.2857142857142857), 8.0, 60.0);
      s.kind = StarKind::Supergiant;
      break;
    case 3:
      s.mass = 0.6;
      s.kind = StarKind::WhiteDwarf;
      break;
    default:
      s.kind = StarKind::MainSequence;
      if (l < 0.033) {
        s.mass = std::max(std::pow(l / 0.23, 0.4347826086956522), 0.08);
      } else if (l < 16) {
        s.mass = std::pow(l, 0.25);
      } else {
        s.mass = std::pow(l / 1.4, 0.2857142857142857);
      }
  }
  const double ts = t / 5772.0;
  s.radius = std::max(std::sqrt(l) / (ts * ts), 0.005);
  // A planet host's own mass and radius, measured, stand above the modelled ones.
  if (hosts) {
    if (const auto host = hosts->systems.find(i); host != hosts->systems.end()) {
      s.mass = host->second.mass.value_or(s.mass);
      s.radius = host->second.radius.value_or(s.radius);
    }
  }
  s.id = ObjectId::catalogue(i);
  s.luminosity = l;
  s.temperature = t;
  s.position = star_galactic_position(cat.positions, i);
  s.visual_luminosity = cat.luminosities[i];
  s.color = star_colour(t);
  return s;
}

StarRecord place_star(const BuiltinStar& row, uint16_t row_index) {
  StarRecord s;
  const double d = row.distance_ly;
  if (d <= 0) {
    s.position = SUN_POSITION_LY;
  } else if (std::strcmp(row.name, "Sagittarius A*") == 0) {
    s.position = {0.0, 0.0, 0.0};
  } else {
    const double ra = (row.ra_hours * 15.0) * 0.017453292519943295;
    const double dec = row.dec_degrees * 0.017453292519943295;
    const Vec3d v = equatorial_direction(ra, dec);
    auto dot = [&](const Vec3d& g) { return g[0] * v[0] + g[1] * v[1] + g[2] * v[2]; };
    const double gx = dot(GALACTIC_G1), gy = dot(GALACTIC_G2), gz = dot(GALACTIC_G3);
    s.position = {-gy * d, gz * d + SUN_POSITION_LY[1], SUN_POSITION_LY[2] - gx * d};
  }
  s.id = ObjectId::builtin(row_index);
  s.kind = star_kind_from_byte(row.kind);
  s.mass = row.mass;
  s.radius = row.radius;
  s.luminosity = row.luminosity;
  s.temperature = row.temperature;
  s.visual_luminosity = row.luminosity;
  s.color = blackbody_color(row.temperature);
  return s;
}

}  // namespace orvessa
