#include "render/planet_maps.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "data/data_pack.h"
#include "platform/memory.h"
#include "render/gpu/objects.h"
#include "render/renderer.h"
#include "render/texture_worker.h"

namespace orvessa::render {

using namespace gpu;

namespace {

constexpr const char* LOG_TARGET = "orvessa::render";
constexpr uint32_t SMALLEST_MAP_CAP = 2048;

// A "planet map" texture holding every level of `map`. Each level is written
// in whole blocks: the small levels of a block-compressed map (2 x 2, 1 x 1)
// still take one full block on the GPU.
Texture upload_map(const Renderer& r, const DecodedTexture& map) {
  const Procs& p = procs();
  WGPUTextureDescriptor d;
  d.label = to_wgpu("planet map");
  d.usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst;
  d.size = {map.width, map.height, 1};
  d.format = map.format;
  d.mipLevelCount = static_cast<uint32_t>(map.levels.size());
  Texture texture(p.device_create_texture(r.device.get(), &d));
  const uint32_t b = map.block_size;
  for (uint32_t m = 0; m < map.levels.size(); ++m) {
    const uint32_t blocks_wide = (level_extent(map.width, m) + b - 1) / b;
    const uint32_t blocks_high = (level_extent(map.height, m) + b - 1) / b;
    WGPUTexelCopyTextureInfo destination;
    destination.texture = texture.get();
    destination.mipLevel = m;
    WGPUTexelCopyBufferLayout layout;
    layout.bytesPerRow = blocks_wide * map.block_bytes;
    layout.rowsPerImage = blocks_high;
    const WGPUExtent3D size{blocks_wide * b, blocks_high * b, 1};
    const std::vector<uint8_t>& level = map.levels[m];
    p.queue_write_texture(r.queue.get(), &destination, level.data(), level.size(), &layout, &size);
  }
  return texture;
}

// Takes every finished answer waiting in the channel, in arrival order.
void collect_finished_maps(Renderer& r) {
  bool uploaded = false;
  for (;;) {
    Polled<PlanetMapResult> polled = r.map_receiver.try_recv();
    if (polled.status != Poll::Value) break;
    PlanetMapResult& result = *polled.value;
    // An answer to a request from before the table was emptied was made for
    // another map size; its slot has been (or will be) asked for again.
    if (result.generation != r.map_generation) continue;
    const auto it = r.planet_maps.find(result.slot);
    if (it == r.planet_maps.end() || it->second.state != MapState::Requested) continue;
    MapEntry& entry = it->second;
    if (!result.color) {
      entry.state = MapState::Unavailable;
      continue;
    }
    const std::array<const std::optional<DecodedTexture>*, MAP_ROLES> maps = {&result.color, &result.aux,
                                                                              &result.clouds, &result.ring};
    for (size_t role = 0; role < MAP_ROLES; ++role) {
      if (!*maps[role]) continue;
      entry.textures[role] = upload_map(r, **maps[role]);
      entry.views[role] = create_view(entry.textures[role]);
    }
    entry.state = MapState::Loaded;
    uploaded = true;
    // Made in the loader thread's pool, whose end keeps them otherwise.
    const platform::FreedGoesBack given_back;
    const PlanetMapResult taken = std::move(result);
  }
  // What of the maps' bytes lies between blocks still in use in the loader
  // threads' pools goes back once every map is on the GPU: a system's
  // planets load together, and at an arrival at Earth they held some 80 MB
  // until something else gave them back.
  const auto waiting = [](const auto& slot) { return slot.second.state == MapState::Requested; };
  if (uploaded && std::none_of(r.planet_maps.begin(), r.planet_maps.end(), waiting)) platform::release_free_memory();
}

// The entry of a slot seen for the first time: a loader is started when the
// pack lists the slot.
MapEntry request_map(Renderer& r, uint32_t slot, const DataPack* pack) {
  MapEntry entry;
  if (!pack || slot >= pack->textures.size()) {
    entry.state = MapState::Unavailable;
    return entry;
  }
  PlanetMapJob job{r.map_sender,
                   pack->textures[slot],
                   slot,
                   map_size_cap(r.texture_quality, r.max_texture_size),
                   r.bc_textures,
                   r.max_texture_size,
                   r.map_generation};
  // A refused thread leaves the slot requested: the body keeps its
  // procedural look and the slot is not tried again.
  if (const Status started = start_texture_loader(std::move(job)); !started.ok()) {
    log::warn(LOG_TARGET, "The planet maps of slot {} cannot be loaded: no loader thread: {}", slot, started.error());
  }
  entry.state = MapState::Requested;
  return entry;
}

}  // namespace

uint32_t map_size_cap(uint32_t texture_quality, uint32_t max_texture_size) {
  return std::min(SMALLEST_MAP_CAP << std::min(texture_quality, 2u), max_texture_size);
}

std::optional<uint32_t> body_map_slot(const Body& body) {
  const float kind = body.info[1];
  // Written so that a NaN kind asks for nothing.
  if (!(kind >= 0.5f && kind <= 9.5f)) return std::nullopt;
  const float w = body.extra[3];
  const double slot = std::isnan(w) ? -1.0 : std::round(double{w}) - 1.0;
  // The map index slot + 1 must fit 32 bits.
  if (slot < 0.0 || slot >= double{UINT32_MAX}) return std::nullopt;
  return static_cast<uint32_t>(slot);
}

void forget_planet_maps(Renderer& r) {
  r.planet_maps.clear();
  ++r.map_generation;
}

void drop_planet_map_bind_groups(Renderer& r) {
  for (auto& slot_entry : r.planet_maps) slot_entry.second.bind_group.reset();
}

std::vector<uint32_t> prepare_body_maps(Renderer& r, std::span<const Body> bodies, const DataPack* pack,
                                        std::chrono::steady_clock::time_point now) {
  collect_finished_maps(r);
  std::vector<uint32_t> index(bodies.size(), 0);
  for (size_t i = 0; i < bodies.size(); ++i) {
    const std::optional<uint32_t> slot = body_map_slot(bodies[i]);
    if (!slot) continue;
    auto it = r.planet_maps.find(*slot);
    if (it == r.planet_maps.end()) it = r.planet_maps.emplace(*slot, request_map(r, *slot, pack)).first;
    MapEntry& entry = it->second;
    entry.last_drawn = now;
    if (entry.state != MapState::Loaded) continue;
    index[i] = *slot + 1;
    if (!entry.bind_group && r.galaxy_cube) {
      std::array<const TextureView*, MAP_ROLES> views;
      for (size_t role = 0; role < MAP_ROLES; ++role) {
        views[role] = entry.views[role] ? &entry.views[role] : &r.no_map_view;
      }
      entry.bind_group = make_body_bind_group(r, views);
    }
  }
  // Only loaded slots go: a requested one has a loader that will answer it,
  // and an unavailable one holds nothing. A slot asked for again after this
  // starts a new loader, whose answer finds the slot requested; the old
  // loader's answer has already been taken.
  std::erase_if(r.planet_maps, [&](const auto& slot_entry) {
    const MapEntry& entry = slot_entry.second;
    return entry.state == MapState::Loaded && now - entry.last_drawn >= MAP_IDLE_LIMIT;
  });
  return index;
}

WGPUBindGroup body_map_bind_group(const Renderer& r, uint32_t index) {
  if (index == 0) return nullptr;
  const auto it = r.planet_maps.find(index - 1);
  if (it == r.planet_maps.end() || it->second.state != MapState::Loaded) return nullptr;
  return it->second.bind_group.get();
}

}  // namespace orvessa::render
