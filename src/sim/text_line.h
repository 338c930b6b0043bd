#pragma once
// One coloured line of text: the HUD's blocks, the help panel and the
// information lines of the selected object are lists of it.
#include <array>
#include <string>

namespace orvessa {

using Rgba = std::array<float, 4>;  // straight alpha

struct TextLine {
  std::string text;
  Rgba colour{};
};

}  // namespace orvessa
