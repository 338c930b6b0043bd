#pragma once
// Anything the user can select, follow or fly to. A slot that may be empty
// holds a std::optional<Target>.
#include <cstdint>
#include <variant>

#include "astro/object_id.h"

namespace orvessa {

// The body at `index` in the list of the system whose host star is `host`.
struct BodyTarget {
  ObjectId host;
  uint64_t index = 0;
  bool operator==(const BodyTarget&) const = default;
};

struct StarTarget {
  ObjectId star;
  bool operator==(const StarTarget&) const = default;
};

// The object at `index` in the loaded deep-sky catalogue.
struct DeepSkyTarget {
  uint32_t index = 0;
  bool operator==(const DeepSkyTarget&) const = default;
};

using Target = std::variant<BodyTarget, StarTarget, DeepSkyTarget>;

}  // namespace orvessa
