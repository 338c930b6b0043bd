/*
 * Turns exoplanets.json into a catalogue of planetary systems keyed by star index, with search
 * keys for the planet names. Decoding needs the star catalogue's size and its left-out indices
 * first, because a system is kept only if its star can be used. The search keys are built last,
 * from the finished map.
 */
#include "data/exoplanets.h"

#include <algorithm>
#include <cmath>

#include "base/json.h"
#include "base/search_key.h"
#include "data/json_file.h"

namespace orvessa {
namespace {

// Zero, negative numbers and NaN all come back as absent, since NaN fails the comparison too.
std::optional<double> positive(const Json& object, std::string_view key) {
  auto v = json_number(json_member(object, key));
  if (v && *v > 0) return v;
  return std::nullopt;
}

std::string text_or_empty(const Json& object, std::string_view key) {
  const std::string* s = json_string(json_member(object, key));
  return s ? *s : std::string();
}

// Below 0 gives 0, above the u32 range its largest value, fractions cut off.
std::optional<uint32_t> year(const Json& object) {
  auto v = json_number(json_member(object, "y"));
  if (!v) return std::nullopt;
  // Both range tests come before the cast, because converting a NaN or an out-of-range double to
  // an integer is undefined. 2016.9 becomes 2016.
  if (std::isnan(*v) || *v <= 0) return 0u;
  if (*v >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(*v);
}

ExoPlanet read_planet(const Json& p) {
  ExoPlanet planet;
  planet.name = text_or_empty(p, "name");
  planet.a = positive(p, "a");
  planet.p = positive(p, "p");
  // These fields, like tt below, keep zero and negative values, which positive() would drop.
  planet.e = json_number(json_member(p, "e"));
  planet.i = json_number(json_member(p, "i"));
  planet.w = json_number(json_member(p, "w"));
  planet.m = positive(p, "m");
  planet.r = positive(p, "r");
  planet.t = positive(p, "t");
  planet.y = year(p);
  planet.method = text_or_empty(p, "method");
  planet.tt = json_number(json_member(p, "tt"));
  return planet;
}

}  // namespace

// `left_out` must be in ascending order, as it is searched by bisection.
Result<ExoplanetCatalogue> decode_exoplanets(std::string_view text, size_t star_count,
                                             std::span<const uint32_t> left_out) {
  Result<Json> root = parse_json(text);
  if (!root.ok()) return std::move(root).take_error();
  const Json* systems = json_member(*root, "systems");
  if (systems == nullptr || !systems->is_array()) return fail("no systems");
  ExoplanetCatalogue catalogue;
  for (const Json& s : *systems) {
    const std::optional<uint64_t> star = json_unsigned(json_member(s, "star"));
    if (!star) continue;
    // The index is compared at 64 bits, before it is narrowed, so a huge one cannot wrap onto a
    // real star. With 100 stars, 99 can pass and 100 is counted as without a star.
    if (*star >= star_count || std::binary_search(left_out.begin(), left_out.end(), *star)) {
      ++catalogue.without_star;
      continue;
    }
    ExoSystem system;
    system.mass = positive(s, "mass");
    system.radius = positive(s, "radius");
    if (const Json* planets = json_member(s, "planets"); planets && planets->is_array()) {
      system.planets.reserve(planets->size());
      for (const Json& p : *planets) system.planets.push_back(read_planet(p));
    }
    // A later record for the same star replaces the earlier one whole; their planets are not
    // merged.
    catalogue.systems.insert_or_assign(static_cast<uint32_t>(*star), std::move(system));
  }
  catalogue.planet_keys = planet_search_keys(catalogue);
  return catalogue;
}

Result<ExoplanetCatalogue> load_exoplanets(const platform::Path& folder, size_t star_count,
                                           std::span<const uint32_t> left_out) {
  Result<std::string> text = read_utf8_file(folder, "exoplanets.json");
  if (!text.ok()) return std::move(text).take_error();
  return decode_exoplanets(*text, star_count, left_out);
}

// Each key refers to its planet by star and position in that system's list, so keys must be
// rebuilt if the systems change.
std::vector<PlanetKey> planet_search_keys(const ExoplanetCatalogue& catalogue) {
  std::vector<PlanetKey> keys;
  for (const auto& [star, system] : catalogue.systems) {
    for (size_t k = 0; k < system.planets.size(); ++k)
      keys.push_back({normalize_query(system.planets[k].name), star, static_cast<uint32_t>(k)});
  }
  return keys;
}

// The count is never 0: a system listed without planets gives nothing, just like an unknown star
// or an absent catalogue.
std::optional<size_t> exoplanet_count_for_star(uint32_t star, std::shared_ptr<const ExoplanetCatalogue> catalogue) {
  if (!catalogue) return std::nullopt;
  auto it = catalogue->systems.find(star);
  if (it == catalogue->systems.end() || it->second.planets.empty()) return std::nullopt;
  return it->second.planets.size();
}

}  // namespace orvessa
