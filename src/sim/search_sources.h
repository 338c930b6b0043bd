#pragma once
// Inside the search: several queries run through the sources together (the
// six suggestions share one pass over a million names), each collecting its
// own candidates.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "astro/star_record.h"
#include "base/search_aliases.h"
#include "data/star_catalogue.h"
#include "data/tycho_designation.h"
#include "sim/search_candidates.h"

namespace orvessa {

struct QueryRun {
  std::string key;
  bool substrings = false;  // two characters or more: substring matches and catalogue stars
  std::optional<TychoDesignation> designation;
  SearchCandidates found;
};

std::vector<std::string_view> query_keys(std::span<const QueryRun> runs);

// The best score of the keys of a name and of its aliases (name_and_alias_keys).
std::optional<uint8_t> best_score(const QueryRun& run, std::span<const std::string> keys);

// The line of catalogue star `star` found by the name `matched`: "{matched}
// = {display name}" unless the two are the same, its distance from the Sun
// and whether it has planets; labelled by its display name.
CandidateTexts catalogue_star_texts(const StarCatalogue& catalogue, uint32_t star, std::string_view matched);

// Catalogue stars by name (query keys of two or more characters) or, when a
// query is a Tycho-2 designation, by the designation's numbers. Ranked by
// match, then apparent magnitude (brightest first), then name order with
// number matches after; the first `cap` distinct stars are pushed.
void push_catalogue_stars(std::span<QueryRun> runs, const StarCatalogue& catalogue, size_t cap);

// Procedural stars (kinds 2 and 3) by their made-up names. Only the `cap`
// best in the final order (match, then the lower-cased name, then list order)
// are pushed: the others could never be shown, since cap is at least the
// number of lines asked for.
void push_procedural_stars(std::span<QueryRun> runs, std::span<const StarRecord> stars, size_t cap,
                           uint64_t universe_seed);

}  // namespace orvessa
