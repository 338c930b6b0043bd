#pragma once
// Finding any object by name. The query and every name are compared through
// their search keys (lower-case letters and digits only): a name scores 0
// when its key equals the query's, 1 when it starts with it and 2 when it
// contains it. The sources, in this order: the Solar System, the active
// system, the built-in stars, the deep-sky objects, the catalogue stars (by
// name or Tycho-2 designation), the exoplanets and the procedural stars of
// the resolved set. The best lines come first, one per object.
//
// Main thread; the catalogues are read through their slots for one call.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "astro/body.h"
#include "astro/star_record.h"
#include "base/search_aliases.h"
#include "sim/ui_records.h"

namespace orvessa {

// What the search window asks for per query; the suggestions ask for 1 each.
inline constexpr size_t SEARCH_WINDOW_LIMIT = 40;

// Searched, one hit each and in this order, while the query's key is empty.
inline constexpr std::array<std::string_view, 6> DEFAULT_SUGGESTIONS = {"Earth", "Jupiter", "Saturn",
                                                                       "Mars",  "Moon",    "Sun"};

// The best score of the name and its aliases against a query key.
std::optional<uint8_t> alias_match_score(std::string_view query_key, std::string_view name);

// The whole search: at most `limit` lines (limit at least 1), best first.
// `active_system` is the instantiated system, null when there is none;
// `resolved_stars` the star set around the camera. An empty list when the
// query's key is empty.
std::vector<SearchResult> search_objects(std::string_view query, const StarSystem* active_system,
                                         std::span<const StarRecord> resolved_stars, size_t limit);

// The same for several queries at once, one list per query in order: they
// share each pass over the large sources.
std::vector<std::vector<SearchResult>> search_objects_each(std::span<const std::string_view> queries,
                                                           const StarSystem* active_system,
                                                           std::span<const StarRecord> resolved_stars, size_t limit);

}  // namespace orvessa
