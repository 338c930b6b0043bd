#pragma once
// A clipboard for tests: what it holds, how a write fails, and the thread
// that served it last.
#include <optional>
#include <string>
#include <thread>

#include "base/clipboard_bridge.h"

namespace orvessa::test {

struct FakeClipboard final : Clipboard {
  std::optional<std::string> text;         // none: no text (an image, say)
  std::optional<std::string> write_error;  // set: every write fails with it
  std::thread::id served_on;

  Result<std::string> clipboard_text() override {
    served_on = std::this_thread::get_id();
    if (!text) return fail("the clipboard holds no text");
    return *text;
  }
  Status set_clipboard_text(std::string_view t) override {
    served_on = std::this_thread::get_id();
    if (write_error) return fail(*write_error);
    text = std::string(t);
    return {};
  }
};

}  // namespace orvessa::test
