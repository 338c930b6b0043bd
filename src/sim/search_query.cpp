/*
 * Runs a batch of name queries through the sources and turns each query's candidates into a ranked
 * list of lines. A query becomes a QueryRun with its key and its own SearchCandidates, to which
 * the push functions here and in search_sources.h offer a score, a target and a text maker that
 * runs only if the line is taken. A target already held gives way only to a strictly lower score,
 * so the order of the source calls decides which line survives a tie. The large sources track
 * matches as 64-bit masks, one bit per query, which is why big batches are split first. best_lines
 * then sorts and cuts each list.
 */
#include "sim/search_query.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "astro/builtin_stars.h"
#include "astro/exoplanet_system.h"
#include "astro/solar_system.h"
#include "base/format.h"
#include "base/search_key.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/sort_orders.h"
#include "data/star_catalogue.h"
#include "data/star_physics.h"
#include "sim/search_sources.h"

namespace orvessa {

namespace {

// Row 0 of BUILTIN_STARS, the row the Solar System is placed from. Used as the host id, it makes
// the Sun found as body 0 the same target as that row pushed under its own id, so the two share
// one line.
const ObjectId SUN_ID = ObjectId::builtin(0);

// The kind words of a body's line: the system's star, a moon of another
// body, a small body or spacecraft, or the planet's class.
std::string body_kind_word(const std::vector<BodyRecord>& bodies, size_t i) {
  const BodyRecord& b = bodies[i];
  if (i == 0) return "star";
  // Parent 0 is the system's star, so a planet falls through to the tests below; a body with
  // parent 3 reads "moon of" and the name of bodies[3]. The upper bound keeps a bad parent index
  // from reading past the list.
  if (b.parent && *b.parent >= 1 && *b.parent < bodies.size()) return fmt::format("moon of {}", bodies[*b.parent].name);
  // The field may hold a free note instead of a kind; only a recognised kind word is shown,
  // anything else gives way to the surface class.
  if (is_body_kind_word(b.kind_or_note)) return b.kind_or_note;
  return std::string(surface_kind_name(b.surface));
}

void body_search_label(std::span<QueryRun> runs, const ObjectId& host, std::string_view system_name,
                       const std::vector<BodyRecord>& bodies) {
  for (size_t i = 0; i < bodies.size(); ++i) {
    const std::vector<std::string> keys = name_and_alias_keys(bodies[i].name);
    // Body 0 is offered as the star itself, so that it falls together with the line another source
    // gives the same star id.
    const Target target = i == 0 ? Target{StarTarget{host}} : Target{BodyTarget{host, i}};
    for (QueryRun& run : runs) {
      run.found.push(best_score(run, keys), target, [&] {
        return CandidateTexts{
            bodies[i].name, fmt::format("{}  ({}, {} system)", bodies[i].name, body_kind_word(bodies, i), system_name)};
      });
    }
  }
}

const char* builtin_kind_word(StarKind kind) {
  switch (kind) {
    case StarKind::BlackHole:
      return "black hole";
    case StarKind::NeutronStar:
      return "neutron star";
    default:
      return "star";
  }
}

// With the catalogue shown, a row it holds is found as the catalogue star
// that stands for it, by the row's name and aliases as well as its own names.
void push_builtin_stars(std::span<QueryRun> runs, const StarCatalogue* catalogue) {
  for (size_t i = 0; i < BUILTIN_STARS.size(); ++i) {
    const BuiltinStar& row = BUILTIN_STARS[i];
    const StarKind kind = star_kind_from_byte(row.kind);
    const std::vector<std::string> keys = name_and_alias_keys(row.name);
    if (catalogue && builtin_left_to_catalogue(i)) {
      const uint32_t star = catalogue->builtin_stand_ins[i];
      if (star == NO_STAND_IN || star >= catalogue->star_count()) continue;
      const std::vector<std::string_view> names = name_and_aliases(row.name);
      for (QueryRun& run : runs) {
        // The line names the star as typed: by the row's name, or by the
        // alias that matched best ("Rigil Kentaurus" may be its own name).
        std::optional<uint8_t> best;
        // Indexes `keys` and `names` alike, so both lists must keep the same order. An earlier
        // name wins a tie. When nothing matches, `best` stays empty, push does nothing and
        // names[which] is not read.
        size_t which = 0;
        for (size_t k = 0; k < keys.size(); ++k) {
          const std::optional<uint8_t> s = match_score(run.key, keys[k], run.substrings);
          if (s && (!best || *s < *best)) {
            best = s;
            which = k;
          }
        }
        run.found.push(best, StarTarget{ObjectId::catalogue(star)},
                       [&] { return catalogue_star_texts(*catalogue, star, names[which]); });
      }
      continue;
    }
    for (QueryRun& run : runs) {
      run.found.push(best_score(run, keys), StarTarget{ObjectId::builtin(static_cast<uint16_t>(i))}, [&] {
        return CandidateTexts{row.name, fmt::format("{}  ({}, {} ly from Sun)", row.name, builtin_kind_word(kind),
                                                    format_fixed(row.distance_ly, 1))};
      });
    }
  }
}

// One object's best match for one query. The magnitude is carried along for the ranking.
struct DeepSkyHit {
  uint8_t score;
  double magnitude;
  uint32_t index;
  size_t name;  // the best name's position in the object's list
};

// Two objects may read alike: a catalogue that names both clusters of a pair
// by the pair's name first lists "Double Cluster" twice. Each such line
// gains the first of its object's names that the others lack ("Double
// Cluster = h Persei"); lines with no such name stay as they are.
void tell_apart_deep_sky_lines(const DsoCatalogue& catalogue, std::span<const DeepSkyHit> hits,
                               std::span<std::string> lines) {
  // The keys are views into `lines`, so the lines stay untouched while the groups are worked
  // through; new texts wait in `changed` until the loop is over.
  std::unordered_map<std::string_view, std::vector<size_t>> alike;
  for (size_t k = 0; k < lines.size(); ++k) alike[lines[k]].push_back(k);
  std::vector<std::pair<size_t, std::string>> changed;
  for (const auto& entry : alike) {
    const std::vector<size_t>& group = entry.second;
    if (group.size() < 2) continue;
    for (const size_t k : group) {
      const DsoObject& o = catalogue.objects[hits[k].index];
      const auto others_lack = [&](const std::string& name) {
        return std::none_of(group.begin(), group.end(), [&](size_t j) {
          const std::vector<std::string>& names = catalogue.objects[hits[j].index].names;
          return j != k && std::find(names.begin(), names.end(), name) != names.end();
        });
      };
      // With the names {Double Cluster, h Persei} and {Double Cluster, chi Persei}, the shared
      // first name is passed over and the lines gain "h Persei" and "chi Persei".
      const auto own = std::find_if(o.names.begin(), o.names.end(), others_lack);
      if (own == o.names.end()) continue;
      const std::string& best_name = o.names[hits[k].name];
      const std::string& primary = o.names.front();
      const std::string shown = best_name == primary ? primary : fmt::format("{} = {}", best_name, primary);
      changed.emplace_back(k, fmt::format("{} = {}  ({})", shown, *own, dso_kind_name(o.kind)));
    }
  }
  for (auto& [k, line] : changed) lines[k] = std::move(line);
}

void push_deep_sky(std::span<QueryRun> runs, const DsoCatalogue& catalogue, size_t cap) {
  const KeyMatcher matcher(query_keys(runs));
  std::vector<std::vector<DeepSkyHit>> hits(runs.size());
  std::vector<DeepSkyHit> best(runs.size());
  std::vector<std::optional<uint8_t>> scores(runs.size());
  for (size_t i = 0; i < catalogue.objects.size(); ++i) {
    const DsoObject& o = catalogue.objects[i];
    // Stored keys are used only when there is exactly one per name; otherwise each key is made on
    // the spot from its name.
    const bool keyed = o.name_keys.size() == o.names.size();
    uint64_t found = 0;  // the queries with a best name so far
    for (size_t n = 0; n < o.names.size(); ++n) {
      const std::string made = keyed ? std::string() : normalize_query(o.names[n]);
      // Bit r of the mask means that query r matched and scores[r] holds its score. `m &= m - 1`
      // clears the lowest set bit: a mask of 0b101 handles query 0, then query 2.
      for (uint64_t m = matcher.score(keyed ? o.name_keys[n] : made, scores); m != 0; m &= m - 1) {
        const int r = __builtin_ctzll(m);
        // The first matching name, then only a strictly better one.
        if ((found >> r & 1) == 0 || *scores[r] < best[r].score)
          best[r] = {*scores[r], o.magnitude, static_cast<uint32_t>(i), n};
        found |= uint64_t{1} << r;
      }
    }
    // One hit per object and query, after all its names were seen, so the cap below counts
    // distinct objects.
    for (; found != 0; found &= found - 1) hits[__builtin_ctzll(found)].push_back(best[__builtin_ctzll(found)]);
  }
  for (size_t r = 0; r < runs.size(); ++r) {
    sort_dso_candidates(std::span(hits[r]), [](const DeepSkyHit& h) {
      return DsoCandidateKey{h.score, h.magnitude, h.index};
    });
    if (hits[r].size() > cap) hits[r].resize(cap);
    // These lines are formatted ahead of the push, unlike those of the other sources, because
    // telling them apart needs the whole list at once.
    std::vector<std::string> lines;
    for (const DeepSkyHit& h : hits[r]) {
      const DsoObject& o = catalogue.objects[h.index];
      const std::string& best_name = o.names[h.name];
      const std::string& primary = o.names.front();  // an object with a matching name has one
      const std::string shown = best_name == primary ? primary : fmt::format("{} = {}", best_name, primary);
      lines.push_back(fmt::format("{}  ({})", shown, dso_kind_name(o.kind)));
    }
    tell_apart_deep_sky_lines(catalogue, hits[r], lines);
    for (size_t k = 0; k < hits[r].size(); ++k) {
      const DeepSkyHit& h = hits[r][k];
      runs[r].found.push(h.score, DeepSkyTarget{h.index},
                         [&] { return CandidateTexts{catalogue.objects[h.index].names.front(), std::move(lines[k])}; });
    }
  }
}

// `name` and `system` point into the exoplanet catalogue, which the caller keeps alive until the
// hits are pushed.
struct ExoplanetHit {
  uint8_t score;
  const std::string* name;
  uint32_t host;
  size_t number;  // 1-based position in the host's list
  const ExoSystem* system;
};

void push_exoplanets(std::span<QueryRun> runs, const ExoplanetCatalogue& exoplanets, const StarCatalogue& stars,
                     size_t cap) {
  const KeyMatcher matcher(query_keys(runs));
  std::vector<PlanetKey> made;
  // A catalogue that has systems but no prepared planet keys gets them made for this call.
  if (exoplanets.planet_keys.empty() && !exoplanets.systems.empty()) made = planet_search_keys(exoplanets);
  const std::vector<PlanetKey>& keys = made.empty() ? exoplanets.planet_keys : made;
  std::vector<std::vector<ExoplanetHit>> hits(runs.size());
  std::vector<std::optional<uint8_t>> scores(runs.size());
  const ExoSystem* system = nullptr;  // the system of the last planet that matched, of star `host`
  uint32_t host = 0;
  for (const PlanetKey& planet : keys) {
    uint64_t m = matcher.score(planet.key, scores);
    if (m == 0) continue;
    // Consecutive planets of one star share a single map lookup. A failed lookup leaves the
    // previous `host` and `system` in place, since those two still belong together.
    if (system == nullptr || planet.star != host) {
      const auto found = exoplanets.systems.find(planet.star);
      if (found == exoplanets.systems.end() || planet.planet >= found->second.planets.size()) continue;
      host = planet.star;
      system = &found->second;
    }
    for (; m != 0; m &= m - 1) {
      const int r = __builtin_ctzll(m);
      hits[r].push_back({*scores[r], &system->planets[planet.planet].name, planet.star, planet.planet + 1, system});
    }
  }
  for (size_t r = 0; r < runs.size(); ++r) {
    sort_exoplanet_candidates(std::span(hits[r]), [](const ExoplanetHit& h) {
      return ExoplanetCandidateKey{h.score, *h.name, h.host};
    });
    if (hits[r].size() > cap) hits[r].resize(cap);
    for (const ExoplanetHit& h : hits[r]) {
      // The display name is read from the star catalogue by this index, so a host outside it is
      // dropped.
      if (h.host >= stars.star_count()) continue;
      const ObjectId host = ObjectId::catalogue(h.host);
      // Planet k flies to the body its list position was given: planets
      // without an orbit are left out of the system, so later ones move up.
      const std::optional<size_t> body = known_planet_body_indices(*h.system)[h.number - 1];
      // A planet without a body shares its target with the host star and with the host's other
      // such planets. Its line therefore replaces a held one only on a strictly better match: a
      // host held with score 1 gives way to a planet name that scores 0.
      const Target target = body ? Target{BodyTarget{host, *body}} : Target{StarTarget{host}};
      runs[r].found.push(h.score, target, [&] {
        const std::string detail = body ? fmt::format("exoplanet, {} system", star_display_name(stars, h.host))
                                        : std::string("exoplanet; orbit unavailable - visits host star");
        return CandidateTexts{*h.name, fmt::format("{}  ({})", *h.name, detail)};
      });
    }
  }
}

// Uses up the candidates. Sorting comes before the cut, so what is dropped ranks last; the label
// serves the sort and is then discarded.
std::vector<SearchResult> best_lines(SearchCandidates&& found, size_t limit) {
  std::vector<SearchCandidate> list = std::move(found).take();
  sort_search_results(
      list, [](const SearchCandidate& c) { return c.score; },
      [](const SearchCandidate& c) -> const std::string& { return c.label; });
  if (list.size() > limit) list.resize(limit);
  std::vector<SearchResult> results;
  results.reserve(list.size());
  for (SearchCandidate& c : list) results.push_back({std::move(c.text), c.target});
  return results;
}

}  // namespace

std::vector<std::string_view> query_keys(std::span<const QueryRun> runs) {
  // The views point into the runs' own strings, so the runs must not be moved or changed while a
  // result is in use. A key's position here is the query's bit number in the matcher's masks.
  std::vector<std::string_view> keys;
  for (const QueryRun& r : runs) keys.push_back(r.key);
  return keys;
}

std::optional<uint8_t> best_score(const QueryRun& run, std::span<const std::string> keys) {
  std::optional<uint8_t> best;
  for (const std::string& key : keys) {
    const std::optional<uint8_t> s = match_score(run.key, key, run.substrings);
    // An exact match, 0, beats a prefix, 1, and a substring, 2. The result stays empty when no key
    // matches, which push takes as nothing to add.
    if (s && (!best || *s < *best)) best = s;
  }
  return best;
}

// Expects a key that is already normalised: unlike search_objects_each, it compares the text as
// given.
std::optional<uint8_t> alias_match_score(std::string_view query_key, std::string_view name) {
  QueryRun run;
  run.key = query_key;
  run.substrings = substrings_allowed(query_key);
  return best_score(run, name_and_alias_keys(name));
}

std::vector<std::vector<SearchResult>> search_objects_each(std::span<const std::string_view> queries,
                                                           const StarSystem* active_system,
                                                           std::span<const StarRecord> resolved_stars, size_t limit) {
  // Recursion takes the first MAX_QUERIES queries, then the rest, and appends the lists in that
  // order, so result k still belongs to query k.
  if (queries.size() > KeyMatcher::MAX_QUERIES) {
    // One pass serves as many queries as a key matcher holds.
    std::vector<std::vector<SearchResult>> results =
        search_objects_each(queries.first(KeyMatcher::MAX_QUERIES), active_system, resolved_stars, limit);
    for (auto& rest :
         search_objects_each(queries.subspan(KeyMatcher::MAX_QUERIES), active_system, resolved_stars, limit))
      results.push_back(std::move(rest));
    return results;
  }
  std::vector<QueryRun> runs;
  for (std::string_view query : queries) {
    QueryRun run;
    run.key = normalize_query(query);
    run.substrings = substrings_allowed(run.key);
    // Read from the query as typed, because the key keeps only letters and digits and so loses the
    // hyphens between a designation's numbers.
    run.designation = catalogue_designation(query);
    runs.push_back(std::move(run));
  }
  // A query without letters or digits finds nothing; the others run together.
  std::vector<QueryRun> active;
  // Maps a position in `active` back to the query's own. For "Earth", "--", "Mars" it holds {0,
  // 2}, and the second result stays an empty list.
  std::vector<size_t> slot;
  for (size_t k = 0; k < runs.size(); ++k) {
    if (!runs[k].key.empty() && limit > 0) {
      slot.push_back(k);
      active.push_back(std::move(runs[k]));
    }
  }
  std::vector<std::vector<SearchResult>> results(queries.size());
  if (active.empty()) return results;

  // Hits kept per query by each capped source: a limit of 1 gives 32, a limit of 40 gives 160. It
  // must not fall below `limit`, which push_procedural_stars relies on; the surplus makes up for
  // hits that are dropped or share a target.
  const size_t cap = std::max<size_t>(4 * limit, 32);
  const uint64_t seed = universe_seed();
  // The star catalogue takes part only in the universe with seed 0. Otherwise the pointer is null,
  // which also leaves out the exoplanets and makes push_builtin_stars offer its rows under their
  // own ids.
  const std::shared_ptr<const StarCatalogue> stars = seed == 0 ? star_catalogue() : nullptr;

  // Built on each pass, wherever the camera is, so that the Sun's planets and moons can be found
  // from any system.
  const BuiltSystem solar = build_solar_system(place_star(BUILTIN_STARS[0], 0));
  body_search_label(active, SUN_ID, solar.name, solar.bodies);
  // The Sun's own system was offered just above and is not labelled twice.
  if (active_system && active_system->host != SUN_ID)
    body_search_label(active, active_system->host, active_system->name, active_system->bodies);
  push_builtin_stars(active, stars.get());
  if (const std::shared_ptr<const DsoCatalogue> dso = dso_catalogue()) push_deep_sky(active, *dso, cap);
  if (stars) {
    push_catalogue_stars(active, *stars, cap);
    if (const std::shared_ptr<const ExoplanetCatalogue> exo = exoplanet_catalogue())
      push_exoplanets(active, *exo, *stars, cap);
  }
  // Must come after the active system: it looks through the candidates already held for procedural
  // stars, whose lines it may improve in place.
  push_procedural_stars(active, resolved_stars, cap, seed);

  for (size_t k = 0; k < active.size(); ++k) results[slot[k]] = best_lines(std::move(active[k].found), limit);
  return results;
}

std::vector<SearchResult> search_objects(std::string_view query, const StarSystem* active_system,
                                         std::span<const StarRecord> resolved_stars, size_t limit) {
  // One query gives exactly one list, empty or not, so front() has an element to return.
  return std::move(search_objects_each(std::span(&query, 1), active_system, resolved_stars, limit).front());
}

}  // namespace orvessa
