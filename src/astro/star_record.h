#pragma once
// The records in which resolved stars travel: the streamer's request and
// batch, the resolved star and its kind. Lives with the astronomy because the
// streamer makes the star pass's instance records along with each batch.
#include <array>
#include <cstdint>
#include <vector>

#include "astro/object_id.h"
#include "astro/star_index.h"
#include "astro/star_meter.h"
#include "render/gpu_records.h"

namespace orvessa {

enum class StarKind : uint8_t {
  MainSequence = 0,
  Giant = 1,
  Supergiant = 2,
  WhiteDwarf = 3,
  BlackHole = 4,
  NeutronStar = 5,
};

// A stored kind of 6 or more (only possible in a table row) reads as main sequence.
constexpr StarKind star_kind_from_byte(uint8_t v) { return v <= 5 ? static_cast<StarKind>(v) : StarKind::MainSequence; }

// A set near the galaxy's centre holds about a million of these, twice over
// while the next set is made beside the shown one: the kind sits in the
// colour's padding rather than in seven bytes of its own before the position.
struct StarRecord {
  ObjectId id;
  double mass = 0.0;         // solar masses
  double radius = 0.0;       // solar radii (black holes: the Schwarzschild radius)
  double luminosity = 0.0;   // bolometric, solar units
  double temperature = 0.0;  // effective temperature, K
  std::array<double, 3> position{};  // galactocentric light-years
  double visual_luminosity = 0.0;    // solar units; what apparent brightness is drawn from
  std::array<float, 3> color{};      // linear RGB, brightest channel 1
  StarKind kind = StarKind::MainSequence;
};
static_assert(sizeof(StarRecord) == 96);

// One request to the star streamer.
struct StreamRequest {
  std::array<double, 3> camera{};  // galactocentric light-years
  double star_count = 0.0;         // the setting `star_count`
  uint64_t seed = 0;               // the universe seed; 0 is the reference Milky Way
  uint64_t generation = 0;         // raised by the frame update on a reset; echoed in the batch
};

// One reply of the star streamer.
struct StarBatch {
  std::array<double, 3> center{};  // the request's camera, light-years
  double radius = 0.0;             // the resolved bubble, light-years
  std::vector<StarRecord> stars;   // in the order the streamer builds them
  uint64_t generation = 0;         // the request's generation; older batches are dropped

  // Made from `stars` on the streamer thread (`prepare_star_batch`), so that
  // taking a batch costs the main thread no pass over a list that can hold a
  // million stars. A batch made without them has `prepared` false.
  bool prepared = false;
  StarIndex index;  // identity -> position in `stars`
  // The star pass's records, relative to `center`. The nearest-star scan
  // reads its offsets from them too: a list of its own, a quarter of the
  // records' bytes, was held twice over near the galaxy's centre while the
  // next set was made beside the shown one.
  std::vector<render::StarIn> instances;
  StarMeter meter;                                  // the sprites by direction and brightness, from `center`
};

}  // namespace orvessa
