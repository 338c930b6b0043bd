// Sections: projection; names and their places; body labels; star labels;
// deep-sky labels; the selection marker; placing the names.
#include "ui/scene_labels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "astro/object_identity.h"
#include "astro/star_meter.h"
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
// A sprite's light (scene brightness, before tone mapping) from which it
// plainly shows on a dark sky: a quarter of full brightness on screen.
constexpr double SPRITE_VISIBLE_LEVEL = 0.05;
// The halo of a sprite, as the stars shader draws it: 0.03 b / (1 + r^2 / sigma^2).
constexpr double SPRITE_HALO = 0.03;
// A star body's glare is drawn at full strength out to this many radii.
constexpr double STAR_GLARE_RADII = 0.6 * 3.0;

// ---- Projection ---------------------------------------------------------------

struct View {
  const Sim& sim;
  float W = 0.0f, H = 0.0f, s = 1.0f;
  double pixel = 0.0;  // radians per pixel: 2 tan(fov / 2) / H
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

// ---- Names and their places ------------------------------------------------------

enum class NameKind : uint8_t { Body, Star, DeepSky };

// A name that may be written beside its object. Names are gathered first and
// placed afterwards, the more important first: one that would cross a placed
// name, or a panel, gives way.
struct Name {
  NameKind kind = NameKind::Body;
  std::string text;
  float x = 0.0f, y = 0.0f, z = 0.0f;  // where draw_text puts it
  Rgba colour{};
  UiRect box;  // what it covers
  // Importance within its kind, the larger first: a followed body, then
  // angular size for bodies; brightness for stars and deep-sky objects.
  double rank = 0.0;
  Vec3d offset{};                   // metres from the camera to the object
  Screen at;                        // where the object lands on screen
  std::optional<size_t> own_body;   // the body named, which does not hide itself
};

// The name of the object at `at`, written at (x, y).
Name make_name(const UiDrawList& list, NameKind kind, std::string text, const Screen& at, float x, float y, float z,
               const Rgba& colour, double rank, const Vec3d& offset, std::optional<size_t> own_body = std::nullopt) {
  const UiRect box = text_box(list, x, y, z, text);
  return Name{kind, std::move(text), x, y, z, colour, box, rank, offset, at, own_body};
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

void gather_body_names(const View& view, const UiDrawList& list, std::vector<Name>& names) {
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
    const std::optional<Screen> p = project(view, v);
    if (!p || !(p->x > -50 && p->x < view.W + 50 && p->y > -50 && p->y < view.H + 50)) continue;
    const float o = 4 * s + 0.75f * std::max(static_cast<float>(px), 4 * s);
    // The followed body before all others; then the larger on screen.
    const double rank = marked ? std::numeric_limits<double>::infinity() : px;
    names.push_back(make_name(list, NameKind::Body, system.bodies[i].name, *p, p->x + o, p->y - o - 6 * s, 13.0f,
                              BODY_COLOUR, rank, v, i));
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

// How far from its centre a star's sprite stands out of a dark sky, in
// window pixels: where its light, core and halo as the stars shader draws
// them, falls to SPRITE_VISIBLE_LEVEL, no farther than the sprite's square.
// The sprites are drawn at the scene's render size and scaled to the window.
double sprite_radius(const Sim& sim, double flux) {
  const double b = star_intensity(flux) * sim.sky_gain * std::exp2(sim.exposure_bias) * sim.star_brightness;
  if (!(b > SPRITE_VISIBLE_LEVEL)) return 0.0;
  const double pixel_angle = 2.0 * std::tan(sim.fov / 2.0) / sim.render_size[1];
  const double sigma = std::min(sprite_sigma(b), crowded_sigma(sim.star_meter.density(), pixel_angle));
  const double s2 = sigma * sigma;
  const auto light = [b, s2](double r) { return b * (std::exp(-r * r / (2.0 * s2)) + SPRITE_HALO / (1.0 + r * r / s2)); };
  double radius = 5.0 * sigma + 1.5;  // the sprite's square ends there
  if (light(radius) < SPRITE_VISIBLE_LEVEL) {
    // The light falls with the distance from the centre: halve the interval.
    double inside = 0.0;
    for (int i = 0; i < 40; ++i) {
      const double r = 0.5 * (inside + radius);
      (light(r) >= SPRITE_VISIBLE_LEVEL ? inside : radius) = r;
    }
  }
  return radius * sim.viewport[1] / sim.render_size[1];
}

void gather_star_names(const View& view, StarLabelCandidates& candidates, const UiDrawList& list,
                       std::vector<Name>& names) {
  const Sim& sim = view.sim;
  update_candidates(candidates, sim.resolved_stars, star_catalogue());
  const StarList& stars = *sim.resolved_stars;
  const Vec3d camera = camera_position_ly(sim);
  const float s = view.s;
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
    const std::optional<Screen> p = project(view, v);
    if (!p || !strictly_inside(view, *p)) continue;
    // Beside the sprite, not on it: the name's corner nearest the star lies
    // on the sprite's edge, and never nearer than for the faintest star.
    const auto clear = static_cast<float>(std::sqrt(0.5) * sprite_radius(sim, flux));
    const float x = p->x + std::max(7 * s, clear), y = p->y - std::max(16 * s, clear + 12 * s);
    names.push_back(
        make_name(list, NameKind::Star, object_display_name(star), *p, x, y, 12.0f, STAR_COLOUR, flux, vscale(v, LIGHT_YEAR)));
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

void gather_deep_sky_names(const View& view, const UiDrawList& list, std::vector<Name>& names) {
  const std::shared_ptr<const DsoCatalogue> catalogue = dso_catalogue();
  if (!catalogue) return;
  const Sim& sim = view.sim;
  const Vec3d camera = camera_position_ly(sim);
  const float s = view.s;
  const auto* selected = sim.selection ? std::get_if<DeepSkyTarget>(&*sim.selection) : nullptr;
  for (size_t index = 0; index < catalogue->objects.size(); ++index) {
    const DsoObject& o = catalogue->objects[index];
    if (selected && selected->index == index) continue;  // the marker names it
    const Vec3d v = vsub(o.position, camera);
    const double d = vlength(v);
    const double px = std::atan(o.radius / std::max(d, 1e-9)) / view.pixel;
    if (!(px > (is_notable(o) ? 3.0 : 40.0)) || px > 0.8 * view.H) continue;
    const std::optional<Screen> p = project(view, v);
    if (!p || !strictly_inside(view, *p)) continue;
    const float o_px = std::min(0.7f * static_cast<float>(px), 60 * s) + 4 * s;
    // Brightness from here: the catalogue's magnitude is the one seen from the Sun.
    const double magnitude = o.distance > 0.0 ? o.magnitude + 5.0 * std::log10(std::max(d, 1e-9) / o.distance)
                                              : o.magnitude;
    names.push_back(make_name(list, NameKind::DeepSky, o.names.empty() ? "?" : o.names[0], *p, p->x + o_px, p->y - o_px,
                              12.0f, DEEP_SKY_COLOUR, -magnitude, vscale(v, LIGHT_YEAR)));
  }
}

// ---- The selection marker -----------------------------------------------------

// The ring around the selection and the name beside it.
struct Marker {
  UiRect ring;
  float thickness = 0.0f;
  std::optional<Name> name;  // absent where it would cross a panel
};

std::optional<Marker> selection_marker(const View& view, const UiDrawList& list, std::span<const UiRect> panels) {
  const Sim& sim = view.sim;
  const std::optional<TargetPosition> at = target_position(sim, *sim.selection);
  if (!at) return std::nullopt;
  const Vec3d v = position_delta(at->position, sim.camera);
  const double px = std::asin(std::min(at->radius_m / vlength(v), 1.0)) / view.pixel;
  const std::optional<Screen> p = project(view, v);
  if (!p || !(px < 0.45 * view.H)) return std::nullopt;  // the target fills the view
  const float s = view.s;
  const float m = std::max(1.25f * static_cast<float>(px), 11 * s);
  const float r = 1.5f * s + m;
  Marker marker{{p->x - r, p->y - r, 2 * r, 2 * r}, 1.5f * s, std::nullopt};
  Name name = make_name(list, NameKind::Body, target_name(sim, *sim.selection), *p, p->x + m + 4 * s, p->y + 0.3f * m,
                        14.0f, SELECTION_NAME_COLOUR, 0.0, v);
  if (std::none_of(panels.begin(), panels.end(),
                   [&name](const UiRect& panel) { return rects_overlap(name.box, panel); }))
    marker.name = std::move(name);
  return marker;
}

// ---- Placing the names -----------------------------------------------------------

// A body of the active system as a disc on screen.
struct Disc {
  Screen centre;
  double radius = 0.0;    // pixels
  double distance = 0.0;  // metres from the camera
  size_t body = 0;
};

// The discs of the bodies that show as discs (two pixels of radius and more,
// where the disc has replaced the point image), in front of the camera. A
// star shows as far as its glare is drawn at full strength: the body shader
// fades it out between 0.6 and 1 times its bound of 3 radii.
std::vector<Disc> body_discs(const View& view) {
  std::vector<Disc> discs;
  const Sim& sim = view.sim;
  if (!sim.system) return discs;
  const StarSystem& system = *sim.system;
  const Vec3d camera = position_delta(sim.camera, system.origin);
  const size_t n = std::min(system.bodies.size(), system.positions.size());
  for (size_t i = 0; i < n; ++i) {
    const Vec3d v = vsub(system.positions[i], camera);
    const double d = vlength(v);
    const BodyRecord& body = system.bodies[i];
    const double r = body.radius_m * (body.surface == SurfaceKind::Star ? STAR_GLARE_RADII : 1.0);
    if (!(d > r)) continue;  // around the camera: the line of sight decides
    const double px = std::asin(r / d) / view.pixel;
    if (!(px >= 2.0)) continue;
    if (const std::optional<Screen> p = project(view, v)) discs.push_back({*p, px, d, i});
  }
  return discs;
}

bool inside_disc(const Screen& p, const Disc& disc) {
  const double dx = p.x - disc.centre.x, dy = p.y - disc.centre.y;
  return dx * dx + dy * dy < disc.radius * disc.radius;
}

bool crosses_disc(const UiRect& box, const Disc& disc) {
  const double x = std::clamp<double>(disc.centre.x, box.x, box.x + box.w);
  const double y = std::clamp<double>(disc.centre.y, box.y, box.y + box.h);
  const double dx = x - disc.centre.x, dy = y - disc.centre.y;
  return dx * dx + dy * dy < disc.radius * disc.radius;
}

// Hidden by a nearer body of the active system: the line of sight to the
// object passes through it, the object lies on its disc on screen, or the
// name would be written over the disc, where it would read as the disc's own.
bool hidden_by_a_body(const Sim& sim, const Name& name, std::span<const Disc> discs) {
  const double distance = vlength(name.offset);
  for (const Disc& disc : discs)
    if (disc.body != name.own_body && disc.distance < distance &&
        (inside_disc(name.at, disc) || crosses_disc(name.box, disc)))
      return true;
  return is_line_of_sight_blocked(sim, name.offset, name.own_body);
}

size_t cap_of(NameKind kind) {
  switch (kind) {
    case NameKind::Star: return MAX_STAR_LABELS;
    case NameKind::DeepSky: return MAX_DEEP_SKY_LABELS;
    case NameKind::Body: break;
  }
  return SIZE_MAX;  // bodies are few
}

// The names that get their place, in gathering order. Bodies go first, then
// stars, then deep-sky objects, each kind from its most important name down;
// a name gives way to a panel, to a name placed before it and to a name of
// the same text (one label per object, where a catalogue lists a pair under
// one name), and is left out when a nearer body hides its object or its
// place; the stars and deep-sky objects stop at their caps.
std::vector<size_t> place_names(const View& view, const std::vector<Name>& names, std::span<const UiRect> panels,
                                const std::optional<Name>& reserved) {
  const std::vector<Disc> discs = body_discs(view);
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&names](size_t a, size_t b) {
    const Name &x = names[a], &y = names[b];
    if (x.kind != y.kind) return x.kind < y.kind;
    return x.rank > y.rank || (!std::isnan(x.rank) && std::isnan(y.rank));  // NaN last
  });
  std::vector<UiRect> taken(panels.begin(), panels.end());
  std::vector<std::string_view> texts;
  if (reserved) {
    taken.push_back(reserved->box);
    texts.push_back(reserved->text);
  }
  std::array<size_t, 3> count{};
  std::vector<size_t> placed;
  for (const size_t i : order) {
    const Name& name = names[i];
    size_t& n = count[static_cast<size_t>(name.kind)];
    if (n >= cap_of(name.kind)) continue;
    if (std::find(texts.begin(), texts.end(), name.text) != texts.end()) continue;
    if (std::any_of(taken.begin(), taken.end(), [&name](const UiRect& r) { return rects_overlap(name.box, r); }))
      continue;
    if (hidden_by_a_body(view.sim, name, discs)) continue;
    taken.push_back(name.box);
    texts.push_back(name.text);
    placed.push_back(i);
    ++n;
  }
  std::sort(placed.begin(), placed.end());
  return placed;
}

}  // namespace

void draw_scene_labels(const Sim& sim, StarLabelCandidates& candidates, UiDrawList& list, float W, float H, float s,
                       std::span<const UiRect> panels) {
  const View view{sim, W, H, s, 2.0 * std::tan(sim.fov / 2.0) / H};
  const std::optional<Marker> marker = sim.selection ? selection_marker(view, list, panels) : std::nullopt;
  std::vector<Name> names;
  if (sim.settings.labels) {
    if (sim.system) gather_body_names(view, list, names);
    if (!sim.resolved_stars->empty()) gather_star_names(view, candidates, list, names);
    if (sim.settings.deep_sky) gather_deep_sky_names(view, list, names);
  }
  const std::optional<Name> none;
  for (const size_t i : place_names(view, names, panels, marker ? marker->name : none)) {
    const Name& name = names[i];
    draw_text(list, name.x, name.y, name.z, name.colour, name.text);
  }
  if (!marker) return;
  push_ring(list, marker->ring, marker->thickness, RING_COLOUR);
  if (const std::optional<Name>& name = marker->name)
    draw_text(list, name->x, name->y, name->z, name->colour, name->text);
}

}  // namespace orvessa
