#pragma once
// The "texture-loader" threads: one per requested planet-map slot, each
// loading the up to four maps of one body and answering once over the
// renderer's planet-map channel.
#include <cstdint>
#include <optional>

#include "base/channel.h"
#include "base/result.h"
#include "data/data_pack.h"
#include "render/texture_file.h"

namespace orvessa::render {

// A loader's answer: the maps that loaded, and the slot and generation of its job.
struct PlanetMapResult {
  std::optional<DecodedTexture> color;   // colour map
  std::optional<DecodedTexture> aux;     // water mask (red) and night lights (green)
  std::optional<DecodedTexture> clouds;
  std::optional<DecodedTexture> ring;
  uint32_t slot = 0;
  uint64_t generation = 0;
};

// What a loader thread owns: everything it reads, and where it answers.
struct PlanetMapJob {
  Sender<PlanetMapResult> reply;
  PackTexture texture;       // the slot's entry of the data pack (its four file paths)
  uint32_t slot = 0;
  uint32_t size_cap = 0;     // widest level to keep (texels), from texture_quality and the device
  bool block_compression = false;  // the device samples BC1, BC4 and BC5
  uint32_t max_size = 0;     // the device's largest 2-D texture side (texels)
  // The renderer's map table when the job was made: after a texture_quality
  // change the renderer starts a new one and drops answers of the old.
  uint64_t generation = 0;
};

// The body of one loader thread: loads the colour, water-and-lights and cloud
// maps with the job's cap and the ring map with the ring cap, then sends one
// result (dropped quietly when the renderer is gone).
void texture_worker(PlanetMapJob job);

// Starts a detached thread "texture-loader" running texture_worker; fails
// with the system's reason when no thread can be started.
Status start_texture_loader(PlanetMapJob job);

}  // namespace orvessa::render
