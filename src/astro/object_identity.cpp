/*
 * Derives a repeatable seed and a readable name from a star's identity. Built-in and catalogue
 * stars are named from their tables; other stars get a name computed from a hash of their cell,
 * with their number added at the end. ProceduralNamer keeps the last cell's stem, so naming the
 * stars of one cell in a row hashes that cell once.
 */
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
// Differs from the near tag so that equal cell coordinates in the two layers feed different hash
// inputs.
constexpr uint64_t LUMINOUS_NAME_TAG = 91;

uint64_t cell_name_hash(uint64_t universe_seed, uint64_t tag, const std::array<int32_t, 3>& cell) {
  return splitmix_mix(fold_cell_hash(universe_seed ^ tag, cell));
}

}  // namespace

// Built-in and catalogue stars ignore the universe seed, so their seeds stay the same in every
// universe; the other kinds mix it with layer, number and cell.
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

namespace {

void append(ProceduralName& n, std::string_view part) {
  for (char c : part) n.text[n.size++] = c;
}

// The decimal digits of `value`, zero-padded to at least `width` ("{:0width}").
void append_number(ProceduralName& n, uint64_t value, int width) {
  // Twenty digits hold the largest 64-bit value.
  char digits[20];
  int count = 0;
  // The loop runs at least once so that zero yields a digit. Digits come out lowest first and are
  // written back in reverse after the padding: 42 at width 5 becomes 00042.
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int k = count; k < width; ++k) n.text[n.size++] = '0';
  while (count > 0) n.text[n.size++] = digits[--count];
}

}  // namespace

// The star's number is left out of the cache test because it does not affect the stem. Black holes
// do count for near-layer stars, since they change the prefix. The returned reference is to the
// cached stem, which a later call may overwrite.
const ProceduralName& ProceduralNamer::stem(const ObjectId& id, StarKind kind) {
  const bool black_hole = id.kind == ObjectKind::Procedural && kind == StarKind::BlackHole;
  if (!have_stem_ || id.kind != stem_kind_ || id.cell != stem_cell_ || black_hole != stem_black_hole_) {
    have_stem_ = true;
    // Changes with each rebuild, so equal serials from one namer mean the same stem.
    ++stem_serial_;
    stem_kind_ = id.kind;
    stem_cell_ = id.cell;
    stem_black_hole_ = black_hole;
    stem_.size = 0;
    if (id.kind == ObjectKind::Procedural) {
      // "{} {:05}-" with the stem letters and the cell's number.
      const uint64_t d = cell_name_hash(seed_, NEAR_NAME_TAG, id.cell);
      append(stem_, black_hole ? "OVX " : "OVC ");
      append_number(stem_, d % 100000, 5);
      append(stem_, "-");
    } else {
      // "{}{}{} {:03}" from the cell's hash.
      const uint64_t d = cell_name_hash(seed_, LUMINOUS_NAME_TAG, id.cell);
      append(stem_, NAME_SYLLABLES[d % NAME_SYLLABLES.size()]);
      // The mask gives an index of 0 to 15, so the vowel table must hold at least 16 entries.
      append(stem_, NAME_VOWELS[(d >> 8) & 15]);
      append(stem_, NAME_ENDINGS[(d >> 16) % NAME_ENDINGS.size()]);
      append(stem_, " ");
      append_number(stem_, (d >> 20) % 1000, 3);
    }
  }
  return stem_;
}

// Copies the stem so that the suffix never enters the cache. A near star numbered 7 ends in
// "-007"; a luminous star numbered 3 ends in "-3", and number 0 keeps the bare stem.
const ProceduralName& ProceduralNamer::name(const ObjectId& id, StarKind kind) {
  name_ = stem(id, kind);
  if (id.kind == ObjectKind::Procedural) {
    append_number(name_, id.number, 3);  // "{:03}"
  } else if (id.number != 0) {
    append(name_, "-");
    append_number(name_, id.number, 0);
  }
  return name_;
}

std::string procedural_star_name(const ObjectId& id, StarKind kind, uint64_t universe_seed) {
  // The text is copied into a string before the temporary namer that owns it is destroyed.
  return std::string(ProceduralNamer(universe_seed).name(id, kind).view());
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
      // With no catalogue loaded the index still gives a usable name, so the same star can be
      // shown differently once one is loaded.
      return fmt::format("Star {}", id.catalogue_index());
    }
    case ObjectKind::Procedural:
    case ObjectKind::Luminous: break;
  }
  return procedural_star_name(id, star.kind, universe_seed());
}

}  // namespace orvessa
