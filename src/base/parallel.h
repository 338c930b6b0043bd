#pragma once
// Splitting a loop over a range into contiguous pieces run on short-lived
// threads. The calling thread runs the first piece and waits for the others.
#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace orvessa {

// Calls body(begin, end) over [0, count) in at most hardware_concurrency pieces
// of at least `min_piece` elements each; one piece runs on the calling thread.
template <class Body>
void parallel_ranges(size_t count, size_t min_piece, Body&& body) {
  const size_t cores = std::max<size_t>(1, std::thread::hardware_concurrency());
  const size_t pieces = std::clamp<size_t>(count / std::max<size_t>(min_piece, 1), 1, cores);
  if (pieces == 1) {
    if (count > 0) body(size_t{0}, count);
    return;
  }
  std::vector<std::thread> workers;
  workers.reserve(pieces - 1);
  const auto bound = [&](size_t k) { return count * k / pieces; };
  for (size_t k = 1; k < pieces; ++k) {
    // The pieces are joined below, before `body` goes out of scope.
    try {
      workers.emplace_back([&body, b = bound(k), e = bound(k + 1)] { body(b, e); });
    } catch (...) {
      body(bound(k), bound(k + 1));  // no thread to spare: run the piece here
    }
  }
  body(bound(0), bound(1));
  for (auto& w : workers) w.join();
}

}  // namespace orvessa
