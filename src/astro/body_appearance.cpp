/*
 * Picks a named body's look from fixed tables, then overrides parts of it when the pack has a
 * colour map under the lower-cased name.
 */
#include "astro/body_appearance.h"

#include <algorithm>
#include <string>

#include "astro/solar_system_tables.h"
#include "base/text.h"
#include "data/data_pack.h"

namespace orvessa {

namespace {

// Compares whole list entries, not substrings: "Titan" must not match "Titania", whose row comes
// earlier in the table.
bool names_contain(std::string_view names, std::string_view name) {
  while (!names.empty()) {
    const size_t comma = names.find(", ");
    // For the last name `comma` is npos, and `substr` then takes all that remains.
    if (names.substr(0, comma) == name) return true;
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 2);
  }
  return false;
}

// Table rows win over the comet test, and the default makes the lookup succeed for any name.
const BodyLookRow& find_look(std::string_view name) {
  for (const BodyLookRow& row : BODY_LOOKS)
    if (names_contain(row.names, name)) return row;
  if (name.find('/') != std::string_view::npos || name.starts_with("Hale-Bopp")) return COMET_LOOK;
  return DEFAULT_LOOK;
}

}  // namespace

std::vector<PackTextureInfo> pack_texture_infos(const DataPack& pack) {
  std::vector<PackTextureInfo> infos;
  infos.reserve(pack.textures.size());
  for (const PackTexture& t : pack.textures)
    infos.push_back({t.name, t.color.has_value(), t.clouds.has_value(), t.mean});
  return infos;
}

BodyAppearance body_appearance(std::string_view name, float seed_number, std::span<const PackTextureInfo> pack) {
  BodyAppearance look;
  // Seed number 2 gives 0.484 and 20 gives 2.95, so neighbouring rows get different noise.
  look.seed = seed_number * 0.137f + 0.21f;

  const BodyLookRow& row = find_look(name);
  look.relief_m = row.relief_m;
  look.colours = row.colours;
  look.sea_level = row.sea_level;
  look.cloud_coverage = row.cloud_coverage;
  look.cloud_colour = row.cloud_colour;
  look.city_lights = row.city_lights;
  look.ice_caps = row.ice_caps;
  look.craters = row.craters;
  for (const AtmosphereRow& a : ATMOSPHERES)
    if (a.name == name) look.atmosphere = a.atmosphere;
  for (const RingRow& r : RINGS)
    if (r.name == name) look.ring = r.ring;

  if (pack.empty()) return look;
  const std::string key = ascii_lowercase(name);
  const auto entry = std::find_if(pack.begin(), pack.end(), [&](const PackTextureInfo& e) { return e.name == key; });
  // An entry with only a clouds map changes nothing; the procedural look stays whole.
  if (entry == pack.end() || !entry->has_color_map) return look;
  // A real map replaces the procedural surface; the relief is toned down so
  // it does not fight the map's own shading.
  look.map_slot = static_cast<uint32_t>(entry - pack.begin());
  // Earth's 8800 m becomes 1320 m; a body with zero relief stays smooth.
  look.relief_m *= 0.15;
  if (name == "Venus") {
    look.relief_m = 0.0;
    look.cloud_coverage = 0.0f;
  }
  // Runs after the Venus reset, so a clouds map brings Venus back to 0.5. Earth keeps its higher
  // 0.55, while Mars rises from 0.05 to 0.5.
  if (entry->has_clouds_map) look.cloud_coverage = std::max(look.cloud_coverage, 0.5f);
  look.colours[1] = entry->mean;
  // `body_terrain` copies these two, so clearing them also removes the procedural sea and craters
  // from the terrain entry.
  look.sea_level = 0.0f;
  look.craters = 0.0f;
  return look;
}

}  // namespace orvessa
