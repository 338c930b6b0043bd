#include "ui/search.h"

#include "base/search_key.h"
#include "sim/search_query.h"

namespace orvessa {

void run_search(Sim& sim) {
  sim.search_highlight = 0;
  std::vector<SearchResult> results;
  if (sim.search_text) {
    const StarSystem* system = sim.system ? &*sim.system : nullptr;
    const std::span<const StarRecord> stars = *sim.resolved_stars;
    if (!normalize_query(*sim.search_text).empty()) {
      results = search_objects(*sim.search_text, system, stars, SEARCH_WINDOW_LIMIT);
    } else {
      // The best line for each suggestion, in order. No active system: a
      // suggestion names the Solar System's body wherever the camera is.
      for (std::vector<SearchResult>& hit : search_objects_each(DEFAULT_SUGGESTIONS, nullptr, stars, 1)) {
        if (!hit.empty()) results.push_back(std::move(hit.front()));
      }
    }
  }
  sim.search_results = std::move(results);
}

}  // namespace orvessa
