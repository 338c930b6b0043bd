#include "data/dso.h"

#include <algorithm>
#include <cmath>

#include "base/json.h"
#include "base/search_key.h"
#include "data/json_file.h"

namespace orvessa {
namespace {

constexpr double DEG = 0.017453292519943295;
// The north celestial pole on the galaxy axes.
constexpr Vec3d CELESTIAL_POLE = {-0.7469822445, 0.4559837762, 0.4838350155};

Vec3d cross(const Vec3d& a, const Vec3d& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3d scaled(const Vec3d& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
Vec3d plus(const Vec3d& a, const Vec3d& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
// A vector of length 0 stays (0, 0, 0).
Vec3d normalised(const Vec3d& a) {
  const double len = std::sqrt(dot(a, a));
  return len > 0 ? scaled(a, 1.0 / len) : Vec3d{0, 0, 0};
}

double number_or(const Json& object, std::string_view key, double fallback) {
  return json_number(json_member(object, key)).value_or(fallback);
}

// Whether each number the record holds lies within DSO_RECORD_BOUNDS, in
// either sign where the sign is free; absent keys take their defaults
// later. Written so that a NaN fails every test.
bool within_bounds(const Json& o) {
  const DsoRecordBounds& b = DSO_RECORD_BOUNDS;
  const auto within = [&o](std::string_view key, double low, double high) {
    const std::optional<double> v = json_number(json_member(o, key));
    return !v || (*v >= low && *v <= high);
  };
  return within("ra", -b.max_right_ascension, b.max_right_ascension) &&
         within("de", -b.max_declination, b.max_declination) && within("d", -b.max_distance_ly, b.max_distance_ly) &&
         within("a", -b.max_axis_arcmin, b.max_axis_arcmin) && within("b", -b.max_axis_arcmin, b.max_axis_arcmin) &&
         within("pa", -b.max_position_angle, b.max_position_angle) &&
         within("v", b.min_magnitude, b.max_magnitude);
}

std::optional<DsoObject> read_object(const Json& o) {
  const double ra = number_or(o, "ra", 0);
  const double de = number_or(o, "de", 0);
  const std::optional<double> d = json_number(json_member(o, "d"));
  if (!d || !(*d > 0)) return std::nullopt;

  DsoObject obj;
  // The right ascension passes through hours on its way to radians.
  const double ra_rad = ((ra / 15) * 15) * DEG;
  obj.direction = normalised(equatorial_to_galactic(equatorial_direction(ra_rad, de * DEG)));

  const std::optional<double> a_in = json_number(json_member(o, "a"));
  const double a = a_in ? std::max(*a_in, 0.05) : 1.0;
  const std::optional<double> b_in = json_number(json_member(o, "b"));
  const double b = b_in ? std::max(*b_in, 0.02) : a;
  obj.major_arcmin = a;
  obj.axis_ratio = std::min(std::max(b / a, 0.05), 1.0);
  obj.radius = *d * std::tan((a / 60) * 0.5 * DEG);

  const Vec3d& dir = obj.direction;
  Vec3d east = cross(CELESTIAL_POLE, dir);
  if (dot(east, east) < 1e-12) {
    // Along the pole east is undefined; any axis across the line of sight serves.
    const Vec3d r = std::abs(dir[0]) < 0.6 ? Vec3d{1, 0, 0} : Vec3d{0, 1, 0};
    east = cross(dir, r);
  }
  east = normalised(east);
  const Vec3d north = normalised(cross(dir, east));
  const double pa = number_or(o, "pa", 0) * DEG;
  obj.major_axis_dir = normalised(plus(scaled(north, std::cos(pa)), scaled(east, std::sin(pa))));
  obj.minor_axis_dir = normalised(cross(dir, obj.major_axis_dir));

  obj.position = plus(scaled(dir, *d), SUN_POSITION_LY);
  obj.distance = *d;
  if (const Json* names = json_member(o, "n"); names && names->is_array()) {
    for (const Json& n : *names) {
      if (!n.is_string()) continue;
      obj.names.push_back(n.get<std::string>());
      obj.name_keys.push_back(normalize_query(obj.names.back()));
    }
  }
  const std::optional<uint64_t> kind = json_unsigned(json_member(o, "k"));
  obj.kind = kind ? static_cast<uint8_t>(*kind & 0xFF) : 0;
  obj.magnitude = number_or(o, "v", 12);
  if (const std::string* h = json_string(json_member(o, "h"))) obj.morphology = *h;
  return obj;
}

uint32_t name_seed(const DsoObject& obj) {
  if (obj.names.empty()) return 1;
  uint32_t h = 7;
  for (char c : obj.names[0]) h = 31 * h + static_cast<uint8_t>(c);
  return h % 1000;
}

bool is_barred(std::string_view morphology) {
  return morphology.starts_with("SB") || morphology.find("B(") != std::string_view::npos;
}

}  // namespace

std::string_view dso_kind_name(uint8_t kind) {
  return kind < DSO_KIND_NAMES.size() ? DSO_KIND_NAMES[kind] : std::string_view("Deep-sky object");
}

Result<DsoCatalogue> decode_dso_catalogue(std::string_view text) {
  Result<Json> root = parse_json(text);
  if (!root.ok()) return std::move(root).take_error();
  const Json* objects = json_member(*root, "objects");
  if (objects == nullptr || !objects->is_array()) return fail("no objects");
  DsoCatalogue catalogue;
  for (const Json& o : *objects) {
    std::optional<DsoObject> obj = read_object(o);
    if (!obj) continue;
    if (!within_bounds(o)) {
      ++catalogue.left_out;
      continue;
    }
    catalogue.objects.push_back(std::move(*obj));
  }
  // The catalogue lives as long as the program: grown by doubling, a pack's
  // 68,000 objects held room for 131,072, 14 MB never used. The file's array
  // length is no bound to reserve by, since most of a damaged file's
  // records may be left out.
  catalogue.objects.shrink_to_fit();
  return catalogue;
}

Result<DsoCatalogue> load_dso_catalogue(const platform::Path& folder) {
  Result<std::string> text = read_utf8_file(folder, "dso.json");
  if (!text.ok()) return std::move(text).take_error();
  return decode_dso_catalogue(*text);
}

std::vector<render::Inst> galaxy_instances(const DsoCatalogue& catalogue) {
  std::vector<render::Inst> out;
  out.reserve(catalogue.objects.size());
  for (const DsoObject& obj : catalogue.objects) {
    if (obj.kind == 3) continue;
    Vec3d second = obj.minor_axis_dir;
    if (obj.kind <= 2) {
      // A disc tilted out of the sky plane so that it projects to axis ratio q.
      const double q = std::min(std::max(obj.axis_ratio, 0.08), 1.0);
      second = normalised(plus(scaled(obj.minor_axis_dir, q), scaled(obj.direction, std::sqrt(1 - q * q))));
    }
    const double area = 0.7853981633974483 * std::pow(obj.major_arcmin * 60, 2) * obj.axis_ratio;  // square arcseconds
    const double surface = obj.magnitude + 2.5 * std::log10(std::max(area, 1.0));
    const double radiance = 0.04 * std::pow(1.5 * std::pow(10.0, 7.4 - 0.4 * surface) / 0.04, 0.55);
    const auto f = [](double v) { return static_cast<float>(v); };
    out.push_back(render::Inst{
        {f(obj.position[0] - SUN_POSITION_LY[0]), f(obj.position[1] - SUN_POSITION_LY[1]),
         f(obj.position[2] - SUN_POSITION_LY[2]), f(obj.radius)},
        {f(obj.major_axis_dir[0]), f(obj.major_axis_dir[1]), f(obj.major_axis_dir[2]), f(obj.kind)},
        {f(second[0]), f(second[1]), f(second[2]), f(obj.axis_ratio)},
        {f(radiance), f(name_seed(obj)), is_barred(obj.morphology) ? 1.0f : 0.0f, 0.0f}});
  }
  return out;
}

}  // namespace orvessa
