#pragma once
// The captions of the surface kinds as the science tools name a body's class.
#include <array>
#include <string_view>

#include "astro/body.h"

namespace orvessa {

// Indexed by `SurfaceKind`.
inline constexpr std::array<std::string_view, 11> PLANET_CLASS_NAMES = {
    "Star",       "Barren world",     "Desert world", "Terra (life-bearing)", "Ocean world", "Ice world",
    "Lava world", "Greenhouse world", "Gas giant",    "Ice giant",            "Black hole"};

inline std::string_view planet_class_name(SurfaceKind kind) {
  const auto i = static_cast<size_t>(kind);
  return i < PLANET_CLASS_NAMES.size() ? PLANET_CLASS_NAMES[i] : std::string_view();
}

}  // namespace orvessa
