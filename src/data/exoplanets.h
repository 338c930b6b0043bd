#pragma once
// The known planets of catalogue stars (exoplanets.json), by star index.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "platform/paths.h"

namespace orvessa {

// Every value is optional: absent is not zero, and the system builder
// supplies its own defaults.
struct ExoPlanet {
  std::string name;
  std::optional<double> a;   // semi-major axis, AU
  std::optional<double> p;   // period, days
  std::optional<double> e;   // eccentricity
  std::optional<double> i;   // inclination, degrees
  std::optional<double> w;   // argument of periapsis, degrees
  std::optional<double> m;   // mass, Jupiter masses
  std::optional<double> r;   // radius, Jupiter radii
  std::optional<double> t;   // equilibrium temperature, K
  std::optional<uint32_t> y;  // discovery year
  std::string method;        // discovery method
  std::optional<double> tt;  // time of a transit, Julian date
};

struct ExoSystem {
  std::optional<double> mass;    // host mass, solar masses
  std::optional<double> radius;  // host radius, solar radii
  std::vector<ExoPlanet> planets;
};

// A planet's name as the search compares it.
struct PlanetKey {
  std::string key;    // normalize_query of the name
  uint32_t star = 0;  // the host's star index
  uint32_t planet = 0;  // position in the host's list
};

struct ExoplanetCatalogue {
  std::unordered_map<uint32_t, ExoSystem> systems;  // by star index
  // Every planet, in the order of `systems` and then of each list; made at
  // load (empty for catalogues put together otherwise).
  std::vector<PlanetKey> planet_keys;
  // Systems of the file dropped because the star catalogue in use has no
  // such star (none loaded, a shorter one, or the record was left out).
  size_t without_star = 0;

  size_t size() const { return systems.size(); }
};

// Reads <folder>/exoplanets.json. Errors: "exoplanets.json: {system text}",
// the JSON reader's "{} at line {} column {}", "no systems". Systems of star
// indices at or beyond `star_count`, or in `left_out` (ascending; the star
// catalogue's records left out), are dropped: they name no catalogue star.
Result<ExoplanetCatalogue> load_exoplanets(const platform::Path& folder, size_t star_count,
                                           std::span<const uint32_t> left_out = {});
Result<ExoplanetCatalogue> decode_exoplanets(std::string_view text, size_t star_count,
                                             std::span<const uint32_t> left_out = {});

// The search keys of every planet, in the order of the systems and of each list.
std::vector<PlanetKey> planet_search_keys(const ExoplanetCatalogue& catalogue);

// The number of planets of the star's system; nothing without a system or planets.
std::optional<size_t> exoplanet_count_for_star(uint32_t star, std::shared_ptr<const ExoplanetCatalogue> catalogue);

}  // namespace orvessa
