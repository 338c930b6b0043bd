#pragma once
// One coloured line of a text block: the HUD's blocks and the object
// information lines are lists of these.
#include <array>
#include <string>

namespace orvessa {

struct TextLine {
  std::string text;
  std::array<float, 4> colour{};  // straight RGBA
};

}  // namespace orvessa
