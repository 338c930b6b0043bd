#pragma once
// Where the data pack's planet maps join the frame: the table of map slots,
// the "texture-loader" threads and their channel, the "planet map" textures
// and each loaded slot's own "body bg".
//
// Not built yet: the texture files and their loader come with the later work
// on planet maps. Until then no map is ever loaded: every body draws with its
// procedural surface (its uploaded map slot is 0) and the default "body bg".
#include <cstdint>
#include <span>
#include <vector>

#include "render/gpu/handle.h"
#include "render/gpu_records.h"

namespace orvessa::render {

struct Renderer;

// Empties the table of map slots (the setting texture_quality changed).
void forget_planet_maps(Renderer& renderer);

// Drops the cached "body bg" of every loaded slot, after the bodies buffer or
// the galaxy cube was replaced.
void drop_planet_map_bind_groups(Renderer& renderer);

// Collects finished maps, starts loaders for slots not yet asked for, and
// gives each body its map index: slot + 1 when its slot is loaded, else 0.
std::vector<uint32_t> prepare_body_maps(Renderer& renderer, std::span<const Body> bodies);

// The "body bg" of map index `index` (above 0); null when there is none.
gpu::WGPUBindGroup body_map_bind_group(const Renderer& renderer, uint32_t index);

}  // namespace orvessa::render
