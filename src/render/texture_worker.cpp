#include "render/texture_worker.h"

#include <algorithm>

#include "platform/process.h"
#include "platform/thread_priority.h"

namespace orvessa::render {

void texture_worker(PlanetMapJob job) {
  const PackTexture& files = job.texture;
  const TextureLimits limits{job.block_compression, job.size_cap, job.max_size};
  PlanetMapResult result;
  result.color = load_texture_file(files.color, limits);
  result.aux = load_texture_file(files.aux, limits);
  result.clouds = load_texture_file(files.clouds, limits);
  // The device limit bounds ring maps too: a wider one could not be uploaded.
  result.ring =
      load_texture_file(files.ring, {job.block_compression, std::min(RING_MAP_CAP, job.max_size), job.max_size});
  result.slot = job.slot;
  result.generation = job.generation;
  (void)job.reply.send(std::move(result));
}

Status start_texture_loader(PlanetMapJob job) {
  return platform::try_spawn_named_thread("texture-loader",
                                          [job = std::move(job)]() mutable {
    platform::enter_background_priority();  // decoding waits for the frames
    texture_worker(std::move(job));
  });
}

}  // namespace orvessa::render
