#pragma once
// The lines of the HUD's panel about the selected object: its name, class,
// physical values, distances and where the values come from. The HUD only
// lays them out, in order.
#include <array>
#include <vector>

#include "sim/sim.h"
#include "sim/text_line.h"

namespace orvessa {

inline constexpr std::array<float, 4> INFO_TITLE_COLOUR = {0.45f, 0.78f, 1.0f, 1.0f};    // names, notes
inline constexpr std::array<float, 4> INFO_HEADING_COLOUR = {0.92f, 0.95f, 1.0f, 1.0f};  // class, distance
inline constexpr std::array<float, 4> INFO_DETAIL_COLOUR = {0.62f, 0.68f, 0.78f, 1.0f};  // the rest

// Built every frame for the selection; reads only. Empty when the target no
// longer resolves (a body of a system that was left, a deep-sky object beyond
// a reloaded catalogue, a procedural star outside the resolved set).
std::vector<TextLine> object_info_text(const Sim& sim, const Target& target);

}  // namespace orvessa
