#pragma once
// The fixed orders of the program's sorted lists. Every sort is stable, and
// every comparison is a strict weak order: a number that compares neither way
// (NaN) sorts after all others for its key, and NaNs count as equal. The
// spectrum order alone uses the IEEE-754 total order.
//
// Each function takes the list and a projection from an element to its keys,
// so that the lists' owners keep their own element types.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/search_key.h"

namespace orvessa {

// IEEE-754 totalOrder: -NaN, -inf, negatives, -0, +0, positives, +inf, +NaN.
inline bool total_order_less(double a, double b) {
  auto key = [](double v) {
    auto bits = std::bit_cast<int64_t>(v);
    return bits ^ static_cast<int64_t>(static_cast<uint64_t>(bits >> 63) >> 1);
  };
  return key(a) < key(b);
}

// -1, 0 or 1: ascending, NaN after every number, two NaNs equal.
inline int compare_nan_last(double a, double b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  return a < b ? -1 : (b < a ? 1 : 0);
}
// The same with the numbers descending (NaN still last).
inline int compare_nan_last_descending(double a, double b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  return a > b ? -1 : (b > a ? 1 : 0);
}

// Bytes of UTF-8 text: the first differing byte decides, a prefix comes first.
inline int compare_bytes(std::string_view a, std::string_view b) {
  const int c = a.compare(b);  // char_traits<char> compares as unsigned bytes
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Spectrum samples: wavelength ascending under the total order.
template <class T, class Wavelength>
void sort_spectrum_samples(std::span<T> list, Wavelength wavelength) {
  std::stable_sort(list.begin(), list.end(),
                   [&](const T& a, const T& b) { return total_order_less(wavelength(a), wavelength(b)); });
}

// Eclipse casters: angular radius descending, largest first.
template <class T, class Radius>
void sort_eclipse_casters(std::span<T> list, Radius angular_radius) {
  std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) {
    return compare_nan_last_descending(angular_radius(a), angular_radius(b)) < 0;
  });
}

// Body draw records: camera distance descending, farthest first.
template <class T, class Distance>
void sort_body_draw_records(std::span<T> list, Distance distance) {
  std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) {
    return compare_nan_last_descending(distance(a), distance(b)) < 0;
  });
}

struct StarCandidateKey {
  uint8_t score;     // 0 exact, 1 prefix, 2 substring
  double magnitude;  // apparent; 0 for a designation match
};
// Catalogue-star candidates: best match first, then brightest first.
template <class T, class Key>
void sort_star_candidates(std::span<T> list, Key key) {
  std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) {
    const StarCandidateKey ka = key(a), kb = key(b);
    if (ka.score != kb.score) return ka.score < kb.score;
    return compare_nan_last(ka.magnitude, kb.magnitude) < 0;
  });
}

struct DsoCandidateKey {
  uint8_t score;
  double magnitude;
  uint32_t index;  // in the deep-sky catalogue
};
// Deep-sky candidates: match, then magnitude, then catalogue index, all ascending.
template <class T, class Key>
void sort_dso_candidates(std::span<T> list, Key key) {
  std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) {
    const DsoCandidateKey ka = key(a), kb = key(b);
    if (ka.score != kb.score) return ka.score < kb.score;
    if (int c = compare_nan_last(ka.magnitude, kb.magnitude); c != 0) return c < 0;
    return ka.index < kb.index;
  });
}

struct ExoplanetCandidateKey {
  uint8_t score;
  std::string_view name;  // the matched name
  uint32_t system;        // index of the system
};
// Exoplanet candidates: match, then the matched name by bytes, then the system index.
template <class T, class Key>
void sort_exoplanet_candidates(std::span<T> list, Key key) {
  std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) {
    const ExoplanetCandidateKey ka = key(a), kb = key(b);
    if (ka.score != kb.score) return ka.score < kb.score;
    if (int c = compare_bytes(ka.name, kb.name); c != 0) return c < 0;
    return ka.system < kb.system;
  });
}

// Search results: match, then the label lower-cased (full Unicode mapping)
// compared by bytes. Each label is lower-cased once, not per comparison.
template <class T, class Score, class Label>
void sort_search_results(std::vector<T>& list, Score score, Label label) {
  std::vector<std::string> lower;
  lower.reserve(list.size());
  for (const T& item : list) lower.push_back(lowercase_full(label(item)));
  std::vector<size_t> order(list.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const auto sa = score(list[a]), sb = score(list[b]);
    if (sa != sb) return sa < sb;
    return compare_bytes(lower[a], lower[b]) < 0;
  });
  std::vector<T> sorted;
  sorted.reserve(list.size());
  for (size_t k : order) sorted.push_back(std::move(list[k]));
  list = std::move(sorted);
}

}  // namespace orvessa
