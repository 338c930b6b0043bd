// Sections: projection; body labels; star labels; deep-sky labels; the
// selection marker.
#include "ui/scene_labels.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "astro/object_identity.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "data/star_catalogue.h"
#include "sim/camera_queries.h"
#include "sim/targets.h"
#include "ui/draw_list.h"
#include "ui/text_draw.h"

namespace orvessa {

namespace {

constexpr double LIGHT_YEAR = 9.4607304725808e15;  // m
constexpr double SMALL_BODY_RANGE = 448793612100.0;  // 3 AU, m
constexpr double MOON_ORBIT_ANGLE = 0.02;            // rad
constexpr Rgba BODY_COLOUR = {0.75f, 0.82f, 0.95f, 0.85f};
constexpr Rgba STAR_COLOUR = {0.6f, 0.7f, 0.85f, 0.7f};
constexpr Rgba DEEP_SKY_COLOUR = {0.75f, 0.62f, 0.9f, 0.75f};
constexpr Rgba RING_COLOUR = {1.0f, 0.8f, 0.35f, 0.9f};
constexpr Rgba SELECTION_NAME_COLOUR = {1.0f, 0.78f, 0.35f, 1.0f};
// The dimmest star that gets a label: apparent size (10^(0.24 b) - 1) x 0.06
// of at least 1.5 px, so b >= log10(26) / 0.24 magnitudes above the limit.
constexpr double MIN_STAR_SIZE = 1.5;

// ---- Projection ---------------------------------------------------------------

struct View {
  const Sim& sim;
  float W = 0.0f, H = 0.0f, s = 1.0f;
  double pixel = 0.0;  // radians per pixel: 2 tan(fov / 2) / H
  std::span<const UiRect> panels;  // no name crosses these
};

struct Screen {
  float x = 0.0f, y = 0.0f;
};

// Where the direction of `v` lands on screen; nothing behind the camera.
std::optional<Screen> project(const View& view, const Vec3d& v) {
  const double d = vlength(v);
  const Vec3d u = d > 0.0 ? vscale(v, 1.0 / d) : Vec3d{};
  const render::Mat4f& m = view.sim.ui_view_proj;  // column-major
  double clip[4];
  for (int r = 0; r < 4; ++r)
    clip[r] = m[0 * 4 + r] * u[0] + m[1 * 4 + r] * u[1] + m[2 * 4 + r] * u[2] + m[3 * 4 + r];
  if (!(clip[3] > 1e-6)) return std::nullopt;
  const double nx = clip[0] / clip[3], ny = clip[1] / clip[3];
  return Screen{static_cast<float>(view.W * (nx * 0.5 + 0.5)), static_cast<float>(view.H * (0.5 - ny * 0.5))};
}

bool strictly_inside(const View& view, const Screen& p) { return p.x > 0 && p.x < view.W && p.y > 0 && p.y < view.H; }

bool overlap(const UiRect& a, const UiRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Writes a name unless it would cross a panel, where it would mix with the
// panel's own lines; true when written.
bool draw_name(const View& view, UiDrawList& list, float x, float y, float z, const Rgba& colour,
               std::string_view text) {
  const UiRect box = text_box(list, x, y, z, text);
  for (const UiRect& panel : view.panels)
    if (overlap(box, panel)) return false;
  draw_text(list, x, y, z, colour, text);
  return true;
}

// The selection is this star: the marker names it.
bool is_selected_star(const Sim& sim, const ObjectId& id) {
  const auto* star = sim.selection ? std::get_if<StarTarget>(&*sim.selection) : nullptr;
  return star && star->star == id;
}

bool is_body_of(const std::optional<Target>& t, const StarSystem& system, size_t index) {
  if (!t) return false;
  const auto* body = std::get_if<BodyTarget>(&*t);
  return body && body->host == system.host && body->index == index;
}

// ---- Body labels --------------------------------------------------------------

bool body_passes_kind_filter(const StarSystem& system, size_t i, const Vec3d& camera, double d,
                             bool marked) {
  const BodyRecord& body = system.bodies[i];
  if (!body.parent) return true;  // the root
  const size_t parent = static_cast<size_t>(*body.parent);
  if (parent != 0) {
    // A moon: labelled while its orbit spans enough of the view.
    if (!body.orbit || parent >= system.positions.size()) return false;
    const double to_parent = vlength(vsub(system.positions[parent], camera));
    return body.orbit->semi_major_axis_m / to_parent > MOON_ORBIT_ANGLE;
  }
  if (is_body_kind_word(body.kind_or_note)) return body.name == "Pluto" || marked || d < SMALL_BODY_RANGE;
  return true;
}

void draw_body_labels(const View& view, UiDrawList& list) {
  const Sim& sim = view.sim;
  const StarSystem& system = *sim.system;
  const Vec3d camera = position_delta(sim.camera, system.origin);
  const size_t n = std::min(system.bodies.size(), system.positions.size());
  const float s = view.s;
  for (size_t i = 0; i < n; ++i) {
    const Vec3d v = vsub(system.positions[i], camera);
    const double d = vlength(v);
    const double px = std::asin(std::min(system.bodies[i].radius_m / d, 1.0)) / view.pixel;
    if (px > 0.3 * view.H) continue;  // it fills much of the view
    const bool marked = is_body_of(sim.selection, system, i) || is_body_of(sim.follow_target, system, i);
    if (!body_passes_kind_filter(system, i, camera, d, marked)) continue;
    // The selection marker names the selected body.
    if (is_body_of(sim.selection, system, i)) continue;
    if (i == 0 && is_selected_star(sim, system.host)) continue;
    if (is_line_of_sight_blocked(sim, v, i)) continue;
    const std::optional<Screen> p = project(view, v);
    if (!p || !(p->x > -50 && p->x < view.W + 50 && p->y > -50 && p->y < view.H + 50)) continue;
    const float o = 4 * s + 0.75f * std::max(static_cast<float>(px), 4 * s);
    draw_name(view, list, p->x + o, p->y - o - 6 * s, 13.0f, BODY_COLOUR, system.bodies[i].name);
  }
}

// ---- Star labels --------------------------------------------------------------

// Built-in stars, and catalogue stars whose code byte allows a label. A
// catalogue index from before a catalogue change may lie beyond the loaded
// catalogue: such a star gets no label.
bool may_get_label(const StarRecord& star, const StarCatalogue* catalogue) {
  switch (star.id.kind) {
    case ObjectKind::Builtin: return true;
    case ObjectKind::Catalogue: {
      if (!catalogue) return false;
      const uint32_t index = star.id.catalogue_index();
      return index < catalogue->star_count() && index < catalogue->flags.size() && (catalogue->flags[index] & 6) != 0;
    }
    default: return false;
  }
}

// Both hold the same object, or both none (owner equality: a control block
// outlives every weak pointer to it, so a new object never takes its place).
bool same_owner(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

void update_candidates(StarLabelCandidates& c, const std::shared_ptr<const StarList>& stars,
                       const std::shared_ptr<const StarCatalogue>& catalogue) {
  const std::weak_ptr<const void> list = stars, cat = catalogue;
  if (same_owner(c.stars, list) && same_owner(c.catalogue, cat)) return;
  c.stars = list;
  c.catalogue = cat;
  c.indices.clear();
  for (size_t i = 0; i < stars->size(); ++i)
    if (may_get_label((*stars)[i], catalogue.get())) c.indices.push_back(static_cast<uint32_t>(i));
}

void draw_star_labels(const View& view, StarLabelCandidates& candidates, UiDrawList& list) {
  const Sim& sim = view.sim;
  update_candidates(candidates, sim.resolved_stars, star_catalogue());
  const StarList& stars = *sim.resolved_stars;
  const Vec3d camera = camera_position_ly(sim);
  const float s = view.s;
  size_t drawn = 0;
  for (const uint32_t i : candidates.indices) {
    const StarRecord& star = stars[i];
    if (sim.system && star.id == sim.system->host) continue;
    if (is_selected_star(sim, star.id)) continue;  // the marker names it
    const Vec3d v = vsub(star.position, camera);
    const double d2 = vlength_sq(v);
    if (!(d2 >= 1e-12)) continue;  // closer than 1e-6 ly
    const double flux = star.visual_luminosity / d2;
    if (!(flux > 0.0)) continue;
    const double b = 2.5 * std::log10(flux / 0.064) + 8.0;
    if (!(b > 0.0) || (std::pow(10.0, 0.24 * b) - 1.0) * 0.06 < MIN_STAR_SIZE) continue;
    if (is_line_of_sight_blocked(sim, vscale(v, LIGHT_YEAR), std::nullopt)) continue;
    const std::optional<Screen> p = project(view, v);
    if (!p || !strictly_inside(view, *p)) continue;
    if (!draw_name(view, list, p->x + 7 * s, p->y - 16 * s, 12.0f, STAR_COLOUR, object_display_name(star))) continue;
    if (++drawn == MAX_STAR_LABELS) return;
  }
}

// ---- Deep-sky labels ----------------------------------------------------------

// A Messier number ("M" and only digits, "M" alone too) or a second name.
bool is_notable(const DsoObject& o) {
  if (o.names.size() >= 2) return true;
  if (o.names.empty()) return false;
  const std::string& name = o.names[0];
  return !name.empty() && name[0] == 'M' &&
         std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void draw_deep_sky_labels(const View& view, UiDrawList& list) {
  const std::shared_ptr<const DsoCatalogue> catalogue = dso_catalogue();
  if (!catalogue) return;
  const Sim& sim = view.sim;
  const Vec3d camera = camera_position_ly(sim);
  const float s = view.s;
  const auto* selected = sim.selection ? std::get_if<DeepSkyTarget>(&*sim.selection) : nullptr;
  size_t drawn = 0;
  for (size_t index = 0; index < catalogue->objects.size(); ++index) {
    const DsoObject& o = catalogue->objects[index];
    if (selected && selected->index == index) continue;  // the marker names it
    const Vec3d v = vsub(o.position, camera);
    const double d = vlength(v);
    const double px = std::atan(o.radius / std::max(d, 1e-9)) / view.pixel;
    if (!(px > (is_notable(o) ? 3.0 : 40.0)) || px > 0.8 * view.H) continue;
    if (is_line_of_sight_blocked(sim, vscale(v, LIGHT_YEAR), std::nullopt)) continue;
    const std::optional<Screen> p = project(view, v);
    if (!p || !strictly_inside(view, *p)) continue;
    const float o_px = std::min(0.7f * static_cast<float>(px), 60 * s) + 4 * s;
    if (!draw_name(view, list, p->x + o_px, p->y - o_px, 12.0f, DEEP_SKY_COLOUR, o.names.empty() ? "?" : o.names[0]))
      continue;
    if (++drawn == MAX_DEEP_SKY_LABELS) return;
  }
}

// ---- The selection marker -----------------------------------------------------

void draw_selection_marker(const View& view, UiDrawList& list) {
  const Sim& sim = view.sim;
  const std::optional<TargetPosition> at = target_position(sim, *sim.selection);
  if (!at) return;
  const Vec3d v = position_delta(at->position, sim.camera);
  const double px = std::asin(std::min(at->radius_m / vlength(v), 1.0)) / view.pixel;
  const std::optional<Screen> p = project(view, v);
  if (!p || !(px < 0.45 * view.H)) return;  // the target fills the view
  const float s = view.s;
  const float m = std::max(1.25f * static_cast<float>(px), 11 * s);
  const float r = 1.5f * s + m;
  push_ring(list, {p->x - r, p->y - r, 2 * r, 2 * r}, 1.5f * s, RING_COLOUR);
  draw_name(view, list, p->x + m + 4 * s, p->y + 0.3f * m, 14.0f, SELECTION_NAME_COLOUR, target_name(sim, *sim.selection));
}

}  // namespace

void draw_scene_labels(const Sim& sim, StarLabelCandidates& candidates, UiDrawList& list, float W, float H, float s,
                       std::span<const UiRect> panels) {
  const View view{sim, W, H, s, 2.0 * std::tan(sim.fov / 2.0) / H, panels};
  if (sim.settings.labels) {
    if (sim.system) draw_body_labels(view, list);
    if (!sim.resolved_stars->empty()) draw_star_labels(view, candidates, list);
    if (sim.settings.deep_sky) draw_deep_sky_labels(view, list);
  }
  if (sim.selection) draw_selection_marker(view, list);
}

}  // namespace orvessa
