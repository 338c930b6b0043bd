#pragma once
// The index of a resolved-star list by identity: ObjectId -> position in the
// list. Built once per batch, for the largest sets close to a million stars,
// so it is a flat open-addressing table of 8-byte slots (a hash tag and a position) rather
// than a node-based map; identities themselves are read from the list.
#include <cstdint>
#include <optional>
#include <vector>

#include "astro/object_id.h"

namespace orvessa {

struct StarRecord;

class StarIndex {
 public:
  StarIndex() = default;

  // When an identity occurs twice, the later position wins.
  static StarIndex build(const std::vector<StarRecord>& stars);

  // `stars` must be the list the index was built from.
  std::optional<uint32_t> find(const std::vector<StarRecord>& stars, const ObjectId& id) const;
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  static constexpr uint64_t EMPTY = ~uint64_t{0};
  std::vector<uint64_t> slots_;  // tag << 32 | position; power-of-two length, at most three quarters full
  size_t size_ = 0;
};

inline StarIndex build_star_index(const std::vector<StarRecord>& stars) { return StarIndex::build(stars); }

}  // namespace orvessa
