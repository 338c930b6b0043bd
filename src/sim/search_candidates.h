#pragma once
// The search's working list: at most one candidate per target, found through
// a hash, so that a source of thousands of hits never scans the list.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sim/target.h"

namespace orvessa {

struct SearchCandidate {
  std::string label;  // the object's own name; orders lines of equal score, never shown
  std::string text;   // the line shown
  Target target;
  uint8_t score = 0;  // 0 exact, 1 prefix, 2 substring
};

struct CandidateTexts {
  std::string label;
  std::string text;
};

class SearchCandidates {
 public:
  // Adds a candidate for a new target; for a target already held, takes the
  // new score and texts only when the score is strictly lower (the candidate
  // keeps its place). `texts` is called only when they are taken, so sources
  // format nothing for a line that is dropped. Nothing happens without a score.
  template <class MakeTexts>
  void push(std::optional<uint8_t> score, const Target& target, MakeTexts&& texts) {
    if (!score) return;
    const auto [it, added] = index_.try_emplace(target, items_.size());
    if (added) {
      CandidateTexts t = texts();
      items_.push_back({std::move(t.label), std::move(t.text), target, *score});
      return;
    }
    SearchCandidate& held = items_[it->second];
    if (*score >= held.score) return;
    CandidateTexts t = texts();
    held.label = std::move(t.label);
    held.text = std::move(t.text);
    held.score = *score;
  }

  const std::vector<SearchCandidate>& items() const { return items_; }
  std::vector<SearchCandidate> take() && { return std::move(items_); }

 private:
  std::vector<SearchCandidate> items_;
  std::unordered_map<Target, size_t, TargetHash> index_;  // target -> position in items_
};

}  // namespace orvessa
