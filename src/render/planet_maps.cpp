#include "render/planet_maps.h"

#include "render/renderer.h"

namespace orvessa::render {

// Not built yet: see planet_maps.h.
void forget_planet_maps(Renderer&) {}

// Not built yet: see planet_maps.h.
void drop_planet_map_bind_groups(Renderer&) {}

// Not built yet: no slot is ever loaded, so every body has index 0.
std::vector<uint32_t> prepare_body_maps(Renderer&, std::span<const Body> bodies) {
  return std::vector<uint32_t>(bodies.size(), 0);
}

// Not built yet: see planet_maps.h.
gpu::WGPUBindGroup body_map_bind_group(const Renderer&, uint32_t) { return nullptr; }

}  // namespace orvessa::render
