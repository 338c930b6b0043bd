#pragma once
// Reading the program's WGSL sources as text: a shader's own source, the
// value of one of its constants, and whether it holds a piece of text.
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "render/shader_sources.h"

namespace orvessa::test {

// The shader's own source, without the prelude; empty when there is none.
inline std::string own_source(std::string_view name) {
  for (const render::ShaderSource& s : render::shader_sources()) {
    if (s.name == name) return std::string(s.text);
  }
  return {};
}

// The value of `const NAME: f32 = VALUE;` (or i32) in `text`; NaN when there is none.
inline double wgsl_const(const std::string& text, const std::string& name) {
  for (const char* type : {"f32", "i32"}) {
    const std::string head = fmt::format("const {}: {} = ", name, type);
    const size_t at = text.find(head);
    if (at != std::string::npos) return std::stod(text.substr(at + head.size(), text.find(';', at) - at - head.size()));
  }
  return std::nan("");
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace orvessa::test
