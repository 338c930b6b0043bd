#pragma once
// The nearest star of a resolved set, found from its instances' float offsets.
#include <span>

#include "astro/star_record.h"
#include "astro/vec_math.h"

namespace orvessa {

struct NearestStar;

// The star of `stars` nearest to `camera`, and its distance, exactly as a pass
// over the stars' own positions finds it (the earliest of equally near stars,
// the distance measured from its record), with each of `instances` holding
// its star's position less `centre` rounded to floats, as the star pass draws
// it. The floats bound every star's distance; only the few stars that may be
// the nearest are measured from their records. Instances that do not match
// the stars one for one (a set put in place without them, as only tests do)
// are passed over, and every star is measured from its record. A set without
// stars, or a camera that is not finite, gives index 0 at an infinite distance.
NearestStar nearest_by_offsets(const Vec3d& camera, const Vec3d& centre, std::span<const render::StarIn> instances,
                               std::span<const StarRecord> stars);

}  // namespace orvessa
