#include "astro/star_buffers.h"

#include <algorithm>
#include <limits>

namespace orvessa {

void concatenate_segments(std::vector<StarBuffer>& buffers, std::span<const Segment> segments,
                          std::vector<StarRecord>& out) {
  // For each segment, the lowest start among its worker's later segments:
  // what of that buffer must stay. A worker takes its tasks in rising order,
  // so this is its next segment's start, but nothing here relies on it.
  std::vector<size_t> keep_from(segments.size());
  std::vector<size_t> lowest(buffers.size(), std::numeric_limits<size_t>::max());
  for (size_t i = segments.size(); i-- > 0;) {
    keep_from[i] = lowest[segments[i].worker];
    lowest[segments[i].worker] = std::min(lowest[segments[i].worker], segments[i].begin);
  }
  std::vector<size_t> released(buffers.size(), 0);  // stars at each buffer's front given back
  for (size_t i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    StarBuffer& buffer = buffers[s.worker];
    const auto first = buffer.begin() + static_cast<ptrdiff_t>(s.begin);
    out.insert(out.end(), first, first + static_cast<ptrdiff_t>(s.count));
    if (!StarBuffer::allocator_type::mapped_on_its_own(buffer.capacity())) continue;
    size_t& gone = released[s.worker];
    const size_t done = std::min(keep_from[i], buffer.size());
    if (done <= gone || (done - gone) * sizeof(StarRecord) < RELEASE_STEP) continue;
    platform::release_block_pages(buffer.data() + gone, (done - gone) * sizeof(StarRecord));
    gone = done;
  }
}

}  // namespace orvessa
