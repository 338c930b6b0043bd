/*
 * Feeds small hand-made lists to the sort functions and compares the resulting order with one
 * written out by hand. Records carry a tag or index that the assertions read back, so equal keys
 * can still be told apart and a lost tie order shows up. The sorts work in place through a span or
 * vector and get their keys from a lambda, so the local structs need no common base.
 */
#include "data/sort_orders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvessa {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct Tagged {
  double key;
  int tag;  // input position, to see stability
};

std::vector<int> tags(const std::vector<Tagged>& v) {
  std::vector<int> out;
  for (const Tagged& t : v) out.push_back(t.tag);
  return out;
}

TEST(SortOrders, DescendingDistancesAndRadiiKeepTiesAndPutNaNLast) {
  // NaNs of either sign tie here: tags 1 and 4 end up last in input order, behind the 1s.
  std::vector<Tagged> v = {{1, 0}, {NaN, 1}, {5, 2}, {1, 3}, {-NaN, 4}, {Inf, 5}, {5, 6}};
  sort_body_draw_records(std::span(v), [](const Tagged& t) { return t.key; });
  EXPECT_EQ(tags(v), (std::vector<int>{5, 2, 6, 0, 3, 1, 4}));
  // Short and long lists (20 and 21 elements among them) follow the same order.
  for (size_t n : {0, 1, 20, 21, 300}) {
    std::vector<Tagged> list;
    // Every third key is NaN and the rest repeat within 0 to 6, so longer lists hold many ties.
    for (size_t i = 0; i < n; ++i) list.push_back({i % 3 == 0 ? NaN : static_cast<double>(i % 7), static_cast<int>(i)});
    sort_eclipse_casters(std::span(list), [](const Tagged& t) { return t.key; });
    for (size_t i = 1; i < list.size(); ++i) {
      const Tagged &a = list[i - 1], &b = list[i];
      // Once a NaN appears, the rest must be NaN too, which checking neighbours is enough to
      // prove.
      if (std::isnan(a.key)) {
        EXPECT_TRUE(std::isnan(b.key)) << n;
      } else if (!std::isnan(b.key)) {
        EXPECT_GE(a.key, b.key) << n;
      }
      if (a.key == b.key || (std::isnan(a.key) && std::isnan(b.key))) {
        EXPECT_LT(a.tag, b.tag) << n;
      }
    }
  }
}

TEST(SortOrders, SpectrumUsesTheTotalOrder) {
  // In this order the sign bit counts: -NaN comes before -Inf, -0.0 before +0.0, and positive NaN
  // after Inf.
  std::vector<Tagged> v = {{+0.0, 0}, {NaN, 1}, {-0.0, 2}, {-Inf, 3}, {-NaN, 4}, {2, 5}, {-1, 6}, {2, 7}, {Inf, 8}};
  sort_spectrum_samples(std::span(v), [](const Tagged& t) { return t.key; });
  EXPECT_EQ(tags(v), (std::vector<int>{4, 3, 6, 2, 0, 5, 7, 8, 1}));
}

TEST(SortOrders, SearchCandidates) {
  struct Star {
    uint8_t score;
    double magnitude;
    int tag;
  };
  // Score outranks magnitude, so tag 1 comes last despite its -1.0; NaN is last only within score
  // 1.
  std::vector<Star> stars = {{1, 3.0, 0}, {2, -1.0, 1}, {1, NaN, 2}, {0, 0.0, 3}, {1, -0.5, 4}, {1, 3.0, 5}};
  sort_star_candidates(std::span(stars), [](const Star& s) { return StarCandidateKey{s.score, s.magnitude}; });
  std::vector<int> order;
  for (const Star& s : stars) order.push_back(s.tag);
  EXPECT_EQ(order, (std::vector<int>{3, 4, 0, 5, 2, 1}));

  struct Dso {
    uint8_t score;
    double magnitude;
    uint32_t index;
  };
  // Equal score and magnitude fall back to the index, not input position: 2 precedes 9 though it
  // was given later.
  std::vector<Dso> dso = {{1, 8.0, 9}, {1, 8.0, 2}, {0, 12.0, 5}, {1, NaN, 1}, {1, 4.0, 7}};
  sort_dso_candidates(std::span(dso), [](const Dso& d) { return DsoCandidateKey{d.score, d.magnitude, d.index}; });
  std::vector<uint32_t> indices;
  for (const Dso& d : dso) indices.push_back(d.index);
  EXPECT_EQ(indices, (std::vector<uint32_t>{5, 7, 2, 9, 1}));

  struct Exo {
    uint8_t score;
    std::string name;
    uint32_t system;
    int tag;
  };
  // Names compare with case, "B" before "b", then by system; tags 2 and 4 tie fully and keep their
  // input order.
  std::vector<Exo> exo = {{1, "b", 3, 0}, {1, "B", 9, 1}, {1, "b", 1, 2}, {0, "zz", 5, 3}, {1, "b", 1, 4}, {1, "ba", 0, 5}};
  sort_exoplanet_candidates(std::span(exo), [](const Exo& e) { return ExoplanetCandidateKey{e.score, e.name, e.system}; });
  order.clear();
  for (const Exo& e : exo) order.push_back(e.tag);
  EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 4, 0, 5}));
}

TEST(SortOrders, SearchResultsByScoreThenLowerCaseLabel) {
  struct Result {
    std::string label;
    int score;
  };
  // "europa" stays ahead of "Europa" because they tie once lowered. Accents are not folded, or
  // "élan" would fall between "Earth" and "europa".
  std::vector<Result> v = {{"Mars", 1},  {"europa", 1}, {"Zeta", 0}, {"Europa", 1},
                           {"Earth", 1}, {"ÉLAN", 1},   {"élan", 1}, {"aardvark", 2}};
  sort_search_results(v, [](const Result& r) { return r.score; }, [](const Result& r) { return r.label; });
  std::vector<std::string> labels;
  for (const Result& r : v) labels.push_back(r.label);
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Zeta", "Earth", "europa", "Europa", "Mars", "ÉLAN", "élan", "aardvark"}));
}

}  // namespace
}  // namespace orvessa
