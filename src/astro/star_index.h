#pragma once
// The index of a resolved-star list by identity: ObjectId -> position in the
// list. Built once per batch, for the largest sets close to a million stars,
// so it is a flat open-addressing table of positions rather than a node-based
// map; identities themselves are read from the list. A slot holds the
// position alone: a hash tag beside it doubled the table, which a set near
// the galaxy's centre and the next one made beside it held at once, for
// fewer reads of the list in a table at most three quarters full.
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
  static constexpr uint32_t EMPTY = ~uint32_t{0};
  std::vector<uint32_t> slots_;  // positions; power-of-two length, at most three quarters full
  size_t size_ = 0;
};

inline StarIndex build_star_index(const std::vector<StarRecord>& stars) { return StarIndex::build(stars); }

}  // namespace orvessa
