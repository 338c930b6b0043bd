#pragma once
// What the main thread needs of a star batch besides the stars: the identity
// index and the star pass's instance records, whose offsets the nearest-star
// scan reads too. All are pure functions of the batch, made where the batch
// is made so that the frame on which it arrives does no work in proportion
// to its size.
#include "astro/star_record.h"
#include "platform/worker_pool.h"

namespace orvessa {

// Makes `index`, `instances` and `meter` from the batch's stars and
// centre and sets `prepared`. The work is spread over `pool` (null: the
// calling thread alone); the result never depends on it.
void prepare_star_batch(StarBatch& batch, platform::WorkerPool* pool = nullptr);

}  // namespace orvessa
