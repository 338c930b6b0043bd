/*
 * Turns WGSL text into a shader module together with what the compiler said about it.
 * create_shader_module makes the module, asks the library for its compilation messages and blocks
 * until on_compilation_info has copied them into a shared CompilationAnswer, from which they move
 * into the returned Shader. A broken source therefore comes back as a successful Result, and the
 * caller has to ask has_errors before building a pipeline from the module. The messages can be
 * turned into readable lines with describe.
 */
#include "render/gpu/shader.h"

#include <algorithm>

#include <fmt/format.h>

#include "render/gpu/wait.h"

namespace orvessa::render::gpu {
namespace {

// Filled in by on_compilation_info and read by create_shader_module once its wait has succeeded.
// StatusAnswer does not fit this request, because the answer carries a list of messages instead of
// one text.
struct CompilationAnswer {
  bool answered = false;
  // Starts as 0, which is not Success (1), so an answer that was never written cannot pass for a
  // good one.
  WGPUCompilationInfoRequestStatus status{};
  std::vector<ShaderMessage> messages;
};

// Runs inside wait_for on the waiting thread, or later, when the instance is released, if the wait
// was given up. In the late case the messages go into a state that only this callback still owns,
// and they vanish with it.
void on_compilation_info(WGPUCompilationInfoRequestStatus status, const WGPUCompilationInfo* info,
                         void* userdata1, void*) {
  // Taken before any return, because this is what frees the heap-allocated reference made by
  // wait_any_callback. It may be done only once for each request.
  auto answer = take_in_callback<CompilationAnswer>(userdata1);
  answer->answered = true;
  answer->status = status;
  if (status != WGPUCompilationInfoRequestStatus::Success || !info) return;
  for (size_t i = 0; i < info->messageCount; ++i) {
    const WGPUCompilationMessage& m = info->messages[i];
    // The library's message records and their text last only for the duration of the callback, so
    // every field is copied and message_text makes a string of its own.
    answer->messages.push_back(ShaderMessage{
        .type = m.type,
        .line = m.lineNum,
        .column = m.linePos,
        .offset = m.offset,
        .length = m.length,
        .text = message_text(m.message),
    });
  }
}

// Gives the word used in describe's output; Info becomes "note", as compilers commonly print it.
std::string_view type_word(WGPUCompilationMessageType type) {
  switch (type) {
    case WGPUCompilationMessageType::Error: return "error";
    case WGPUCompilationMessageType::Warning: return "warning";
    case WGPUCompilationMessageType::Info: return "note";
  }
  // Reached for values the enumeration does not name. Its base type is a fixed uint32_t, so the
  // library can pass a kind that is not listed, and it still gets a usable word.
  return "message";
}

}  // namespace

// Warnings and notes do not count, and a shader without messages has no errors.
bool Shader::has_errors() const {
  return std::any_of(messages.begin(), messages.end(),
                     [](const ShaderMessage& m) { return m.type == WGPUCompilationMessageType::Error; });
}

Result<Shader> create_shader_module(const Instance& instance, const Device& device, std::string_view label,
                                    std::string_view wgsl) {
  // The WGSL text travels in a chained struct: the descriptor points at source.chain, so source
  // has to stay alive until the creation call below has returned.
  WGPUShaderSourceWGSL source;
  source.code = to_wgpu(wgsl);
  WGPUShaderModuleDescriptor descriptor;
  descriptor.nextInChain = &source.chain;
  descriptor.label = to_wgpu(label);
  Shader shader;
  shader.module = ShaderModule(procs().device_create_shader_module(device.get(), &descriptor));
  // Catches only a missing handle. A source that fails to compile still yields a handle, and its
  // errors show up in the messages gathered below.
  if (!shader.module) return fail(fmt::format("The GPU library could not create the shader module {}.", label));

  auto answer = std::make_shared<CompilationAnswer>();
  // The compiler's messages are asked for on every module, not just after a failure, since
  // warnings and errors arrive by this same route.
  const WGPUFuture future =
      procs().shader_module_get_compilation_info(shader.module.get(), wait_any_callback(on_compilation_info, answer));
  const std::string what = fmt::format("the messages of shader {}", label);
  // On a timeout the new module is released along with the local Shader, while the callback's own
  // reference keeps the answer alive for a late reply.
  if (Status waited = wait_for(instance, future, SETUP_TIMEOUT, what); !waited.ok()) {
    return std::move(waited).take_error();
  }
  if (!answer->answered || answer->status != WGPUCompilationInfoRequestStatus::Success) {
    return fail(fmt::format("The GPU library did not report how shader {} compiled.", label));
  }
  // The callback has already run by now and runs only once, so nothing else touches the messages
  // and they can be moved out instead of copied.
  shader.messages = std::move(answer->messages);
  return shader;
}

std::string describe(const ShaderMessage& message, std::string_view label) {
  return fmt::format("{}:{}:{}: {}: {}", label, message.line, message.column, type_word(message.type),
                     message.text);
}

}  // namespace orvessa::render::gpu
