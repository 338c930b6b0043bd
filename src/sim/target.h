#pragma once
// Anything the user can select, follow or fly to. A slot that may be empty
// holds a std::optional<Target>.
#include <cstddef>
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

// Agrees with Target equality: only the fields that equality compares enter.
struct TargetHash {
  size_t operator()(const Target& t) const {
    const size_t kind = t.index() * 0x9e3779b97f4a7c15ULL;
    if (const auto* body = std::get_if<BodyTarget>(&t))
      return kind ^ (ObjectIdHash{}(body->host) + 0x632be59bd9b4e019ULL * (body->index + 1));
    if (const auto* star = std::get_if<StarTarget>(&t)) return kind ^ ObjectIdHash{}(star->star);
    return kind ^ (std::get<DeepSkyTarget>(t).index * 0xbf58476d1ce4e5b9ULL);
  }
};

}  // namespace orvessa
