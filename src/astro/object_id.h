#pragma once
// The identity of a star: built-in, catalogue or procedural. Small, copyable
// and stable, so selections survive the replacement of the resolved-star set.
#include <array>
#include <cstdint>
#include <functional>

namespace orvessa {

enum class ObjectKind : uint16_t {
  Builtin = 0,     // `number` is the row of the built-in star table
  Catalogue = 1,   // catalogue index in the place of the first cell coordinate
  Procedural = 2,  // near layer of 5-ly cells: `number` within the cell, `cell`
  Luminous = 3,    // luminous layer of 100-ly cells: `number` within the cell, `cell`
};

struct ObjectId {
  ObjectKind kind = ObjectKind::Builtin;
  uint16_t number = 0;
  std::array<int32_t, 3> cell{};  // kinds 2 and 3; cell[0] holds the catalogue index for kind 1

  static constexpr ObjectId builtin(uint16_t row) { return {ObjectKind::Builtin, row, {}}; }
  static constexpr ObjectId catalogue(uint32_t index) {
    return {ObjectKind::Catalogue, 0, {static_cast<int32_t>(index), 0, 0}};
  }
  static constexpr ObjectId procedural(ObjectKind kind, uint16_t number, std::array<int32_t, 3> cell) {
    return {kind, number, cell};
  }

  constexpr uint32_t catalogue_index() const { return static_cast<uint32_t>(cell[0]); }

  // Fields that a kind does not use take no part.
  friend constexpr bool operator==(const ObjectId& a, const ObjectId& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
      case ObjectKind::Builtin: return a.number == b.number;
      case ObjectKind::Catalogue: return a.cell[0] == b.cell[0];
      default: return a.number == b.number && a.cell == b.cell;
    }
  }
};
static_assert(sizeof(ObjectId) == 16);

struct ObjectIdHash {
  size_t operator()(const ObjectId& id) const {
    uint64_t h = static_cast<uint64_t>(id.kind) * 0x9e3779b97f4a7c15ULL;
    auto mix = [&](uint64_t v) { h = (h ^ v) * 0xbf58476d1ce4e5b9ULL; h ^= h >> 29; };
    switch (id.kind) {
      case ObjectKind::Builtin: mix(id.number); break;
      case ObjectKind::Catalogue: mix(id.catalogue_index()); break;
      default:
        mix(id.number);
        for (int32_t c : id.cell) mix(static_cast<uint32_t>(c));
    }
    return static_cast<size_t>(h);
  }
};

}  // namespace orvessa
