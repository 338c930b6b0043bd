/*
 * Each call from a worker becomes one request queued to the bridge, and the worker waits on a
 * reply channel made for that call alone, so answers cannot reach the wrong caller. Reads and
 * writes share the path through ask(); serve() drains the queue and sends one answer per request.
 */
#include "base/clipboard_bridge.h"

namespace orvessa {

namespace {
constexpr const char* CLIPBOARD_GONE = "the program's clipboard service has stopped";
}  // namespace

Result<std::string> ClipboardClient::ask(std::optional<std::string> set_text) const {
  auto [reply_tx, reply_rx] = make_channel<Result<std::string>>();
  if (!requests_.send(ClipboardRequest{std::move(set_text), std::move(reply_tx)})) return fail(CLIPBOARD_GONE);
  // The request holds the only sender: a bridge that drops it unanswered
  // (the program is ending) closes the channel and ends the wait.
  std::optional<Result<std::string>> answer = reply_rx.recv();
  if (!answer) return fail(CLIPBOARD_GONE);
  return std::move(*answer);
}

Result<std::string> ClipboardClient::get_text() const { return ask(std::nullopt); }

Status ClipboardClient::set_text(std::string text) const {
  Result<std::string> r = ask(std::move(text));
  if (!r) return std::move(r).take_error();
  return {};
}

ClipboardBridge::ClipboardBridge() {
  auto [tx, rx] = make_channel<ClipboardRequest>();
  requests_ = std::move(tx);
  pending_ = std::move(rx);
}

void ClipboardBridge::serve(Clipboard& clipboard) {
  for (;;) {
    Polled<ClipboardRequest> p = pending_.try_recv();
    // Anything but a value ends the pass; requests that arrive later wait for the next call.
    if (p.status != Poll::Value) return;
    ClipboardRequest& request = *p.value;
    // Presence decides, not length: set_text("") is still a write.
    if (!request.set_text) {
      request.reply.send(clipboard.clipboard_text());
      continue;
    }
    Status written = clipboard.set_clipboard_text(*request.set_text);
    if (written) request.reply.send(std::string());
    else request.reply.send(std::move(written).take_error());
  }
}

}  // namespace orvessa
