// One keystroke of the search window, the first frame of each guided-tour
// stop (its search for the best hit, then the trip's start), and the object
// information lines of a catalogue star. The universe is synthetic: 2,500,000 catalogue stars with
// 500,000 names, 15,000 deep-sky objects, 5,000 exoplanet systems, and the
// resolved stars the star streamer gives at the Sun and near the galactic
// centre.
//   build/bench/search_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "astro/star_index.h"
#include "astro/star_streamer.h"
#include "base/search_key.h"
#include "base/splitmix.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "platform/usable_cpus.h"
#include "sim/object_info.h"
#include "sim/search_query.h"
#include "sim/tours.h"
#include "sim/sim_fixture.h"
#include "support/pack_builder.h"
#include "ui/search.h"

namespace orvessa {
namespace {

constexpr uint32_t STARS = 2'500'000;
constexpr uint32_t NAMED_STARS = 400'000;  // a fifth of them with a second, proper name: 480,000 names
constexpr std::array<std::string_view, 16> SYLLABLES = {"sir", "ar", "ov", "al", "ka",  "tu", "ri", "mo",
                                                        "ne",  "be", "ga", "do", "lin", "es", "ur", "thi"};

std::string proper_name(uint64_t& s) {
  std::string name;
  const int parts = 2 + static_cast<int>(splitmix_next(s) % 3);
  for (int k = 0; k < parts; ++k) name += SYLLABLES[splitmix_next(s) % SYLLABLES.size()];
  name[0] = static_cast<char>(name[0] - 32);
  return name;
}

// A magnitude-limited sky, so that the neighbourhood of the Sun holds about
// 300,000 catalogue stars.
std::shared_ptr<const StarCatalogue> make_stars() {
  uint64_t s = 20261001;
  std::vector<test::StarRow> rows(STARS);
  for (size_t i = 0; i < rows.size(); ++i) {
    test::StarRow& r = rows[i];
    r = test::sky_star(s);
    r.temperature = static_cast<uint16_t>(2500 + splitmix_next(s) % 30000);
    // Tycho numbers are unique; "TYC 1234-567" is star 2,269,233.
    r.tyc1 = static_cast<uint16_t>(1 + i % 4000);
    r.tyc2 = static_cast<uint16_t>(i / 4000);
    r.tyc3 = 1;
  }
  std::vector<test::NameEntry> names;
  for (uint32_t k = 0; k < NAMED_STARS; ++k) {
    test::NameEntry e{static_cast<uint32_t>(uint64_t{k} * STARS / NAMED_STARS), {fmt::format("HD {}", 100000 + k)}};
    if (k % 5 == 0) e.names.push_back(proper_name(s));
    names.push_back(std::move(e));
  }
  Result<StarCatalogue> c = decode_star_catalogue(test::encode_stars(rows), test::encode_names(names));
  return std::make_shared<const StarCatalogue>(std::move(*c));
}

std::shared_ptr<const DsoCatalogue> make_deep_sky() {
  uint64_t s = 31;
  auto c = std::make_shared<DsoCatalogue>();
  for (uint32_t i = 0; i < 15'000; ++i) {
    DsoObject o;
    o.names.push_back(fmt::format("NGC {}", i + 1));
    if (i % 7 == 0) o.names.push_back(fmt::format("IC {}", i / 7 + 1));
    if (i % 50 == 0) o.names.push_back(proper_name(s) + " Nebula");
    o.kind = static_cast<uint8_t>(i % 9);
    o.magnitude = 4.0 + 10.0 * splitmix_unit(s);
    for (const std::string& n : o.names) o.name_keys.push_back(normalize_query(n));  // as the loader makes them
    c->objects.push_back(std::move(o));
  }
  return c;
}

std::shared_ptr<const ExoplanetCatalogue> make_exoplanets() {
  uint64_t s = 77;
  auto c = std::make_shared<ExoplanetCatalogue>();
  for (uint32_t i = 0; i < 5'000; ++i) {
    ExoSystem system;
    const std::string host = i % 2 == 0 ? fmt::format("Kepler-{}", i) : proper_name(s);
    for (int k = 0; k < 1 + static_cast<int>(i % 4); ++k) {
      ExoPlanet p;
      p.name = fmt::format("{} {}", host, static_cast<char>('b' + k));
      if (k != 2) p.a = 0.05 + splitmix_unit(s);
      system.planets.push_back(std::move(p));
    }
    c->systems.emplace(static_cast<uint32_t>(i * 401), std::move(system));
  }
  c->planet_keys = planet_search_keys(*c);  // as the loader makes them
  return c;
}

struct Universe {
  std::shared_ptr<const StarCatalogue> stars = make_stars();
  std::shared_ptr<const DsoCatalogue> deep_sky = make_deep_sky();
  std::shared_ptr<const ExoplanetCatalogue> exoplanets = make_exoplanets();
  Universe() {
    set_universe_seed(0);
    STAR_CATALOGUE.store(stars);
    DSO_CATALOGUE.store(deep_sky);
    EXOPLANET_CATALOGUE.store(exoplanets);
  }
};

const Universe& universe() {
  static const Universe u;
  return u;
}

// The star set at a place, as a shared list (what the simulation holds).
std::shared_ptr<const StarList> star_set(const Vec3d& camera) {
  static const LuminousClassStats stats = build_luminous_class_stats();
  StarBatch batch = build_star_batch({camera, 90'000, 0, 1}, stats, universe().stars.get());
  return std::make_shared<const StarList>(std::move(batch.stars));
}

const std::shared_ptr<const StarList>& stars_at_sun() {
  static const auto s = star_set({0, 65, 26000});
  return s;
}
const std::shared_ptr<const StarList>& stars_near_centre() {
  static const auto s = star_set({0, 0, 0});
  return s;
}

constexpr std::array<const char*, 6> QUERIES = {"", "o", "ov", "ar", "sir", "TYC 1234-567"};

void keystroke(benchmark::State& state, const std::shared_ptr<const StarList>& stars) {
  universe();
  Sim sim;
  sim.search_text = QUERIES[static_cast<size_t>(state.range(0))];
  size_t procedural = 0;
  for (const StarRecord& s : *stars) procedural += s.id.kind >= ObjectKind::Procedural;
  // The search keeps nothing from one call to the next, so a new star set
  // needs no preparation: every run costs what the first keystroke after a
  // new set costs.
  sim.resolved_stars = stars;
  for (auto _ : state) {
    run_search(sim);
    benchmark::DoNotOptimize(sim.search_results.data());
  }
  state.SetLabel(fmt::format("\"{}\"", *sim.search_text));
  state.counters["results"] = static_cast<double>(sim.search_results.size());
  state.counters["resolved"] = static_cast<double>(stars->size());
  state.counters["procedural"] = static_cast<double>(procedural);
  state.counters["cores"] = platform::usable_cpus();
}

void BM_KeystrokeAtSun(benchmark::State& state) { keystroke(state, stars_at_sun()); }
void BM_KeystrokeNearCentre(benchmark::State& state) { keystroke(state, stars_near_centre()); }
// The CPU column is the time of all threads together: on a machine that
// other work keeps busy, it divided by the cores bounds the idle wall time.
BENCHMARK(BM_KeystrokeAtSun)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_KeystrokeNearCentre)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The first frame of tour stop `range(0)` (counted through all tours in
// order) from the Sun's system, near Earth, with the Sun's star set.
void BM_TourStopStart(benchmark::State& state) {
  universe();
  std::vector<std::pair<size_t, size_t>> stops;
  for (size_t t = 0; t < TOURS.size(); ++t)
    for (size_t s = 0; s < TOURS[t].steps.size(); ++s) stops.emplace_back(t, s);
  const auto [tour, step] = stops.at(static_cast<size_t>(state.range(0)));
  test::SimFixture f;
  f.sim.resolved_stars = stars_at_sun();
  f.sim.star_index = build_star_index(*f.sim.resolved_stars);
  const Sim& start = f.sim;
  const CellPos camera = start.camera;
  const Quat orientation = start.orientation;
  for (auto _ : state) {
    f.sim.tour = TourState{tour, step, 0.0, false, TourPhase::Flying};
    f.sim.autopilot = {};
    f.sim.camera = camera;
    f.sim.orientation = orientation;
    tour_step(f.sim, 0.1);
  }
  state.SetLabel(fmt::format("\"{}\"", TOURS[tour].steps[step].query));
  state.counters["found"] = f.sim.autopilot.target ? 1.0 : 0.0;
  state.counters["cores"] = platform::usable_cpus();
}
BENCHMARK(BM_TourStopStart)
    ->DenseRange(0, 44)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The information lines of a catalogue star with five names and known planets.
void BM_ObjectInfoCatalogueStar(benchmark::State& state) {
  const Universe& u = universe();
  test::SimFixture f;
  const uint32_t star = 0;  // entry 0: "HD 100000" and a proper name; star 0 hosts exoplanets
  for (auto _ : state) {
    std::vector<TextLine> lines = object_info_text(f.sim, StarTarget{ObjectId::catalogue(star)});
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["lines"] = static_cast<double>(object_info_text(f.sim, StarTarget{ObjectId::catalogue(star)}).size());
  (void)u;
}
BENCHMARK(BM_ObjectInfoCatalogueStar)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvessa
