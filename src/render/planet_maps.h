#pragma once
// Where the data pack's planet maps join the frame: the table of map slots,
// the "texture-loader" threads and their channel, the "planet map" textures
// and each loaded slot's own "body bg".
//
// A body names its slot in extra.w (slot + 1; 0 for none). The first frame
// that shows a body with an unknown slot starts a loader for it; until the
// maps arrive the body draws its procedural surface (uploaded extra.w 0) with
// the default "body bg". Results of requests made before the table was last
// emptied are dropped.
//
// A loaded slot none of whose bodies has been drawn for MAP_IDLE_LIMIT gives
// its maps back, and is loaded again, as on first display, when a body shows
// it next. Far from the Sun no body of the Solar System is drawn, and its
// maps held some 40 MB of the driver's memory there. The limit is long
// enough that a planet out of view for a while within the Solar System keeps
// its maps.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/gpu/handle.h"
#include "render/gpu_records.h"

namespace orvessa {
struct DataPack;
}

namespace orvessa::render {

struct Renderer;

// The four maps of a slot, in the order of the body bind group's bindings 4
// to 7: colour, water-and-lights, clouds, ring.
inline constexpr size_t MAP_ROLES = 4;

inline constexpr std::chrono::seconds MAP_IDLE_LIMIT{30};

enum class MapState {
  Requested,    // a loader was started (or refused) and has not answered
  Unavailable,  // no usable colour map; not asked for again while the entry lives
  Loaded,       // the textures below are on the GPU
};

struct MapEntry {
  MapState state = MapState::Requested;
  std::array<gpu::Texture, MAP_ROLES> textures;  // "planet map"; empty for a role that did not load
  std::array<gpu::TextureView, MAP_ROLES> views;
  gpu::BindGroup bind_group;  // "body bg", made when first drawn
  std::chrono::steady_clock::time_point last_drawn;  // the last frame that had a body with this slot
};

// The widest map level kept for the setting texture_quality (0, 1, 2; more
// counts as 2), lowered to the device's largest 2-D texture.
uint32_t map_size_cap(uint32_t texture_quality, uint32_t max_texture_size);

// The map slot a body asks for: round(extra.w) - 1, for planets and moons
// only (kinds 1 to 9); nothing for stars, black holes and bodies without one.
std::optional<uint32_t> body_map_slot(const Body& body);

// Empties the table of map slots (the setting texture_quality changed);
// answers of loaders already running are dropped when they arrive.
void forget_planet_maps(Renderer& renderer);

// Drops the cached "body bg" of every loaded slot, after the bodies buffer or
// the galaxy cube was replaced.
void drop_planet_map_bind_groups(Renderer& renderer);

// Collects finished maps, starts loaders for slots not yet asked for (from
// `pack`, which may be null), and gives each body its map index: slot + 1
// when its slot is loaded, else 0. A loaded slot in use gets its "body bg";
// one not in use since MAP_IDLE_LIMIT before `now` is given back. Called
// every frame, also one without bodies.
std::vector<uint32_t> prepare_body_maps(Renderer& renderer, std::span<const Body> bodies, const DataPack* pack,
                                        std::chrono::steady_clock::time_point now);

// The "body bg" of map index `index` (above 0); null when there is none.
gpu::WGPUBindGroup body_map_bind_group(const Renderer& renderer, uint32_t index);

}  // namespace orvessa::render
