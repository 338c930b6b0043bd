#include "sim/body_draws.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "astro/orbit.h"
#include "astro/star_meter.h"
#include "data/catalogue_state.h"
#include "data/data_pack.h"

namespace orvessa {

namespace {

using render::Vec4f;

constexpr double PI = std::numbers::pi;
// The irradiance of one solar luminosity at one light-year, W/m^2: the unit
// of the star sprites' brightness scale.
constexpr double SOLAR_LUMINOSITY_AT_ONE_LY = 3.4033978883049904e-7;
constexpr double STEFAN_BOLTZMANN = 5.670374e-8;  // W m^-2 K^-4
// Bound radius of stars (their glare) and black holes (the lensing region), in radii.
constexpr double STAR_BOUND = 3.0;
constexpr double BLACK_HOLE_BOUND = 30.0;
constexpr float RING_ALBEDO = 0.6f;

Vec4f vec4(double x, double y, double z, double w) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
}
Vec4f vec4(const Vec3d& v, double w) { return vec4(v[0], v[1], v[2], w); }
Vec4f vec4(const Rgb& c, double w) { return {c[0], c[1], c[2], static_cast<float>(w)}; }

// Farthest first; NaN keys last, so the order stays a strict weak one.
bool farther(double a, double b) { return a > b || (!std::isnan(a) && std::isnan(b)); }

struct Draw {
  double key = 0.0;  // camera distance, metres
  render::Body body{};
};

struct Occluder {
  double key = 0.0;  // angular radius seen from the eclipsed body
  Vec4f record{};
};

bool is_emissive(SurfaceKind k) { return k == SurfaceKind::Star || k >= SurfaceKind::BlackHole; }

// Surfaces that can cast an eclipse: everything but stars and black holes.
bool can_occlude(SurfaceKind k) { return k >= SurfaceKind::BarrenRock && k <= SurfaceKind::IceGiant; }

// Rocky worlds reflect less than the banded giants.
double albedo(SurfaceKind k) { return k >= SurfaceKind::BarrenRock && k <= SurfaceKind::Greenhouse ? 0.3 : 0.5; }

// The frame-wide inputs of every record.
struct Frame {
  const StarSystem& system;
  Vec3d camera{};   // metres from the system origin
  Vec3d forward{};  // the view axis
  double time = 0.0;
  double exposure = 0.0;     // exposure x 2^bias
  double pixel_angle = 0.0;  // radians per pixel of the render target
  double animation_time = 0.0;
  const Settings& settings;
  const DataPack* pack = nullptr;
  double sky_gain = 0.0;
  double star_brightness = 0.0;  // with the exposure compensation, as the star pass has it
  double point_dimming = 1.0;    // on the brightness of point images, POINT_EXPOSURE_REFERENCE
  double sigma_limit = MAX_SPRITE_SIGMA;  // the widest point where the resolved stars are many
};

// The light of the root star at body i: direction (unit, world), the star's
// apparent radius (radians) and the irradiance (W/m^2); none for the root and
// for stars and black holes.
struct Sunlight {
  Vec3d direction{};
  double star_angle = 0.0;
  double irradiance = 0.0;
  bool lit = false;
};

Sunlight sunlight(const StarSystem& system, size_t i) {
  const BodyRecord& body = system.bodies[i];
  Sunlight s;
  const double r = vlength(system.positions[i]);
  // A body at the root's centre has no direction to it (positions not yet placed).
  if (i == 0 || is_emissive(body.surface) || !(r > 0.0)) return s;
  const BodyRecord& root = system.bodies[0];
  s.direction = vscale(system.positions[i], -1.0 / r);
  s.star_angle = root.radius_m / r;
  s.irradiance = root.luminosity_w / (4.0 * PI * r * r);
  s.lit = true;
  return s;
}

// The rows of the body's world-to-local rotation.
Mat3d local_rotation(const BodyRecord& body, double time) {
  const BodyAxes a = body_orientation(body, time);
  return {a.zero_longitude, a.pole, a.third};
}

// Up to two bodies that may eclipse the star as seen from body i, the largest
// first: centre in the body's frame in its radii, radius in its radii.
std::array<Vec4f, 2> occluders(const Frame& f, size_t i, const Sunlight& sun, const Mat3d& m, double bound_m) {
  std::array<Vec4f, 2> out{};
  const StarSystem& s = f.system;
  const double radius = s.bodies[i].radius_m;
  // At most one per body of the system; sorted only when there are two or more.
  thread_local std::vector<Occluder> candidates;
  candidates.clear();
  for (size_t j = 0; j < s.bodies.size() && j < s.positions.size(); ++j) {
    if (j == i || !can_occlude(s.bodies[j].surface)) continue;
    const Vec3d d = vsub(s.positions[j], s.positions[i]);
    const double along = vdot(sun.direction, d);
    const double dl = vlength(d);
    if (!(along > 0.0 && dl > 0.0)) continue;
    const double rj = s.bodies[j].radius_m;
    const double aj = std::asin(std::min(rj / dl, 1.0));
    const double separation = std::acos(std::clamp(along / dl, -1.0, 1.0));
    if (!(separation < aj + std::asin(std::min(bound_m / dl, 1.0)) + sun.star_angle)) continue;
    candidates.push_back({aj, vec4(vscale(mat_mul(m, d), 1.0 / radius), rj / radius)});
  }
  if (candidates.size() > 1) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Occluder& a, const Occluder& b) { return farther(a.key, b.key); });
  }
  for (size_t k = 0; k < out.size() && k < candidates.size(); ++k) out[k] = candidates[k].record;
  return out;
}

// The record of body i, or nothing when it is culled.
std::optional<Draw> body_record(const Frame& f, size_t i) {
  const StarSystem& s = f.system;
  const BodyRecord& body = s.bodies[i];
  const BodyAppearance& look = body.appearance;
  const SurfaceKind kind = body.surface;
  const double radius = body.radius_m;
  const bool emissive = is_emissive(kind);

  const Vec3d v = vsub(s.positions[i], f.camera);
  const double dist = std::max(vlength(v), 0.001);
  const Vec3d dir = vscale(v, 1.0 / dist);
  const double ang_px = std::asin(std::min(radius / dist, 1.0)) / f.pixel_angle;
  const Sunlight sun = sunlight(s, i);

  double flux = 0.0;  // W/m^2 at the camera
  if (emissive) {
    flux = body.luminosity_w / (4.0 * PI * dist * dist);
  } else {
    const double phase = std::acos(std::clamp(vdot(sun.direction, vscale(dir, -1.0)), -1.0, 1.0));
    const double lambert = ((PI - phase) * std::cos(phase) + std::sin(phase)) / PI;
    flux = (radius / dist) * (radius / dist) * sun.irradiance * albedo(kind) * lambert;
  }
  // Only light the host sends back is dimmed with the adaptation to the
  // host's light; a star's or a disc's own light stays on the star scale.
  // The dimming goes on the point's brightness, after the star scale: that
  // scale grows as the flux to the power 0.6, and a flux taken down 700
  // times would leave the point only 50 times fainter.
  const double dimming = emissive ? 1.0 : f.point_dimming;
  PointImage point =
      point_image(flux / SOLAR_LUMINOSITY_AT_ONE_LY, f.sky_gain, f.star_brightness * dimming, f.sigma_limit);

  if (!emissive && ang_px < 0.3 && point.brightness < 0.003) return std::nullopt;
  if (!emissive && dist > 4.0 * radius && vdot(f.forward, dir) < -0.2) return std::nullopt;
  // The light reaching the camera, summed over the image at this exposure.
  point = limit_point_image(point, flux * f.exposure / (f.pixel_angle * f.pixel_angle), ang_px, f.sigma_limit);

  double bound = STAR_BOUND;
  if (kind == SurfaceKind::BlackHole) {
    bound = BLACK_HOLE_BOUND;
  } else if (kind != SurfaceKind::Star) {
    bound = 1.3 * look.relief_m / radius + 1.0;
    if (look.atmosphere) bound = std::max(bound, look.atmosphere->top_height_m / radius + 1.0);
    if (look.ring) bound = std::max(bound, 1.02 * look.ring->outer_radius_m / radius);
  }

  Draw draw;
  draw.key = dist;
  render::Body& b = draw.body;
  b.ring = {};
  b.ring_col = {};
  if (look.ring) {
    const Ring& ring = *look.ring;
    b.ring = vec4(ring.inner_radius_m / radius, ring.outer_radius_m / radius, ring.opacity, 1.0);
    b.ring_col = vec4(ring.colour, RING_ALBEDO);
  }

  double extra_x = 0.0, extra_y = 0.0;
  if (kind == SurfaceKind::Star) {
    const double t = body.temperature_k;
    extra_x = STEFAN_BOLTZMANN * t * t * t * t / PI * f.exposure;
    extra_y = t;
  } else if (kind == SurfaceKind::BlackHole) {
    extra_y = LENSING_STEPS[std::min<uint32_t>(f.settings.lensing_quality, 3)];
    if (look.ring) {
      const double ri = look.ring->inner_radius_m, ro = look.ring->outer_radius_m;
      extra_x = body.luminosity_w / (2.0 * PI * PI * (ro * ro - ri * ri)) * f.exposure;
    }
  }

  const Mat3d m = local_rotation(body, f.time);
  double map_index = 0.0;
  b.col0 = vec4(look.colours[0], look.sea_level);
  if (f.pack && look.map_slot && *look.map_slot < f.pack->textures.size()) {
    const PackTexture& entry = f.pack->textures[*look.map_slot];
    map_index = *look.map_slot + 1.0;
    double lights = entry.aux ? 1.0 : 0.0;
    if (!f.settings.city_lights) lights = std::min(lights, 0.5);
    b.col0 = vec4(entry.gain, entry.clouds && f.settings.clouds ? 1.0 : 0.0, lights, 0.0);
    if (look.ring && entry.ring) b.ring[3] = 2.0f;
  }

  b.center = vec4(dir, dist / (bound * radius));
  b.info = vec4(bound, static_cast<int>(kind), look.seed, ang_px);
  // |o|^2 - 1 for the camera o in radii, factored so that it keeps its digits
  // a few metres above a surface.
  b.rot0 = vec4(m[0], (radius + dist) * (dist - radius) / (radius * radius));
  b.rot1 = vec4(m[1], dist / radius);
  b.rot2 = vec4(m[2], f.animation_time);
  b.cam = vec4(vscale(mat_mul(m, vsub(f.camera, s.positions[i])), 1.0 / radius), look.relief_m / radius);
  b.light = sun.lit ? vec4(mat_mul(m, sun.direction), sun.irradiance * f.exposure) : vec4(0.0, 1.0, 0.0, 0.0);
  b.light_col = vec4(s.bodies[0].appearance.colours[0], sun.star_angle);
  b.col1 = vec4(look.colours[1], f.settings.clouds ? look.cloud_coverage : 0.0f);
  b.col2 = vec4(look.colours[2], look.ice_caps);
  const double lights = f.settings.city_lights ? look.city_lights : 0.0f;
  if (const std::optional<Atmosphere>& a = look.atmosphere) {
    b.atmo0 = vec4(a->top_height_m / radius, a->rayleigh_scale_height_m / radius, a->mie_scale_height_m / radius,
                   a->mie_beta * radius);
    b.atmo1 = vec4(a->rayleigh_beta[0] * radius, a->rayleigh_beta[1] * radius, a->rayleigh_beta[2] * radius, lights);
    b.atmo2 = vec4(a->mie_colour, look.craters);
  } else {
    b.atmo0 = {};
    b.atmo1 = vec4(0.0, 0.0, 0.0, lights);
    b.atmo2 = vec4(1.0, 1.0, 1.0, look.craters);
  }
  b.extra = vec4(extra_x, extra_y, point.sigma, map_index);
  b.cloud_col = vec4(look.cloud_colour, point.brightness);
  b.occ0 = b.occ1 = {};
  if (sun.lit && f.settings.eclipses) {
    const std::array<Vec4f, 2> occ = occluders(f, i, sun, m, bound * radius);
    b.occ0 = occ[0];
    b.occ1 = occ[1];
  }
  return draw;
}

}  // namespace

PointImage point_image(double flux, double sky_gain, double star_brightness, double sigma_limit) {
  const double intensity = star_intensity(flux);
  if (!(intensity > 0.0)) return {};
  const double b = std::max(sky_gain, 0.05) * star_brightness * intensity;
  return {b, std::min(sprite_sigma(b), sigma_limit)};
}

PointImage limit_point_image(PointImage p, double light, double ang_px, double sigma_limit) {
  if (!(p.brightness > 0.0) || ang_px >= 2.0) return p;  // no point image past two pixels
  const double t = std::clamp((ang_px - 0.1) / 0.6, 0.0, 1.0);
  const double near = t * t * (3.0 - 2.0 * t);
  // The light a sprite holds, 2 pi sigma^2 b, grows with b: the brightness
  // whose sprite holds `light` by bisection on log b.
  auto sigma = [&](double b) { return std::min(sprite_sigma(b), sigma_limit); };
  auto held = [&](double b) { return 2.0 * PI * sigma(b) * sigma(b) * b; };
  if (near <= 0.0 || held(p.brightness) <= light) return p;
  double lo = std::log(1e-12), hi = std::log(p.brightness);
  for (int k = 0; k < 60; ++k) {
    const double mid = 0.5 * (lo + hi);
    (held(std::exp(mid)) > light ? hi : lo) = mid;
  }
  // Between a tenth of a pixel and 0.7 pixels the limit comes in by degrees, in magnitudes.
  const double b = std::exp(std::log(p.brightness) + near * (lo - std::log(p.brightness)));
  return {b, sigma(b)};
}

void build_body_draws(Sim& sim) {
  sim.body_draws.clear();
  if (!sim.system) return;
  const StarSystem& system = *sim.system;
  const size_t count = std::min(system.bodies.size(), system.positions.size());
  if (count == 0) return;
  const std::shared_ptr<const DataPack> pack = current_data_pack();
  double animation_time = std::fmod(sim.time, 1e6);
  if (animation_time < 0.0) animation_time += 1e6;
  const double pixel_angle = 2.0 * std::tan(sim.fov / 2.0) / sim.render_size[1];
  const Frame frame{.system = system,
                    .camera = position_delta(sim.camera, system.origin),
                    .forward = quat_rotate(sim.orientation, {0.0, 0.0, -1.0}),
                    .time = sim.time,
                    .exposure = sim.exposure * std::exp2(sim.exposure_bias),
                    .pixel_angle = pixel_angle,
                    .animation_time = animation_time,
                    .settings = sim.settings,
                    .pack = pack.get(),
                    .sky_gain = sim.sky_gain,
                    .star_brightness = sim.star_brightness * std::exp2(sim.exposure_bias),
                    .point_dimming = std::min(1.0, sim.exposure / POINT_EXPOSURE_REFERENCE),
                    .sigma_limit = crowded_sigma(sim.star_meter.density(), pixel_angle)};

  thread_local std::vector<Draw> draws;  // lives for the frame; keeps its room
  draws.clear();
  for (size_t i = 0; i < count; ++i) {
    if (std::optional<Draw> d = body_record(frame, i)) draws.push_back(*d);
  }
  std::stable_sort(draws.begin(), draws.end(), [](const Draw& a, const Draw& b) { return farther(a.key, b.key); });
  for (const Draw& d : draws) sim.body_draws.push_back(d.body);
}

}  // namespace orvessa
