/*
 * Builds and searches a table of list positions by star identity, probing slot after slot from the
 * identity's hash. The table holds no identities, so building and finding both compare against the
 * star list, whose order must not change afterwards. An empty list leaves no table, and a search
 * of it finds nothing.
 */
#include "astro/star_index.h"

#include "astro/star_record.h"
#include "platform/memory.h"

#include <algorithm>
#include <bit>

namespace orvessa {

StarIndex StarIndex::build(const std::vector<StarRecord>& stars) {
  StarIndex index;
  if (stars.empty()) return index;
  // Leaves the table under three quarters full, so every probe ends at an empty slot: 3 stars ask
  // for 3 + 1 + 1 = 5 and get 8.
  const size_t slot_count = std::bit_ceil(stars.size() + stars.size() / 3 + 1);
  index.slots_.reserve(slot_count);
  platform::advise_huge_pages(index.slots_.data(), slot_count * sizeof(uint32_t));
  index.slots_.assign(slot_count, EMPTY);
  uint32_t* slots = index.slots_.data();
  const size_t mask = index.slots_.size() - 1;
  // The table is larger than the caches: each star's slot is fetched a few
  // stars ahead of its insertion so that the misses overlap.
  constexpr size_t AHEAD = 16;
  uint64_t hashes[AHEAD];
  const size_t n = stars.size();
  for (size_t i = 0; i < std::min(n, AHEAD); ++i) {
    hashes[i] = ObjectIdHash{}(stars[i].id);
    __builtin_prefetch(slots + (hashes[i] & mask), 1);
  }
  size_t size = 0;
  for (size_t i = 0; i < n; ++i) {
    // Must be read before the refill below reuses its place for star i + 16.
    const uint64_t hash = hashes[i % AHEAD];
    if (i + AHEAD < n) {
      const uint64_t ahead = ObjectIdHash{}(stars[i + AHEAD].id);
      hashes[i % AHEAD] = ahead;
      __builtin_prefetch(slots + (ahead & mask), 1);
    }
    const ObjectId& id = stars[i].id;
    for (size_t k = hash & mask;; k = (k + 1) & mask) {
      uint32_t& slot = slots[k];
      if (slot == EMPTY) {
        ++size;
      } else if (!(stars[slot].id == id)) {
        continue;
      }
      slot = static_cast<uint32_t>(i);
      break;
    }
  }
  index.size_ = size;
  return index;
}

std::optional<uint32_t> StarIndex::find(const std::vector<StarRecord>& stars, const ObjectId& id) const {
  if (slots_.empty()) return std::nullopt;
  const uint64_t hash = ObjectIdHash{}(id);
  const size_t mask = slots_.size() - 1;
  for (size_t k = hash & mask;; k = (k + 1) & mask) {
    const uint32_t slot = slots_[k];
    if (slot == EMPTY) return std::nullopt;
    if (slot < stars.size() && stars[slot].id == id) return slot;
  }
}

}  // namespace orvessa
