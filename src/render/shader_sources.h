#pragma once
// WGSL sources built into the executable (generated from shaders/*.wgsl at build time).
#include <string_view>
#include <vector>

namespace orvessa::render {

struct ShaderSource {
  std::string_view name;  // file name without ".wgsl"
  std::string_view text;
};

const std::vector<ShaderSource>& shader_sources();

}  // namespace orvessa::render
