#pragma once
// The fixed looks of the named Solar System bodies, switched to a data-pack
// planet map where the pack has one.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "astro/body.h"

namespace orvessa {

// What the look lookup reads of one data-pack texture entry. The caller builds
// one per entry of the chosen pack's texture list, in that list's order (an
// entry's position is its map slot), while it holds the pack.
struct PackTextureInfo {
  std::string_view name;  // the manifest key, lower-cased
  bool has_color_map = false;
  bool has_clouds_map = false;
  Rgb mean{0.3f, 0.3f, 0.3f};  // mean colour of the colour map
};

struct DataPack;

// One entry per texture of the pack, in the pack's order. The names point into
// `pack`, which must outlive the result.
std::vector<PackTextureInfo> pack_texture_infos(const DataPack& pack);

// The look of a named body; `seed_number` is the body's row in its table plus
// an offset (planets 0-8, moons 20 + k, small bodies 60 + j). `pack` is empty
// when no data pack is loaded.
BodyAppearance body_appearance(std::string_view name, float seed_number, std::span<const PackTextureInfo> pack);

}  // namespace orvessa
