#include "astro/object_identity.h"

#include <fmt/format.h>

#include "astro/builtin_stars.h"
#include "astro/star_name_tables.h"
#include "base/check.h"
#include "data/catalogue_state.h"
#include "data/star_catalogue.h"

namespace orvessa {

namespace {

// The tags of the per-cell name hash; a star's number does not enter it, so
// the stars of one cell share their name stem.
constexpr uint64_t NEAR_NAME_TAG = 77;
constexpr uint64_t LUMINOUS_NAME_TAG = 91;

uint64_t cell_name_hash(uint64_t universe_seed, uint64_t tag, const std::array<int32_t, 3>& cell) {
  return splitmix_mix(fold_cell_hash(universe_seed ^ tag, cell));
}

}  // namespace

uint64_t object_seed_hash(const ObjectId& id, uint64_t universe_seed) {
  switch (id.kind) {
    case ObjectKind::Builtin: return splitmix_mix(uint64_t{id.number} ^ 0xCA7A1060ULL);
    case ObjectKind::Catalogue: return splitmix_mix((uint64_t{id.catalogue_index()} << 8) ^ 0x4EA157A2ULL);
    case ObjectKind::Procedural:
    case ObjectKind::Luminous: break;
  }
  const uint64_t salt = id.kind == ObjectKind::Procedural ? NEAR_LAYER_SALT : LUMINOUS_LAYER_SALT;
  const uint64_t h = splitmix_mix(universe_seed) ^ ((uint64_t{id.number} << 20) | salt);
  return splitmix_mix(fold_cell_hash(h, id.cell));
}

uint64_t object_seed_hash(const ObjectId& id) { return object_seed_hash(id, universe_seed()); }

std::string procedural_star_name(const ObjectId& id, StarKind kind, uint64_t universe_seed) {
  if (id.kind == ObjectKind::Procedural) {
    const uint64_t d = cell_name_hash(universe_seed, NEAR_NAME_TAG, id.cell);
    return fmt::format("{} {:05}-{:03}", kind == StarKind::BlackHole ? "OVX" : "OVC", d % 100000, id.number);
  }
  const uint64_t d = cell_name_hash(universe_seed, LUMINOUS_NAME_TAG, id.cell);
  std::string name;
  name += NAME_SYLLABLES[d % NAME_SYLLABLES.size()];
  name += NAME_VOWELS[(d >> 8) & 15];
  name += NAME_ENDINGS[(d >> 16) % NAME_ENDINGS.size()];
  fmt::format_to(std::back_inserter(name), " {:03}", (d >> 20) % 1000);
  if (id.number != 0) fmt::format_to(std::back_inserter(name), "-{}", id.number);
  return name;
}

std::string object_display_name(const StarRecord& star) {
  const ObjectId& id = star.id;
  switch (id.kind) {
    case ObjectKind::Builtin:
      ORV_CHECK(id.number < BUILTIN_STAR_COUNT, "a built-in star identity names a row past the table");
      return BUILTIN_STARS[id.number].name;
    case ObjectKind::Catalogue: {
      // The handle is held only while the name is built.
      if (const auto catalogue = star_catalogue()) return star_display_name(*catalogue, id.catalogue_index());
      return fmt::format("Star {}", id.catalogue_index());
    }
    case ObjectKind::Procedural:
    case ObjectKind::Luminous: break;
  }
  return procedural_star_name(id, star.kind, universe_seed());
}

}  // namespace orvessa
