/*
 * Paints the icon pixel by pixel from the distance and angle about the centre: a core glow plus
 * spiral arms set the brightness, which drives the colour, while distance alone sets alpha.
 */
#include "render/galaxy_sprite.h"

#include <algorithm>
#include <cmath>

namespace orvessa::render {

namespace {

uint8_t to_byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

}  // namespace

GalaxySprite make_galaxy_sprite() {
  GalaxySprite image{};
  const float n = static_cast<float>(GALAXY_SPRITE_SIZE);
  for (uint32_t i = 0; i < GALAXY_SPRITE_SIZE; ++i) {
    for (uint32_t j = 0; j < GALAXY_SPRITE_SIZE; ++j) {
      const float y = (static_cast<float>(i) + 0.5f) / n * 2.0f - 1.0f;
      const float x = (static_cast<float>(j) + 0.5f) / n * 2.0f - 1.0f;
      const float r = std::sqrt(x * x + y * y);
      if (r > 1.0f) continue;
      const float theta = std::atan2(y, x);
      const float core = std::exp(-3.5f * r);
      // The factor 2 on the angle gives two arms, the logarithm winds them, and cubing the wave
      // narrows them.
      const float wave = 0.5f * std::cos(2.0f * (theta - 2.2f * std::log(r + 0.05f))) + 0.5f;
      const float arms = wave * wave * wave;
      const float disk = std::exp(-2.2f * r);
      const float v = std::min(1.0f, disk * arms * 0.9f + core * 1.6f);
      uint8_t* px = image.data() + (size_t{i} * GALAXY_SPRITE_SIZE + j) * 4;
      px[0] = to_byte((v * 245.0f) * 0.95f + 10.0f);
      px[1] = to_byte((v * 245.0f) * 0.88f + 14.0f);
      px[2] = to_byte(v * 227.0f + 28.0f);
      // Full opacity up to r = 11/12; at 0.95 alpha is about 0.6, stored as about 153.
      px[3] = to_byte(std::clamp((1.0f - r) * 12.0f, 0.0f, 1.0f) * 255.0f);
    }
  }
  return image;
}

}  // namespace orvessa::render
