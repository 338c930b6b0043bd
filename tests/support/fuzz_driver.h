#pragma once
// Drives a fuzz harness with seeded inputs in ordinary test runs: raw bytes,
// texts assembled from the format's own pieces, and mutations of valid inputs.
// A harness checks its properties itself and aborts with the reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvessa::test {

using FuzzHarness = int (*)(const uint8_t*, size_t);

// Runs every valid input, then `rounds` rounds of three inputs each (raw,
// assembled, mutated).
void drive_fuzz_harness(FuzzHarness harness, uint64_t seed, const std::vector<std::string>& valid,
                        const std::vector<std::string>& pieces, int rounds);

}  // namespace orvessa::test
