#pragma once
// The small procedural galaxy image the window uses as its icons.
#include <array>
#include <cstdint>

namespace orvessa::render {

inline constexpr uint32_t GALAXY_SPRITE_SIZE = 64;  // edge in pixels

// RGBA, 8 bits a channel, rows from the top: 64 x 64 x 4 = 16,384 bytes.
using GalaxySprite = std::array<uint8_t, GALAXY_SPRITE_SIZE * GALAXY_SPRITE_SIZE * 4>;

// A face-on spiral with a bright core on a transparent background; pixels
// outside the inscribed circle are (0, 0, 0, 0) and the edge fades out over
// its outermost twelfth. Computed in 32-bit floats.
GalaxySprite make_galaxy_sprite();

}  // namespace orvessa::render
