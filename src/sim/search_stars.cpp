// The two large sources of the search, scanned on several threads: the star
// catalogue's names and Tycho-2 numbers, and the procedural stars of the
// resolved set. Each keeps only its best `cap` hits per query before any
// text is made.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "astro/object_identity.h"
#include "base/bounded_best.h"
#include "base/format.h"
#include "base/search_key.h"
#include "data/sort_orders.h"
#include "platform/worker_pool.h"
#include "sim/search_sources.h"

namespace orvessa {

namespace {

// Below this many names or stars a piece, handing it to another thread costs more than it saves.
constexpr size_t MIN_PIECE = 10000;

// 10 parsecs in light-years: absolute magnitude is apparent magnitude there.
constexpr double TEN_PARSECS_LY = 32.6156;

// ---- Catalogue stars ------------------------------------------------------------

// One way a catalogue star matched: a name (pos below the name count) or its
// Tycho-2 number (pos = name count + star index).
struct StarHit {
  uint8_t score = 0;
  double magnitude = 0.0;  // apparent; 0 for a number match
  uint64_t pos = 0;
  uint32_t star = 0;
};

// Match, then magnitude (NaN last), then name order with number matches after.
struct StarHitLess {
  bool operator()(const StarHit& a, const StarHit& b) const {
    if (a.score != b.score) return a.score < b.score;
    if (const int c = compare_nan_last(a.magnitude, b.magnitude); c != 0) return c < 0;
    return a.pos < b.pos;
  }
};
using StarHits = BoundedBest<StarHit, StarHitLess>;

double apparent_magnitude(const StarCatalogue& c, uint32_t star) {
  const double d = std::max(star_distance_from_sun_ly(c.positions, star), 0.001);
  return c.abs_magnitudes[star] / 1000.0 + 5.0 * std::log10(d / TEN_PARSECS_LY);
}

// A name run's best match, before its star's magnitude is looked up.
struct PendingHit {
  StarHit hit;
  uint32_t query = 0;
};

// Looks up the magnitudes of the pending hits and offers them. The stars lie
// all over the catalogue's lists, so each lookup would wait for memory; the
// lookups a few hits ahead are started early so that the waits overlap.
void offer_pending(std::vector<StarHits>& hits, std::vector<PendingHit>& pending, const StarCatalogue& c) {
  constexpr size_t AHEAD = 16;
  for (size_t k = 0; k < pending.size(); ++k) {
    if (k + AHEAD < pending.size()) {
      const uint32_t ahead = pending[k + AHEAD].hit.star;
      __builtin_prefetch(&c.positions[ahead]);
      __builtin_prefetch(&c.abs_magnitudes[ahead]);
    }
    PendingHit& p = pending[k];
    p.hit.magnitude = apparent_magnitude(c, p.hit.star);
    hits[p.query].push(p.hit);
  }
  pending.clear();
}

// Names [begin, end) for every query. The names of one star sit together,
// and its magnitude is the same for all of them, so each run of a star's
// names offers only its best name. A designation query matches the names
// that spell the same numbers.
void scan_names(std::vector<StarHits>& hits, std::span<QueryRun* const> runs, const KeyMatcher& matcher,
                const StarCatalogue& c, size_t begin, size_t end) {
  const size_t star_count = c.star_count();
  uint64_t designations = 0;  // the designation queries
  for (size_t r = 0; r < runs.size(); ++r) {
    if (runs[r]->designation) designations |= uint64_t{1} << r;
  }
  std::vector<std::optional<uint8_t>> scores(runs.size());
  std::vector<StarHit> open(runs.size());
  uint64_t opened = 0;  // the queries with a run of the current star's names
  std::vector<PendingHit> pending;
  uint32_t previous = 0;
  for (size_t j = begin; j < end; ++j) {
    const uint32_t owner = c.name_owners[j];
    if (opened != 0 && owner != previous) {
      for (; opened != 0; opened &= opened - 1) {
        const int r = __builtin_ctzll(opened);
        pending.push_back({open[r], static_cast<uint32_t>(r)});
      }
    }
    previous = owner;
    const std::string& key = c.name_keys[j];
    uint64_t matched = matcher.score(key, scores) & ~designations;
    if (designations != 0 && key.starts_with("tyc")) {
      const std::optional<TychoDesignation> named = catalogue_designation(star_name_at(c, static_cast<uint32_t>(j)));
      for (uint64_t d = designations; named && d != 0; d &= d - 1) {
        const int r = __builtin_ctzll(d);
        const TychoDesignation& wanted = *runs[r]->designation;
        if (named->count >= wanted.count && wanted.matches(named->numbers)) {
          scores[r] = 0;
          matched |= uint64_t{1} << r;
        }
      }
    }
    if (matched == 0 || owner >= star_count) continue;
    for (; matched != 0; matched &= matched - 1) {
      const int r = __builtin_ctzll(matched);
      const uint64_t bit = uint64_t{1} << r;
      if ((opened & bit) == 0) {
        open[r] = StarHit{*scores[r], 0.0, j, owner};
        opened |= bit;
      } else if (*scores[r] < open[r].score) {
        open[r].score = *scores[r];
        open[r].pos = j;
      }
    }
  }
  for (; opened != 0; opened &= opened - 1) {
    const int r = __builtin_ctzll(opened);
    pending.push_back({open[r], static_cast<uint32_t>(r)});
  }
  offer_pending(hits, pending, c);
}

void scan_numbers(std::vector<StarHits>& hits, std::span<QueryRun* const> runs, const StarCatalogue& c, size_t begin,
                  size_t end) {
  const uint64_t names = c.name_owners.size();
  for (size_t r = 0; r < runs.size(); ++r) {
    if (!runs[r]->designation) continue;
    const TychoDesignation& d = *runs[r]->designation;
    for (size_t s = begin; s < end; ++s) {
      if (d.matches(c.tycho_ids[s])) hits[r].push(StarHit{0, 0.0, names + s, static_cast<uint32_t>(s)});
    }
  }
}

// The best `keep` hits of the whole catalogue, one list per query.
std::vector<StarHits> best_star_hits(std::span<QueryRun* const> runs, const StarCatalogue& c, size_t keep) {
  std::vector<std::string_view> keys;
  for (const QueryRun* r : runs) keys.push_back(r->key);
  const KeyMatcher matcher(keys);
  auto make = [&] { return std::vector<StarHits>(runs.size(), StarHits(keep)); };
  std::vector<std::vector<StarHits>> pieces = platform::parallel_pieces(
      c.name_owners.size(), MIN_PIECE, make,
      [&](std::vector<StarHits>& hits, size_t begin, size_t end) { scan_names(hits, runs, matcher, c, begin, end); });
  if (std::any_of(runs.begin(), runs.end(), [](const QueryRun* r) { return r->designation; })) {
    std::vector<std::vector<StarHits>> more = platform::parallel_pieces(
        c.star_count(), MIN_PIECE, make,
        [&](std::vector<StarHits>& hits, size_t begin, size_t end) { scan_numbers(hits, runs, c, begin, end); });
    for (auto& m : more) pieces.push_back(std::move(m));
  }
  std::vector<StarHits> all = make();
  for (auto& piece : pieces) {
    for (size_t r = 0; r < runs.size(); ++r) all[r].merge(std::move(piece[r]));
  }
  return all;
}

// The first `cap` distinct stars of the ranked hits; nothing when the hits
// were cut short before that many were found.
std::optional<std::vector<StarHit>> distinct_stars(StarHits&& hits, size_t keep, size_t cap) {
  const size_t offered = hits.offered();
  std::vector<StarHit> chosen;
  for (const StarHit& h : std::move(hits).take_sorted()) {
    if (chosen.size() == cap) break;
    const bool seen = std::any_of(chosen.begin(), chosen.end(), [&](const StarHit& c) { return c.star == h.star; });
    if (!seen) chosen.push_back(h);
  }
  if (chosen.size() < cap && offered > keep) return std::nullopt;
  return chosen;
}

void push_stars(QueryRun& run, const StarCatalogue& c, std::span<const StarHit> chosen) {
  const uint64_t names = c.name_owners.size();
  for (const StarHit& h : chosen) {
    const bool by_name = h.pos < names;
    std::string matched;
    std::optional<uint8_t> score;
    if (by_name) {
      matched = star_name_at(c, static_cast<uint32_t>(h.pos));
      score = match_score(run.key, c.name_keys[h.pos], run.substrings);
    } else {
      const auto& t = c.tycho_ids[h.star];
      matched = fmt::format("TYC {}-{}-{}", t[0], t[1], t[2]);
      score = match_score(run.key, normalize_query(matched), run.substrings);
    }
    run.found.push(score, StarTarget{ObjectId::catalogue(h.star)},
                   [&] { return catalogue_star_texts(c, h.star, matched); });
  }
}

// ---- Procedural stars -----------------------------------------------------------

// A procedural hit with its name lower-cased (the names are ASCII).
struct NamedHit {
  uint8_t score = 0;
  ProceduralName lower;
  uint32_t index = 0;  // in the resolved list
};

struct NamedHitLess {
  bool operator()(const NamedHit& a, const NamedHit& b) const {
    if (a.score != b.score) return a.score < b.score;
    if (const int c = compare_bytes(a.lower.view(), b.lower.view()); c != 0) return c < 0;
    return a.index < b.index;
  }
};
using NamedHits = BoundedBest<NamedHit, NamedHitLess>;

bool is_procedural(const ObjectId& id) { return id.kind == ObjectKind::Procedural || id.kind == ObjectKind::Luminous; }

// Letters and digits lower-cased, the rest dropped: the search key of an
// ASCII name.
void ascii_key(const ProceduralName& name, ProceduralName& key) {
  key.size = 0;
  for (size_t k = 0; k < name.size; ++k) {
    const char ch = name.text[k];
    if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
      key.text[key.size++] = ch;
    } else if (ch >= 'A' && ch <= 'Z') {
      key.text[key.size++] = static_cast<char>(ch + 32);
    }
  }
}

ProceduralName ascii_lower(const ProceduralName& name) {
  ProceduralName lower = name;
  for (size_t k = 0; k < name.size; ++k) {
    if (name.text[k] >= 'A' && name.text[k] <= 'Z') lower.text[k] = static_cast<char>(name.text[k] + 32);
  }
  return lower;
}

// Whether a query key can match a key made of `stem` ('#' standing for any
// digit) followed by digits only: from some start in the stem (after its
// first byte only for substring queries), or in the digits after it, the
// query agrees with the stem and holds only digits beyond it. Rules out
// whole layers or cells before their stars are named.
bool may_match(std::string_view q, bool substrings, std::string_view stem) {
  for (size_t i = 0; i <= stem.size() && (i == 0 || substrings); ++i) {
    bool fits = true;
    for (size_t k = 0; k < q.size() && fits; ++k) {
      const bool digit = q[k] >= '0' && q[k] <= '9';
      if (i + k >= stem.size()) {
        fits = digit;
      } else {
        fits = stem[i + k] == '#' ? digit : stem[i + k] == q[k];
      }
    }
    if (fits) return true;
  }
  return false;
}

// The queries that may match a key made of the stem and digits.
uint64_t may_match_any(std::span<const QueryRun> runs, std::span<const std::string_view> stems) {
  uint64_t may = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    for (std::string_view stem : stems) {
      if (may_match(runs[r].key, runs[r].substrings, stem)) may |= uint64_t{1} << r;
    }
  }
  return may;
}

struct ProceduralPiece {
  std::vector<NamedHits> best;                // per query
  std::vector<std::vector<uint32_t>> listed;  // per query: hits whose star is already a candidate
};

}  // namespace

CandidateTexts catalogue_star_texts(const StarCatalogue& c, uint32_t star, std::string_view matched) {
  std::string display = star_display_name(c, star);
  const std::string shown = matched == display ? display : fmt::format("{} = {}", matched, display);
  const char* planets = (c.flags[star] & 2) != 0 ? ", has planets" : "";
  const std::string ly = format_fixed(star_distance_from_sun_ly(c.positions, star), 1);
  return CandidateTexts{std::move(display), fmt::format("{}  (star, {} ly{})", shown, ly, planets)};
}

void push_catalogue_stars(std::span<QueryRun> all, const StarCatalogue& c, size_t cap) {
  // One-letter queries list no catalogue stars: nearly every name would match.
  std::vector<QueryRun*> runs;
  for (QueryRun& r : all) {
    if (r.substrings) runs.push_back(&r);
  }
  if (runs.empty()) return;
  // A star offers at most one name run and one number hit, so three times the
  // cap is enough for cap distinct stars. A star whose names are scattered
  // over the file may offer more; then that query is scanned again keeping all.
  const size_t keep = 3 * cap;
  std::vector<StarHits> hits = best_star_hits(runs, c, keep);
  for (size_t r = 0; r < runs.size(); ++r) {
    const size_t every = hits[r].offered();
    std::optional<std::vector<StarHit>> chosen = distinct_stars(std::move(hits[r]), keep, cap);
    if (!chosen) {
      QueryRun* one[] = {runs[r]};
      chosen = distinct_stars(std::move(best_star_hits(one, c, every).front()), every, cap);
    }
    push_stars(*runs[r], c, *chosen);
  }
}

void push_procedural_stars(std::span<QueryRun> runs, std::span<const StarRecord> stars, size_t cap, uint64_t seed) {
  // A procedural star a query already lists (the host of the active system)
  // is pushed whatever its rank: its line may improve in place.
  std::vector<std::vector<ObjectId>> listed(runs.size());
  for (size_t r = 0; r < runs.size(); ++r) {
    for (const SearchCandidate& c : runs[r].found.items()) {
      if (const auto* star = std::get_if<StarTarget>(&c.target); star && is_procedural(star->star))
        listed[r].push_back(star->star);
    }
  }
  const KeyMatcher matcher(query_keys(runs));
  // Near-layer names are alike whatever the cell: most queries can be ruled
  // out for the whole layer at once.
  const uint64_t near_may = may_match_any(runs, ProceduralNamer::NEAR_STEM_KEYS);
  auto make = [&] {
    return ProceduralPiece{std::vector<NamedHits>(runs.size(), NamedHits(cap)),
                           std::vector<std::vector<uint32_t>>(runs.size())};
  };
  std::vector<ProceduralPiece> pieces =
      platform::parallel_pieces(stars.size(), MIN_PIECE, make, [&](ProceduralPiece& piece, size_t begin, size_t end) {
        ProceduralNamer namer(seed);
        ProceduralName key, stem_key;
        uint64_t stem_seen = 0, stem_may = 0;  // the queries that may match names of the last stem
        std::vector<std::optional<uint8_t>> scores(runs.size());
        for (size_t i = begin; i < end; ++i) {
          const StarRecord& s = stars[i];
          uint64_t may = near_may;
          if (s.id.kind == ObjectKind::Luminous) {
            const ProceduralName& stem = namer.stem(s.id, s.kind);
            if (namer.stem_serial() != stem_seen) {
              stem_seen = namer.stem_serial();
              ascii_key(stem, stem_key);
              const std::string_view stems[] = {stem_key.view()};
              stem_may = may_match_any(runs, stems);
            }
            may = stem_may;
          } else if (s.id.kind != ObjectKind::Procedural) {
            continue;
          }
          if (may == 0) continue;
          const ProceduralName& name = namer.name(s.id, s.kind);
          ascii_key(name, key);
          // Made-up names end in a number, which no name with aliases does,
          // so the name's own key is all there is to compare.
          uint64_t matched = matcher.score(key.view(), scores);
          if (matched == 0) continue;
          const ProceduralName lower = ascii_lower(name);
          for (; matched != 0; matched &= matched - 1) {
            const int r = __builtin_ctzll(matched);
            if (!listed[r].empty() && std::find(listed[r].begin(), listed[r].end(), s.id) != listed[r].end()) {
              piece.listed[r].push_back(static_cast<uint32_t>(i));
              continue;
            }
            piece.best[r].push(NamedHit{*scores[r], lower, static_cast<uint32_t>(i)});
          }
        }
      });
  for (size_t r = 0; r < runs.size(); ++r) {
    NamedHits best(cap);
    std::vector<uint32_t> chosen;
    for (ProceduralPiece& p : pieces) {
      best.merge(std::move(p.best[r]));
      chosen.insert(chosen.end(), p.listed[r].begin(), p.listed[r].end());
    }
    for (const NamedHit& h : std::move(best).take_sorted()) chosen.push_back(h.index);
    // In list order, as the final sort keeps lines of equal rank.
    std::sort(chosen.begin(), chosen.end());
    ProceduralNamer namer(seed);
    for (uint32_t i : chosen) {
      const StarRecord& s = stars[i];
      const std::string name(namer.name(s.id, s.kind).view());
      runs[r].found.push(match_score(runs[r].key, normalize_query(name), runs[r].substrings), StarTarget{s.id}, [&] {
        return CandidateTexts{name, fmt::format("{}  (procedural star)", name)};
      });
    }
  }
}

}  // namespace orvessa
