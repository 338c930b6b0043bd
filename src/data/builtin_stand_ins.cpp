#include "data/builtin_stand_ins.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "astro/vec_math.h"
#include "base/bounded_best.h"
#include "base/parallel.h"
#include "base/search_aliases.h"
#include "base/search_key.h"
#include "data/star_physics.h"
#include "platform/usable_cpus.h"

namespace orvessa {

namespace {

constexpr double DEGREE = 0.017453292519943295;
// The table's directions are good to a few arcseconds, and a catalogue's
// epoch may differ by decades of the fastest proper motion (Barnard's Star
// moves 10 arcseconds a year): a tenth of a degree holds them all.
constexpr double MAX_SEPARATION = 0.1 * DEGREE;
// Distances of the far supergiants differ between catalogues by nearly two.
constexpr double MAX_DISTANCE_FACTOR = 2.5;
// A direction this far off weighs as much as a factor e in luminosity. The
// table's luminosities are bolometric and the catalogue's visual, so they
// only rank the stars of the window (a close pair such as Alpha Centauri A
// and B), never rule one out.
constexpr double SEPARATION_SCALE = 0.02 * DEGREE;
// The stars of a window kept per row: a real sky puts one or two there.
constexpr size_t KEPT_PER_ROW = 8;
// Stars per scanning thread; below this threads cost more than they save.
constexpr size_t MIN_PIECE = 65536;

struct Row {
  size_t row = 0;
  Vec3d direction{};  // unit, from the Sun, on the galaxy axes
  double distance = 0.0;
  double luminosity = 0.0;
};

struct Match {
  double cost = 0.0;
  uint32_t star = 0;
  size_t row = 0;
  bool named = false;
};

struct MatchLess {
  bool operator()(const Match& a, const Match& b) const {
    if (a.named != b.named) return a.named;
    if (a.cost != b.cost) return a.cost < b.cost;
    if (a.row != b.row) return a.row < b.row;
    return a.star < b.star;
  }
};

// Nearest first.
std::vector<Row> rows_left_to_catalogue() {
  std::vector<Row> rows;
  for (size_t i = 0; i < BUILTIN_STAR_COUNT; ++i) {
    if (!builtin_left_to_catalogue(i)) continue;
    const StarRecord s = place_star(BUILTIN_STARS[i], static_cast<uint16_t>(i));
    const Vec3d p = vsub(s.position, SUN_POSITION_LY);
    const double d = vlength(p);
    if (!(d > 0.0)) continue;
    rows.push_back({i, vscale(p, 1.0 / d), d, s.luminosity});
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.distance < b.distance; });
  return rows;
}

// How well star k, `dq` light-years from the Sun, would stand for a row whose
// distance window holds it; smaller is better, nothing outside its direction.
std::optional<double> cost_of(const Row& row, const StarCatalogue& c, uint32_t k, const Vec3d& q, double dq,
                              double min_cosine) {
  const double cosine = std::min(vdot(row.direction, q) / dq, 1.0);
  if (!(cosine >= min_cosine)) return std::nullopt;
  const double luminosity = c.luminosities[k];
  const double brightness = luminosity > 0.0 && row.luminosity > 0.0 ? std::fabs(std::log(luminosity / row.luminosity))
                                                                      : std::log(1e6);
  return std::isfinite(brightness) ? brightness + std::acos(cosine) / SEPARATION_SCALE : std::log(1e6);
}

bool carries_name_of(const StarCatalogue& c, uint32_t star, std::span<const std::string> keys) {
  for (const std::string& name : star_names(c, star)) {
    if (std::find(keys.begin(), keys.end(), normalize_query(name)) != keys.end()) return true;
  }
  return false;
}

using Kept = std::vector<BoundedBest<Match, MatchLess>>;  // per row

// The best stars of stars [begin, end) for every row (rows nearest first).
// A star is compared with the rows whose distance window holds it only.
void scan(const StarCatalogue& c, std::span<const Row> rows, size_t begin, size_t end, Kept& kept) {
  if (rows.empty()) return;
  const double min_cosine = std::cos(MAX_SEPARATION);
  const double nearest = rows.front().distance / MAX_DISTANCE_FACTOR;
  const double farthest = rows.back().distance * MAX_DISTANCE_FACTOR;
  for (size_t k = begin; k < end; ++k) {
    const auto& p = c.positions[k];
    const Vec3d q = {p[0], p[1], p[2]};
    const double dq = vlength(q);
    if (!(dq >= nearest && dq <= farthest)) continue;  // NaN too
    // The rows from dq / 2.5 to dq x 2.5 light-years.
    size_t r = static_cast<size_t>(
        std::lower_bound(rows.begin(), rows.end(), dq / MAX_DISTANCE_FACTOR,
                         [](const Row& row, double d) { return row.distance < d; }) -
        rows.begin());
    for (; r < rows.size() && rows[r].distance <= dq * MAX_DISTANCE_FACTOR; ++r) {
      if (const std::optional<double> cost = cost_of(rows[r], c, static_cast<uint32_t>(k), q, dq, min_cosine))
        kept[r].push({*cost, static_cast<uint32_t>(k), rows[r].row});
    }
  }
}

}  // namespace

BuiltinStandIns find_builtin_stand_ins(const StarCatalogue& c) {
  BuiltinStandIns stand_ins;
  stand_ins.fill(NO_STAND_IN);
  const std::vector<Row> rows = rows_left_to_catalogue();
  const auto make = [&rows] { return Kept(rows.size(), BoundedBest<Match, MatchLess>(KEPT_PER_ROW)); };
  // A catalogue of millions of stars is scanned on the loader's helper threads.
  const size_t count = c.star_count();
  const size_t pieces = std::clamp<size_t>(count / MIN_PIECE, 1, platform::usable_cpus());
  std::vector<Kept> found(pieces, make());
  run_tasks(pieces, static_cast<unsigned>(pieces),
            [&](unsigned, size_t k) { scan(c, rows, count * k / pieces, count * (k + 1) / pieces, found[k]); });
  Kept kept = make();
  for (Kept& piece : found) {
    for (size_t r = 0; r < rows.size(); ++r) kept[r].merge(std::move(piece[r]));
  }
  // Names decide first: they are looked up only for the few stars kept.
  std::vector<Match> matches;
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<std::string> keys = name_and_alias_keys(BUILTIN_STARS[rows[r].row].name);
    for (Match m : std::move(kept[r]).take_sorted()) {
      m.named = carries_name_of(c, m.star, keys);
      matches.push_back(m);
    }
  }
  std::sort(matches.begin(), matches.end(), MatchLess{});
  std::vector<uint32_t> taken;
  for (const Match& m : matches) {
    if (stand_ins[m.row] != NO_STAND_IN || std::find(taken.begin(), taken.end(), m.star) != taken.end()) continue;
    stand_ins[m.row] = m.star;
    taken.push_back(m.star);
  }
  return stand_ins;
}

std::optional<size_t> builtin_row_of(const StarCatalogue& c, uint32_t index) {
  for (size_t row = 0; row < c.builtin_stand_ins.size(); ++row) {
    if (c.builtin_stand_ins[row] == index) return row;
  }
  return std::nullopt;
}

}  // namespace orvessa
