#pragma once
// What an identity yields: the 64-bit seed of a star's generated parts and the
// name under which the star is shown. Procedural stars (kinds 2 and 3) depend
// on the universe seed; built-in and catalogue stars do not.
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "astro/object_id.h"
#include "astro/star_record.h"
#include "base/splitmix.h"

namespace orvessa {

// The salts that tie a procedural layer's cell generator and its stars' seeds
// together: near layer (kind 2) and luminous layer (kind 3).
inline constexpr uint64_t NEAR_LAYER_SALT = 53664;
inline constexpr uint64_t LUMINOUS_LAYER_SALT = 46102;

// Folds a cell into a running hash: h = mix(h) ^ x, then mix(.) ^ rotl(y, 21),
// then mix(.) ^ rotl(z, 42). Coordinates are sign-extended first, so x = -1
// contributes all ones.
constexpr uint64_t fold_cell_hash(uint64_t h, const std::array<int32_t, 3>& cell) {
  auto wide = [](int32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); };
  h = splitmix_mix(h) ^ wide(cell[0]);
  h = splitmix_mix(h) ^ std::rotl(wide(cell[1]), 21);
  return splitmix_mix(h) ^ std::rotl(wide(cell[2]), 42);
}

// The seed of a star's planetary system and looks.
uint64_t object_seed_hash(const ObjectId& id, uint64_t universe_seed);
// The same with the process-wide universe seed.
uint64_t object_seed_hash(const ObjectId& id);

// The made-up name of a procedural star (kinds 2 and 3); a near-layer black
// hole is told apart by its prefix.
std::string procedural_star_name(const ObjectId& id, StarKind kind, uint64_t universe_seed);

// The same name held inline, for loops over hundreds of thousands of stars
// (the search) that must not allocate per star.
struct ProceduralName {
  std::array<char, 24> text{};  // the longest name has 18 characters
  uint8_t size = 0;
  std::string_view view() const { return {text.data(), size}; }
};

// Names procedural stars one after another. The stars of one cell share the
// part of the name made from the cell's hash (the stem), and a star set lists
// the stars of a cell together, so the stem is made once per cell. After the
// stem a name holds only the star's number: its letters and digits are the
// stem's followed by digits.
class ProceduralNamer {
 public:
  // The letters and digits of every near-layer stem ('#' for any digit), the
  // prefix telling black holes apart.
  static constexpr std::array<std::string_view, 2> NEAR_STEM_KEYS = {"ovc#####", "ovx#####"};

  explicit ProceduralNamer(uint64_t universe_seed) : seed_(universe_seed) {}
  // Kinds 2 and 3 only.
  const ProceduralName& name(const ObjectId& id, StarKind kind);
  const ProceduralName& stem(const ObjectId& id, StarKind kind);
  // Raised whenever a new stem is made.
  uint64_t stem_serial() const { return stem_serial_; }

 private:
  uint64_t seed_;
  uint64_t stem_serial_ = 0;
  bool have_stem_ = false;
  ObjectKind stem_kind_ = ObjectKind::Procedural;
  bool stem_black_hole_ = false;
  std::array<int32_t, 3> stem_cell_{};
  ProceduralName stem_;  // the name up to the star's number
  ProceduralName name_;
};

// The name a star is shown under: the built-in table's name, the catalogue's
// name (or "Star {}" while no catalogue is loaded), or the procedural name
// under the process-wide universe seed.
std::string object_display_name(const StarRecord& star);

}  // namespace orvessa
