#pragma once
// Search keys: names and queries are compared in a lower-cased form that keeps
// only letters and digits, so "Sgr A*" and "sgra" meet.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvessa {

// Each character lower-cased by its full Unicode mapping (one may become
// several) and its accents dropped (its canonical decomposition without the
// combining marks: "Bo\u00f6tis" gives "bootis", as typed on a keyboard
// without the letter), then only ASCII letters and digits and Unicode
// alphabetic or numeric characters kept, in order; a Greek letter becomes its
// name as the interface spells it out ("\u03c9" and "Omega" both give
// "omega"). Never fails; invalid bytes are dropped.
std::string normalize_query(std::string_view text);

// How well a name's key matches a query's key: 0 equal, 1 the name starts
// with the query, 2 the name contains it (only for queries of two or more
// characters, so one typed letter lists only names starting with it).
// Nothing when either key is empty or the name does not match.
std::optional<uint8_t> match_score(std::string_view query_key, std::string_view name_key);

// The same for loops over many names: `substrings` says whether the query key
// has the two characters that substring matches need (`substrings_allowed`).
bool substrings_allowed(std::string_view query_key);
inline std::optional<uint8_t> match_score(std::string_view q, std::string_view n, bool substrings) {
  const size_t m = q.size();
  if (m == 0 || n.size() < m) return std::nullopt;
  // Hand-written loops: the keys are a few bytes long, shorter than a call
  // into the library's search would pay for.
  auto same = [m, &q](const char* p) {
    for (size_t k = 0; k < m; ++k) {
      if (p[k] != q[k]) return false;
    }
    return true;
  };
  if (same(n.data())) return static_cast<uint8_t>(n.size() == m ? 0 : 1);
  if (!substrings) return std::nullopt;
  for (size_t i = 1; i + m <= n.size(); ++i) {
    if (n[i] == q[0] && same(n.data() + i)) return static_cast<uint8_t>(2);
  }
  return std::nullopt;
}

// Scores name keys against up to 64 query keys at once, in one pass over each
// name's bytes however many queries there are: a byte that starts no query
// costs one table look-up.
class KeyMatcher {
 public:
  static constexpr size_t MAX_QUERIES = 64;
  explicit KeyMatcher(std::span<const std::string_view> query_keys);

  // scores[r] = match_score(query r, name) for every query r (scores has one
  // entry per query); returns a mask with bit r set when query r matched.
  uint64_t score(std::string_view name_key, std::span<std::optional<uint8_t>> scores) const {
    if (queries_.size() == 1) {
      // One query: comparing with its first byte directly is quicker than the table.
      scores[0] = match_score(queries_[0], name_key, substrings_ != 0);
      return scores[0] ? 1 : 0;
    }
    uint64_t matched = 0;
    const size_t n = name_key.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(name_key.data());
    for (uint64_t starts = n == 0 ? 0 : first_[bytes[0]]; starts != 0; starts &= starts - 1) {
      const int r = __builtin_ctzll(starts);
      if (at(name_key, 0, r)) {
        scores[r] = static_cast<uint8_t>(n == queries_[r].size() ? 0 : 1);
        matched |= uint64_t{1} << r;
      }
    }
    uint64_t open = substrings_ & ~matched;
    for (size_t i = 1; i < n && open != 0; ++i) {
      for (uint64_t starts = first_[bytes[i]] & open; starts != 0; starts &= starts - 1) {
        const int r = __builtin_ctzll(starts);
        if (at(name_key, i, r)) {
          scores[r] = static_cast<uint8_t>(2);
          matched |= uint64_t{1} << r;
          open &= ~(uint64_t{1} << r);
        }
      }
    }
    for (uint64_t missed = all_ & ~matched; missed != 0; missed &= missed - 1) scores[__builtin_ctzll(missed)].reset();
    return matched;
  }

 private:
  // Whether query r occurs in the name at byte i.
  bool at(std::string_view name, size_t i, int r) const {
    const std::string_view q = queries_[r];
    if (i + q.size() > name.size()) return false;
    for (size_t k = 1; k < q.size(); ++k) {
      if (name[i + k] != q[k]) return false;
    }
    return true;
  }

  std::vector<std::string_view> queries_;
  std::array<uint64_t, 256> first_{};  // per byte: the queries that start with it
  uint64_t substrings_ = 0;            // the queries that may match inside a name
  uint64_t all_ = 0;                   // every query
};

// True for the characters a key keeps: ASCII letters and digits and Unicode
// alphabetic or numeric characters.
bool is_search_key_char(char32_t c);

// The whole text lower-cased by the full Unicode mapping (context rules such as
// the final sigma included); invalid bytes become U+FFFD.
std::string lowercase_full(std::string_view text);

}  // namespace orvessa
