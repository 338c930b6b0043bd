/*
 * Feeds a harness inputs that follow entirely from the arguments: the valid inputs first, then
 * rounds that draw from one random state. The three generators take that state by reference, so
 * each input depends on the draws before it, and a draw added or dropped changes the inputs that
 * follow. The harness's return value is ignored.
 */
#include "support/fuzz_driver.h"

#include <algorithm>

#include "base/splitmix.h"

namespace orvessa::test {
namespace {

struct Rng {
  uint64_t state;
  uint64_t next() { return splitmix_next(state); }
  size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }
};

std::string raw_bytes(Rng& rng) {
  std::string out(rng.below(200), '\0');
  for (char& c : out) c = static_cast<char>(rng.next());
  return out;
}

std::string from_pieces(Rng& rng, const std::vector<std::string>& pieces) {
  std::string out;
  const size_t n = rng.below(60);
  for (size_t i = 0; i < n; ++i) {
    if (pieces.empty() || rng.below(16) == 0) {
      out += static_cast<char>(rng.next());
    } else {
      out += pieces[rng.below(pieces.size())];
    }
  }
  return out;
}

std::string mutated(Rng& rng, const std::string& valid, const std::vector<std::string>& pieces) {
  std::string out = valid;
  const size_t edits = 1 + rng.below(4);
  for (size_t e = 0; e < edits; ++e) {
    // May be one past the last byte, where insert and erase are still valid; the two cases that
    // change a byte clamp it. For "abc" it is 0 to 3, and 3 then changes the c.
    const size_t at = out.empty() ? 0 : rng.below(out.size() + 1);
    switch (rng.below(6)) {
      case 0:
        if (!out.empty()) out[std::min(at, out.size() - 1)] = static_cast<char>(rng.next());
        break;
      case 1:
        if (!out.empty()) out[std::min(at, out.size() - 1)] ^= static_cast<char>(1u << rng.below(8));
        break;
      case 2:
        if (!pieces.empty()) out.insert(at, pieces[rng.below(pieces.size())]);
        break;
      case 3:
        out.erase(at, rng.below(12));
        break;
      case 4: {  // repeat a stretch, such as a record or an object
        const size_t len = rng.below(80);
        out.insert(at, out.substr(at, len));
        break;
      }
      default:
        out.resize(at);
        break;
    }
  }
  return out;
}

}  // namespace

void drive_fuzz_harness(FuzzHarness harness, uint64_t seed, const std::vector<std::string>& valid,
                        const std::vector<std::string>& pieces, int rounds) {
  Rng rng{seed};
  auto run = [&](const std::string& input) { harness(reinterpret_cast<const uint8_t*>(input.data()), input.size()); };
  for (const std::string& v : valid) run(v);
  for (int i = 0; i < rounds; ++i) {
    run(raw_bytes(rng));
    run(from_pieces(rng, pieces));
    // Without a valid input there is nothing to mutate, so the round's third input is raw bytes as
    // well.
    run(valid.empty() ? raw_bytes(rng) : mutated(rng, valid[rng.below(valid.size())], pieces));
  }
}

}  // namespace orvessa::test
