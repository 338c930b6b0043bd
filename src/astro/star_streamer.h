#pragma once
// The star streamer: the long-lived "star-streamer" thread that turns a camera
// position into the resolved stars around it. A batch holds, in this order,
// the built-in stars, the catalogue stars of the reference galaxy, the near
// layer of procedural stars (5-ly cells within the bubble radius) and the
// luminous layer (100-ly cells within 1500 ly). A batch is a pure function of
// the request (camera, star count, seed) and of the catalogues, so no cache of
// earlier batches is kept and a star keeps its identity when the camera moves.
#include <cstdint>
#include <memory>

#include "astro/star_record.h"
#include "astro/star_sampling.h"
#include "base/channel.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "platform/worker_pool.h"

namespace orvessa {

// The two procedural layers.
inline constexpr double NEAR_CELL_LY = 5.0;
inline constexpr double LUMINOUS_CELL_LY = 100.0;
inline constexpr double LUMINOUS_EXTENT_LY = 1500.0;
inline constexpr double LUMINOUS_LAYER_FACTOR = 0.08;  // scales the luminous shares' total into stars per cell

// The number of stars in a cell whose expected number is `lambda`: Poisson
// drawn by Knuth's method up to 40 and by a rounded normal approximation
// above, at most 60,000. Advances the cell's generator state.
uint32_t cell_star_count(double lambda, uint64_t& state);

// Computes the batch for one request, prepared for the main thread
// (`prepare_star_batch`). `catalogue`
// is the catalogue that this batch uses (null for none; ignored unless the
// seed is 0), and `hosts` the exoplanet catalogue whose host masses and radii
// its stars take (null for none); the caller decides once per request. The
// work is spread over `pool` (null: the calling thread alone); the result
// never depends on it. Between its pieces it waits while the frames need
// the CPUs (platform/give_way.h): not for the frame thread.
StarBatch build_star_batch(const StreamRequest& request, const LuminousClassStats& stats,
                           const StarCatalogue* catalogue, platform::WorkerPool* pool = nullptr,
                           const ExoplanetCatalogue* hosts = nullptr);

// The streamer loop: answers the newest waiting request with one batch until
// either channel is closed.
void stream_stars(const LuminousClassStats& stats, Receiver<StreamRequest>& requests,
                  const Sender<StarBatch>& batches, platform::WorkerPool* pool);

// The workers the streamer starts besides itself: one hardware thread is
// left to the main thread.
unsigned star_worker_count();

// The body of the "star-streamer" thread; owns what it is handed. It starts
// its worker pool once and keeps it for every batch.
void galaxy_worker(std::shared_ptr<const LuminousClassStats> stats, Receiver<StreamRequest> requests,
                   Sender<StarBatch> batches);

// The ends that stay with the simulation.
struct StarStreamerEnds {
  Sender<StreamRequest> requests;
  Receiver<StarBatch> batches;
};

// Creates the two channels and starts the detached "star-streamer" thread; the
// program stops with "spawn star streaming thread: {the system's reason}" when
// it cannot be started.
StarStreamerEnds start_star_streamer(std::shared_ptr<const LuminousClassStats> stats);

}  // namespace orvessa
