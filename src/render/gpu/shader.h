#pragma once
// WGSL shader modules with the compiler's messages.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "render/gpu/handle.h"

namespace orvessa::render::gpu {

struct ShaderMessage {
  WGPUCompilationMessageType type = WGPUCompilationMessageType::Error;
  uint64_t line = 0;    // from 1; 0 when the message has no place
  uint64_t column = 0;  // from 1, in bytes of the line
  uint64_t offset = 0;  // bytes from the start of the source
  uint64_t length = 0;  // bytes
  std::string text;
};

struct Shader {
  ShaderModule module;  // an invalid module when the source has errors
  std::vector<ShaderMessage> messages;

  bool has_errors() const;
};

// Compiles `wgsl` and collects every message of the compiler. A source with
// errors is not a failure of this call: the messages say what is wrong.
// Fails only when the compiler's answer cannot be obtained.
Result<Shader> create_shader_module(const Instance& instance, const Device& device, std::string_view label,
                                    std::string_view wgsl);

// "{label}:{line}:{column}: error: {text}" (warnings and notes likewise).
std::string describe(const ShaderMessage& message, std::string_view label);

}  // namespace orvessa::render::gpu
