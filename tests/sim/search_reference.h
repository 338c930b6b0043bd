/*
 * Turns a typed query into a ranked list of targets. The search normalizes the query, then offers
 * candidates source by source to push, which keeps one entry per target with the lowest score
 * seen. Scores come from match, where smaller is better and an empty score means no match.
 * Deep-sky objects, catalogue stars and exoplanets are first ranked and cut within their own
 * group, so only the best of each reach the shared list. The order of the sources matters: on
 * equal scores the first text for a target stays, and the final sort is stable. Nothing is kept
 * between calls.
 */
#pragma once
// The search written out plainly, step by step as its description reads,
// with none of the program's shortcuts: a linear candidate list, every
// procedural star pushed, full sorts. The property test holds the program's
// search to it. Only NaN magnitudes differ from the letter of the
// description: they sort last, as the program's mended order has them.
//
// It shares with the program only what the search builds on: search keys,
// lower-casing, the Solar System, the built-in stars, star and planet
// numbering, the star names and the catalogue stars that stand for built-in
// ones.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "astro/builtin_stars.h"
#include "astro/exoplanet_system.h"
#include "astro/object_identity.h"
#include "astro/solar_system.h"
#include "base/search_key.h"
#include "base/text.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "data/star_physics.h"
#include "sim/target.h"
#include "sim/ui_records.h"

namespace orvessa::reference {

struct Alias {
  const char* name;
  std::vector<const char*> aliases;
};
// The name is compared byte for byte with the name handed to alias_match, so it must be spelled
// exactly as shown to the user. The aliases are normalized at match time and may use any case.
inline const std::vector<Alias> ALIASES = {
    {"Sun", {"Sol", "Solar System"}},
    {"Moon", {"Luna", "Earth Moon"}},
    {"Earth", {"Terra", "Tellus"}},
    {"Jupiter", {"Jove"}},
    {"Cygnus X-1", {"Cyg X-1"}},
    {"Sagittarius A*", {"Sgr A*", "Sag A", "Galactic Centre", "Galactic Center"}},
    {"Alpha Centauri A", {"Rigil Kentaurus"}},
    {"Alpha Centauri B", {"Toliman"}},
};

// Both strings must already be normalized. For the name "sirius", the query "sirius" gives 0,
// "sir" gives 1 and "riu" gives 2. A one-character query can match only exactly or as a prefix,
// which keeps it from hitting nearly every name.
inline std::optional<int> match(const std::string& q, const std::string& n) {
  if (q.empty() || n.empty()) return std::nullopt;
  if (n == q) return 0;
  if (n.rfind(q, 0) == 0) return 1;
  if (utf8_char_count(q) >= 2 && n.find(q) != std::string::npos) return 2;
  return std::nullopt;
}

// An empty score loses to a present one, so the result is empty only when both are.
inline std::optional<int> lower_of(std::optional<int> a, std::optional<int> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// Takes the best score over the name and its aliases. The query must be normalized, but the name
// must not be, since the alias table is looked up by its raw spelling.
inline std::optional<int> alias_match(const std::string& q, const std::string& name) {
  std::optional<int> best = match(q, normalize_query(name));
  for (const Alias& a : ALIASES) {
    if (name != a.name) continue;
    for (const char* alias : a.aliases) best = lower_of(best, match(q, normalize_query(alias)));
  }
  return best;
}

// Typed designations, for the ASCII texts the tests use.
inline std::optional<std::vector<int>> designation(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // The cast matters because std::tolower is undefined for negative char values.
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (text.size() < 3 || text.substr(0, 3) != "tyc") return std::nullopt;
  std::vector<std::string> pieces(1);
  for (char ch : text.substr(3)) {
    if (ch >= '0' && ch <= '9') {
      pieces.back() += ch;
    } else if (std::isalpha(static_cast<unsigned char>(ch))) {
      return std::nullopt;
    } else if (!pieces.back().empty()) {
      // A new piece starts only after digits, so a run of separators counts as one: "TYC 12 - 34"
      // and "tyc-12-34" both give 12 and 34.
      pieces.emplace_back();
    }
  }
  // A trailing separator, or a text without digits, leaves one empty piece at the end.
  if (pieces.back().empty()) pieces.pop_back();
  if (pieces.size() < 2 || pieces.size() > 3) return std::nullopt;
  std::vector<int> numbers;
  for (const std::string& p : pieces) {
    long v = 0;
    // The value is held at 100000, so a long run of digits cannot overflow and still fails the
    // limit below.
    for (char ch : p) v = std::min(v * 10 + (ch - '0'), 100000L);
    if (v > 65535) return std::nullopt;
    numbers.push_back(static_cast<int>(v));
  }
  if (numbers[0] == 0) return std::nullopt;
  return numbers;
}

// "{:.1}": one decimal, NaN as "NaN".
inline std::string one_decimal(double v) { return std::isnan(v) ? "NaN" : fmt::format("{:.1f}", v); }

// The query must hold at least two numbers. With only two, the third is ignored: 12-34 matches
// 12-34-1 and 12-34-2 alike.
inline bool same_numbers(const std::vector<int>& query, int a, int b, int c) {
  return query[0] == a && query[1] == b && (query.size() < 3 || query[2] == c);
}

struct Candidate {
  std::string label, text;
  Target target;
  int score;
};

// The candidate list, with a map to find a target's entry in large lists.
struct Candidates {
  std::vector<Candidate> list;
  std::map<std::string, size_t> where;
};

// Builds the key that decides whether two targets are the same. For catalogue ids only the kind
// and cell[0] count; the other fields are written as 0, so ids differing only there share one
// entry.
inline std::string target_text(const Target& t) {
  auto id = [](const ObjectId& o) {
    return fmt::format("{}/{}/{}/{}/{}", static_cast<int>(o.kind), o.kind == ObjectKind::Catalogue ? 0 : o.number,
                       o.cell[0], o.kind == ObjectKind::Catalogue ? 0 : o.cell[1],
                       o.kind == ObjectKind::Catalogue ? 0 : o.cell[2]);
  };
  if (const auto* b = std::get_if<BodyTarget>(&t)) return "body " + id(b->host) + " " + std::to_string(b->index);
  if (const auto* s = std::get_if<StarTarget>(&t)) return "star " + id(s->star);
  return "deep " + std::to_string(std::get<DeepSkyTarget>(t).index);
}

// Ignores an empty score. A known target is overwritten only by a strictly lower score, and it
// keeps its old place in the list, which later settles ties between equal labels.
inline void push(Candidates& c, std::optional<int> score, std::string label, std::string text, const Target& target) {
  if (!score) return;
  const auto [it, added] = c.where.try_emplace(target_text(target), c.list.size());
  if (added) {
    c.list.push_back({std::move(label), std::move(text), target, *score});
  } else if (*score < c.list[it->second].score) {
    c.list[it->second] = {std::move(label), std::move(text), target, *score};
  }
}

// NaN after every number, NaNs equal.
inline bool less_nan_last(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

inline void bodies(Candidates& list, const std::string& q, const ObjectId& host, const std::string& system,
                   const std::vector<BodyRecord>& b) {
  // Indexed by the numeric value of a body's surface, so the entries must stay in that order and
  // the value must lie between 0 and 10.
  const std::vector<std::string> classes = {"Star",        "Barren world", "Desert world", "Terra (life-bearing)",
                                            "Ocean world", "Ice world",    "Lava world",   "Greenhouse world",
                                            "Gas giant",   "Ice giant",    "Black hole"};
  for (size_t i = 0; i < b.size(); ++i) {
    std::string kind;
    if (i == 0) {
      kind = "star";
    } else if (b[i].parent && *b[i].parent >= 1) {
      kind = "moon of " + b[*b[i].parent].name;
    } else if (is_body_kind_word(b[i].kind_or_note)) {
      kind = b[i].kind_or_note;
    } else {
      kind = classes[static_cast<size_t>(b[i].surface)];
    }
    // Body 0 becomes a star target rather than a body target, so it merges in push with the same
    // star coming from another source.
    const Target t = i == 0 ? Target{StarTarget{host}} : Target{BodyTarget{host, i}};
    push(list, alias_match(q, b[i].name), b[i].name, b[i].name + "  (" + kind + ", " + system + " system)", t);
  }
}

// A catalogue star's line, found by the name `text`.
inline std::string catalogue_line(const StarCatalogue& c, uint32_t star, const std::string& text) {
  const std::string display = star_display_name(c, star);
  // A star found by another name shows both, as "matched name = display name".
  const std::string shown = text == display ? display : text + " = " + display;
  const auto& p = c.positions[star];
  const double d = std::sqrt(double{p[0]} * p[0] + double{p[1]} * p[1] + double{p[2]} * p[2]);
  const std::string suffix = (c.flags[star] & 2) ? ", has planets" : "";
  return fmt::format("{}  (star, {} ly{})", shown, one_decimal(d), suffix);
}

inline std::vector<SearchResult> search(const std::string& query, const StarSystem* active,
                                        const std::vector<StarRecord>& resolved, size_t limit) {
  const std::string q = normalize_query(query);
  if (q.empty()) return {};
  // Each group keeps at least 32 hits: a limit of 5 gives 32, a limit of 20 gives 80.
  const size_t cap = std::max<size_t>(4 * limit, 32);
  Candidates list;
  const ObjectId sun = ObjectId::builtin(0);
  const BuiltSystem solar = build_solar_system(place_star(BUILTIN_STARS[0], 0));
  bodies(list, q, sun, solar.name, solar.bodies);
  // The Sun's system is already in the list, so it is not added twice.
  if (active && !(active->host == sun)) bodies(list, q, active->host, active->name, active->bodies);

  // With any other universe seed the catalogue stays null. Built-in stars then stand for
  // themselves, and the catalogue star and exoplanet steps are skipped.
  const auto catalogue = universe_seed() == 0 ? star_catalogue() : nullptr;
  for (size_t i = 0; i < BUILTIN_STARS.size(); ++i) {
    const int kind = BUILTIN_STARS[i].kind;
    const std::string name = BUILTIN_STARS[i].name;
    // The Sun, black holes and neutron stars keep their built-in targets even when a catalogue is
    // loaded.
    if (catalogue && i != 0 && kind != 4 && kind != 5) {
      // The catalogue's star that stands for the row, by the row's names.
      // It is named by the row's name or the alias that scores best, the first of equals.
      const uint32_t s = catalogue->builtin_stand_ins[i];
      // This check must come before the push below, whose arguments read the star's position even
      // when no name matched.
      if (s == NO_STAND_IN || s >= catalogue->star_count()) continue;
      std::string matched = name;
      std::optional<int> best = match(q, normalize_query(name));
      for (const Alias& a : ALIASES) {
        if (name != a.name) continue;
        for (const char* alias : a.aliases) {
          const std::optional<int> score = match(q, normalize_query(alias));
          if (score && (!best || *score < *best)) {
            best = score;
            matched = alias;
          }
        }
      }
      push(list, best, star_display_name(*catalogue, s), catalogue_line(*catalogue, s, matched),
           StarTarget{ObjectId::catalogue(s)});
      continue;
    }
    const std::string word = kind == 4 ? "black hole" : kind == 5 ? "neutron star" : "star";
    push(list, alias_match(q, name), name,
         fmt::format("{}  ({}, {} ly from Sun)", name, word, one_decimal(BUILTIN_STARS[i].distance_ly)),
         StarTarget{ObjectId::builtin(static_cast<uint16_t>(i))});
  }

  if (const auto dso = dso_catalogue()) {
    struct Hit {
      int score;
      double magnitude;
      uint32_t index;
      std::string best;
    };
    std::vector<Hit> hits;
    for (uint32_t i = 0; i < dso->objects.size(); ++i) {
      std::optional<Hit> best;
      for (const std::string& name : dso->objects[i].names) {
        const std::optional<int> s = match(q, normalize_query(name));
        // Strictly lower, so among equally good names the object's first one is shown.
        if (s && (!best || *s < best->score)) best = Hit{*s, dso->objects[i].magnitude, i, name};
      }
      if (best) hits.push_back(*best);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
      if (a.score != b.score) return a.score < b.score;
      // Comparing both ways lets equal magnitudes, and two NaNs, fall through to the index.
      if (less_nan_last(a.magnitude, b.magnitude)) return true;
      if (less_nan_last(b.magnitude, a.magnitude)) return false;
      return a.index < b.index;
    });
    // The cut comes before the lines are built, so only hits that are kept can count as reading
    // alike.
    if (hits.size() > cap) hits.resize(cap);
    std::vector<std::string> shown;
    for (const Hit& h : hits) {
      const DsoObject& o = dso->objects[h.index];
      const std::string primary = o.names.empty() ? "?" : o.names[0];
      shown.push_back(h.best == primary ? primary : h.best + " = " + primary);
    }
    // Objects that would read alike each add their first name the others lack.
    std::vector<std::string> lines(hits.size());
    for (size_t k = 0; k < hits.size(); ++k) {
      const DsoObject& o = dso->objects[hits[k].index];
      const std::string kind = "  (" + std::string(dso_kind_name(o.kind)) + ")";
      lines[k] = shown[k] + kind;
      std::vector<size_t> alike;
      for (size_t j = 0; j < hits.size(); ++j)
        if (j != k && shown[j] == shown[k] && dso_kind_name(dso->objects[hits[j].index].kind) == dso_kind_name(o.kind))
          alike.push_back(j);
      if (alike.empty()) continue;
      // If every name of this object is also carried by one of its look-alikes, the line stays as
      // it is.
      for (const std::string& name : o.names) {
        const bool others_have = std::any_of(alike.begin(), alike.end(), [&](size_t j) {
          const std::vector<std::string>& n = dso->objects[hits[j].index].names;
          return std::find(n.begin(), n.end(), name) != n.end();
        });
        if (!others_have) {
          lines[k] = shown[k] + " = " + name + kind;
          break;
        }
      }
    }
    for (size_t k = 0; k < hits.size(); ++k) {
      const DsoObject& o = dso->objects[hits[k].index];
      const std::string primary = o.names.empty() ? "?" : o.names[0];
      // The label is the primary name, not the matched one, so the final sort orders by the
      // primary name.
      push(list, match(q, normalize_query(hits[k].best)), primary, lines[k], DeepSkyTarget{hits[k].index});
    }
  }

  if (catalogue && utf8_char_count(q) >= 2) {
    const StarCatalogue& c = *catalogue;
    const auto wanted = designation(query);
    struct Hit {
      int score;
      double value;
      uint32_t star;
      std::string text;
    };
    std::vector<Hit> hits;
    const size_t names = c.name_owners.size();
    for (size_t j = 0; j < names; ++j) {
      const std::string name(star_name_at(c, static_cast<uint32_t>(j)));
      std::optional<int> s;
      // A typed designation is compared by its numbers instead of its text, so separators and
      // leading zeros do not matter.
      if (wanted) {
        const std::string& key = c.name_keys[j];
        const auto named = key.size() >= 3 && key.substr(0, 3) == "tyc" ? designation(name) : std::nullopt;
        // A name must have at least as many numbers as the query: 12-34-1 does not match a name
        // that gives only 12-34, while 12-34 matches both. The fallback 0 is therefore never
        // compared.
        if (named && named->size() >= wanted->size() &&
            same_numbers(*wanted, (*named)[0], (*named)[1], named->size() > 2 ? (*named)[2] : 0))
          s = 0;
      } else {
        s = match(q, c.name_keys[j]);
      }
      const uint32_t owner = c.name_owners[j];
      if (!s || owner >= c.star_count()) continue;
      const auto& p = c.positions[owner];
      // The floor keeps the logarithm finite for a star at the origin.
      const double d = std::max(std::sqrt(double{p[0]} * p[0] + double{p[1]} * p[1] + double{p[2]} * p[2]), 0.001);
      // Apparent magnitude from the absolute one, stored in thousandths. 32.6156 light years are
      // 10 parsecs, where the two are equal; ten times farther adds 5.
      hits.push_back({*s, c.abs_magnitudes[owner] / 1000.0 + 5 * std::log10(d / 32.6156), owner, name});
    }
    if (wanted) {
      // These hits get value 0.0, so they sort before named hits with a positive magnitude and
      // after those with a negative one.
      for (uint32_t s = 0; s < c.star_count(); ++s) {
        const auto& t = c.tycho_ids[s];
        if (same_numbers(*wanted, t[0], t[1], t[2]))
          hits.push_back({0, 0.0, s, fmt::format("TYC {}-{}-{}", t[0], t[1], t[2])});
      }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
      if (a.score != b.score) return a.score < b.score;
      return less_nan_last(a.value, b.value);
    });
    // Keeps the best hit of each star until cap distinct stars are found, so several names of one
    // star use one place. The pointers refer into hits, which must not change from here on.
    std::vector<const Hit*> collected;
    for (const Hit& h : hits) {
      if (collected.size() == cap) break;
      if (std::none_of(collected.begin(), collected.end(), [&](const Hit* x) { return x->star == h.star; }))
        collected.push_back(&h);
    }
    // The score is matched afresh from the text. The 0 given to a designation hit only ranks it
    // above, and push drops a hit whose text does not match the query.
    for (const Hit* h : collected)
      push(list, match(q, normalize_query(h->text)), star_display_name(c, h->star), catalogue_line(c, h->star, h->text),
           StarTarget{ObjectId::catalogue(h->star)});
  }

  // Planets also for one-letter queries.
  if (catalogue) {
    const StarCatalogue& c = *catalogue;
    if (const auto exo = exoplanet_catalogue()) {
      struct Planet {
        int score;
        std::string name;
        uint32_t host;
        size_t number;
        const ExoSystem* system;
      };
      std::vector<Planet> planets;
      for (const auto& entry : exo->systems) {
        for (size_t k = 0; k < entry.second.planets.size(); ++k) {
          const std::string& name = entry.second.planets[k].name;
          if (const auto s = match(q, normalize_query(name)))
            planets.push_back({*s, name, entry.first, k + 1, &entry.second});
        }
      }
      // Score, name and host together make the result independent of the order in which the
      // systems are visited.
      std::stable_sort(planets.begin(), planets.end(), [](const Planet& a, const Planet& b) {
        if (a.score != b.score) return a.score < b.score;
        if (a.name != b.name) return a.name < b.name;
        return a.host < b.host;
      });
      // The cut comes before the host check, so a planet whose host is out of range still uses up
      // a place.
      if (planets.size() > cap) planets.resize(cap);
      for (const Planet& p : planets) {
        if (p.host >= c.star_count()) continue;
        const ExoPlanet& planet = p.system->planets[p.number - 1];
        const ObjectId host = ObjectId::catalogue(p.host);
        if (planet.a || planet.p) {
          // The entry is dereferenced without a check, so known_planet_body_indices must give an
          // index to every planet that has a or p.
          const size_t body = *known_planet_body_indices(*p.system)[p.number - 1];
          push(list, p.score, p.name, p.name + "  (exoplanet, " + star_display_name(c, p.host) + " system)",
               BodyTarget{host, body});
        } else {
          // The target is the host star itself, so this merges with the star's own entry and
          // replaces its text only with a strictly lower score.
          push(list, p.score, p.name, p.name + "  (exoplanet; orbit unavailable - visits host star)", StarTarget{host});
        }
      }
    }
  }

  for (const StarRecord& s : resolved) {
    if (s.id.kind != ObjectKind::Procedural && s.id.kind != ObjectKind::Luminous) continue;
    const std::string name = object_display_name(s);
    push(list, alias_match(q, name), name, name + "  (procedural star)", StarTarget{s.id});
  }

  std::vector<Candidate>& all = list.list;
  // Full ties keep the order in which targets were first pushed. Sorting makes the index map
  // stale, so nothing may be pushed after this.
  std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score < b.score;
    return lowercase_full(a.label) < lowercase_full(b.label);
  });
  std::vector<SearchResult> out;
  for (size_t k = 0; k < all.size() && k < limit; ++k) out.push_back({all[k].text, all[k].target});
  return out;
}

}  // namespace orvessa::reference
