#pragma once
// The system clipboard for worker threads. Only the main thread may touch the
// clipboard, so a worker sends a request with its own reply channel and waits;
// the event loop serves the waiting requests once per frame.
#include <optional>
#include <string>
#include <string_view>

#include "base/channel.h"
#include "base/result.h"

namespace orvessa {

// The clipboard itself, as the window shell (or a test) offers it.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The clipboard's text; a failure says why in English ("the clipboard
  // holds no text").
  virtual Result<std::string> clipboard_text() = 0;
  virtual Status set_clipboard_text(std::string_view text) = 0;
};

// One worker's request: read the text (no `set_text`) or replace it. The
// answer is the text read, or an empty text after a write.
struct ClipboardRequest {
  std::optional<std::string> set_text;
  Sender<Result<std::string>> reply;
};

// The worker's end: a copy travels with each job that needs the clipboard.
class ClipboardClient {
 public:
  ClipboardClient() = default;
  explicit ClipboardClient(Sender<ClipboardRequest> requests) : requests_(std::move(requests)) {}

  // Both block the calling worker until the main thread has served the
  // request; never call them on the main thread.
  Result<std::string> get_text() const;
  Status set_text(std::string text) const;

 private:
  Result<std::string> ask(std::optional<std::string> set_text) const;
  Sender<ClipboardRequest> requests_;
};

// The main thread's end, held by the simulation state for the whole run.
class ClipboardBridge {
 public:
  ClipboardBridge();
  ClipboardClient client() const { return ClipboardClient(requests_); }
  // Answers every request waiting now; called once per frame by the event loop.
  void serve(Clipboard& clipboard);

 private:
  Sender<ClipboardRequest> requests_;  // copied into clients
  Receiver<ClipboardRequest> pending_;
};

}  // namespace orvessa
