#pragma once
// SplitMix64, the one random generator of the program. Generated stars, systems
// and looks are pure functions of it, so its constants must never change.
#include <cstdint>

namespace orvessa {

inline constexpr uint64_t SPLITMIX_GAMMA = 0x9e3779b97f4a7c15ULL;

// The finaliser F.
constexpr uint64_t splitmix_finalise(uint64_t z) {
  z ^= z >> 30;
  z *= 0xbf58476d1ce4e5b9ULL;
  z ^= z >> 27;
  z *= 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return z;
}

// mix(z) = F(z + gamma).
constexpr uint64_t splitmix_mix(uint64_t z) { return splitmix_finalise(z + SPLITMIX_GAMMA); }

// One draw: advances the state in place and returns the next 64 random bits.
constexpr uint64_t splitmix_next(uint64_t& state) {
  state += SPLITMIX_GAMMA;
  return splitmix_finalise(state);
}

// A uniform number in [0, 1) from one draw.
constexpr double splitmix_unit(uint64_t& state) {
  return static_cast<double>(splitmix_next(state) >> 11) * 0x1.0p-53;
}

// The starting state of a per-object generator seeded from an object hash.
constexpr uint64_t splitmix_object_state(uint64_t hash) { return splitmix_finalise((hash ^ 0x5bd1e995ULL) + SPLITMIX_GAMMA); }

}  // namespace orvessa
