#include "sim/scene_assembly.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "astro/galaxy_model.h"
#include "sim/body_draws.h"
#include "sim/camera_queries.h"
#include "sim/exposure_meter.h"
#include "sim/orbit_lines.h"
#include "sim/terrain_clearance.h"

namespace orvessa {

namespace {

constexpr double PI = std::numbers::pi;

// Black holes within this many radii of the camera keep the sky bright.
constexpr double BLACK_HOLE_RULE_RADII = 2000.0;

// The least sky gain near a black hole, where the sky is as dense as near
// the Sun.
constexpr double BLACK_HOLE_SKY_GAIN = 0.7;

// The sky's mean radiance (at brightness 1) up to which the black-hole gain
// holds in full. In a denser part of the galaxy the resolved stars crowd in
// with it, and their sprites at that gain add up to a white screen; there
// the gain is lowered by the ratio.
constexpr double BLACK_HOLE_SKY_MEAN = 20.0;

render::Vec4f vec4(double x, double y, double z, double w) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
}

}  // namespace

ExposureTarget exposure_target(const Sim& sim) {
  double irradiance = 0.0;
  bool black_hole_near = false;
  double disc_radiance = 0.0;  // 0: no disc
  if (sim.system && !sim.system->bodies.empty() && !sim.system->positions.empty()) {
    const StarSystem& system = *sim.system;
    const BodyRecord& root = system.bodies[0];
    const Vec3d c = position_delta(sim.camera, system.origin);
    const Vec3d to_root = vsub(system.positions[0], c);
    const double d = vlength(to_root);
    if (root.surface == SurfaceKind::BlackHole) {
      if (const auto& ring = root.appearance.ring) {
        const double ri = ring->inner_radius_m, ro = ring->outer_radius_m;
        disc_radiance = root.luminosity_w / (2.0 * PI * PI * (ro * ro - ri * ri));
      }
      black_hole_near = d < BLACK_HOLE_RULE_RADII * root.radius_m;
    } else {
      irradiance = root.luminosity_w / (4.0 * PI * std::max(d * d, 1.0));
    }
    const size_t n = std::min(system.bodies.size(), system.positions.size());
    if (n > 1 && d > 0.0) {
      // A body between the camera and the root dims the light 33-fold.
      const Vec3d dir = vscale(to_root, 1.0 / d);
      for (size_t i = 1; i < n; ++i) {
        const Vec3d q = vsub(system.positions[i], c);
        const double t = vdot(q, dir);
        const double r = 1.002 * system.bodies[i].radius_m;
        if (t > 0.0 && t <= d && vlength_sq(q) - t * t < r * r) {
          irradiance *= 0.03;
          break;
        }
      }
    }
    irradiance *= 0.3;
  }
  double target = 0.25 / (irradiance / PI + 0.001);
  if (black_hole_near && disc_radiance > 0.0) {
    const double disc_target = 1.2 / disc_radiance;
    if (!std::isnan(disc_target)) target = std::min(target, disc_target);
  }
  // What is on screen may ask for less: where no body lights the scene the
  // rule above asks for the most the exposure goes to.
  target = std::min(target, metered_exposure(sim));
  return {target, black_hole_near};
}

double metered_exposure(const Sim& sim) {
  const double tan_half = std::tan(sim.fov / 2.0);
  const MeterView view{.forward = quat_rotate(sim.orientation, {0.0, 0.0, -1.0}),
                       .right = quat_rotate(sim.orientation, {1.0, 0.0, 0.0}),
                       .up = quat_rotate(sim.orientation, {0.0, 1.0, 0.0}),
                       .tan_half_height = tan_half,
                       .aspect = sim.viewport[0] / sim.viewport[1],
                       .pixel_angle = 2.0 * tan_half / sim.render_size[1]};
  // The sky on screen, as it was drawn: held under its ceiling, from where
  // the camera was then.
  const double sky_radiance =
      sim.shown_sky ? sky_toward(sim.shown_sky->level, view.forward) * sim.shown_sky->brightness : 0.0;
  const double gain = metered_gain(stars_on_screen(sim.star_meter, view), sky_radiance, sim.star_brightness,
                                   view.pixel_angle, crowded_sigma(sim.star_meter.density(), view.pixel_angle));
  return exposure_of(gain);
}

render::Mat4f view_projection(const Quat& orientation, double fov, double aspect) {
  // V: world to camera axes, the rotation by the conjugate orientation. Its
  // columns are the images of the world axes.
  const Quat inv = quat_conjugate(orientation);
  double v[3][3];
  for (int c = 0; c < 3; ++c) {
    Vec3d axis{};
    axis[c] = 1.0;
    const Vec3d col = quat_rotate(inv, axis);
    for (int r = 0; r < 3; ++r) v[r][c] = col[r];
  }
  const double f = 1.0 / std::tan(fov / 2.0);
  render::Mat4f m{};
  auto set = [&](int row, int col, double value) { m[4 * col + row] = static_cast<float>(value); };
  for (int c = 0; c < 3; ++c) {
    set(0, c, f / aspect * v[0][c]);
    set(1, c, f * v[1][c]);
    set(3, c, -v[2][c]);  // clip w = -z: the distance along the view axis
  }
  set(2, 3, 0.001);  // clip z: 0.001 for points, 0 for directions
  return m;
}

render::Mat4f invert_matrix(const render::Mat4f& m) {
  render::Mat4f inv;
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (!(std::fabs(det) > 1e-30f)) return render::Mat4f{};
  const float s = 1.0f / det;
  for (float& x : inv) x *= s;
  return inv;
}

void assemble_scene(Sim& sim, double dt) {
  apply_terrain_clearance(sim);

  const Vec3d camera_ly = camera_position_ly(sim);
  // How far the camera travels before the sky looks different enough to draw anew.
  double galactic_part = 0.001 * vlength(camera_ly);
  if (std::isnan(galactic_part)) galactic_part = 0.02 * sim.star_set_radius;
  const double sky_distance = std::max({0.02 * sim.star_set_radius, galactic_part, 0.5});
  // The sky estimate marches the galaxy model; it is taken again only over
  // the distance that changes the sky, not every frame.
  if (!sim.sky_estimate || !(vlength(vsub(camera_ly, sim.sky_estimate_at)) <= sky_distance)) {
    sim.sky_estimate = sky_level(camera_ly, sim.star_set_radius);
    sim.sky_estimate_at = camera_ly;
  }

  // Eye adaptation and the sky gain.
  const ExposureTarget target = exposure_target(sim);
  if (sim.settings.auto_exposure)
    sim.exposure = std::exp(std::log(sim.exposure) +
                            (std::log(target.target) - std::log(sim.exposure)) * (1.0 - std::exp(-2.5 * dt)));
  sim.sky_gain = sky_gain_of(sim.exposure);
  if (target.black_hole_near && sim.sky_gain < BLACK_HOLE_SKY_GAIN)
    sim.sky_gain =
        std::max(sim.sky_gain, BLACK_HOLE_SKY_GAIN * std::min(1.0, BLACK_HOLE_SKY_MEAN / sim.sky_estimate->mean));

  // Ask for a new sky cube once the camera has travelled far from the last one.
  if (vlength(vsub(camera_ly, sim.sky_camera)) > sky_distance) sim.sky_moved = true;

  // The scene uniform.
  const double render_w = sim.render_size[0], render_h = sim.render_size[1];
  const double tan_half = std::tan(sim.fov / 2.0);
  render::Globals& g = sim.globals;
  g.view_proj = view_projection(sim.orientation, sim.fov, sim.viewport[0] / sim.viewport[1]);
  g.inv_view_proj = invert_matrix(g.view_proj);
  double hidden_star = -1.0;  // the sprite of the active system's own star is not drawn
  if (sim.system && !sim.star_index.empty())
    if (std::optional<uint32_t> i = sim.star_index.find(*sim.resolved_stars, sim.system->host)) hidden_star = *i;
  const Vec3d rel = vsub(camera_ly, sim.star_set_center);
  g.cam_stars = vec4(rel[0], rel[1], rel[2], hidden_star);
  g.screen = vec4(render_w, render_h, 1.0 / render_w, 1.0 / render_h);
  double wrapped = std::fmod(sim.time, 3600.0);
  if (wrapped < 0.0) wrapped += 3600.0;
  const double exposure_scaled = sim.exposure * std::exp2(sim.exposure_bias);
  // The exposure compensation reaches the sky too: without it the sky's own
  // gain ignores the [ and ] keys, and a bright sky cannot be darkened.
  g.params = vec4(wrapped, exposure_scaled, sim.sky_gain * std::exp2(sim.exposure_bias), sim.star_brightness);
  g.params2 = vec4(8.0, 2.0 * tan_half / render_h, tan_half,
                   sim.settings.terrain_quality + 4.0 * sim.settings.atmo_quality);
  sim.ui_view_proj = g.view_proj;

  // The deep-sky uniform, relative to the Sun.
  const Vec3d from_sun = vsub(camera_ly, SUN_POSITION_LY);
  sim.dso_uniform.cam = vec4(from_sun[0], from_sun[1], from_sun[2], sim.settings.deep_sky ? sim.settings.dso_brightness : 0.0);
  sim.dso_uniform.params = vec4(1.5, 0.0, 0.0, 0.0);  // minimum sprite size, pixels

  // The star instances come with each star set (see receive_star_batches).

  sim.body_draws.clear();
  sim.line_vertices.clear();
  if (!sim.system) return;
  build_body_draws(sim);
  if (sim.show_orbits) build_orbit_lines(sim);
}

}  // namespace orvessa
