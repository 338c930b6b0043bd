// Workers reach the clipboard only through the main thread's once-a-frame service.
#include "base/clipboard_bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/fake_clipboard.h"

namespace orvessa {
namespace {

using test::FakeClipboard;

// Serves the bridge, as the event loop does once per frame, until the worker is done.
template <class T>
T serve_until(ClipboardBridge& bridge, FakeClipboard& clipboard, std::future<T>& done) {
  while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) bridge.serve(clipboard);
  // Reached once the result is ready, so this does not block; waiting on it earlier would stop the
  // serving that the worker depends on.
  return done.get();
}

TEST(ClipboardBridge, WorkersReadAndWriteThroughTheMainThread) {
  ClipboardBridge bridge;
  FakeClipboard clipboard;
  clipboard.text = "wavelength_um,transmission";

  // The launch policy matters: a deferred task would never report ready, and the serving loop
  // would spin forever. The call also cannot be made on this thread, because it waits for an
  // answer that serve gives from here.
  auto read = std::async(std::launch::async, [client = bridge.client()] { return client.get_text(); });
  Result<std::string> got = serve_until(bridge, clipboard, read);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "wavelength_um,transmission");
  EXPECT_EQ(clipboard.served_on, std::this_thread::get_id());

  auto write = std::async(std::launch::async, [client = bridge.client()] { return client.set_text("copied"); });
  EXPECT_TRUE(serve_until(bridge, clipboard, write));
  EXPECT_EQ(clipboard.text, "copied");
}

TEST(ClipboardBridge, TheClipboardsReasonsReachTheWorker) {
  ClipboardBridge bridge;
  FakeClipboard clipboard;  // no text
  // The two failures have different sources: the read fails because the fake has no text, the
  // write because of this message.
  clipboard.write_error = "another program holds the clipboard";
  auto read = std::async(std::launch::async, [client = bridge.client()] { return client.get_text(); });
  Result<std::string> got = serve_until(bridge, clipboard, read);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "the clipboard holds no text");
  auto write = std::async(std::launch::async, [client = bridge.client()] { return client.set_text("x"); });
  Status written = serve_until(bridge, clipboard, write);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "another program holds the clipboard");
}

TEST(ClipboardBridge, AWaitingWorkerIsReleasedWhenTheBridgeGoes) {
  // The client and the future are declared outside the block on purpose. A future from std::async
  // waits for its task when destroyed, so inside the block, after the bridge, it would wait for an
  // answer while the bridge was still alive and unserved.
  ClipboardClient client;
  std::future<Result<std::string>> read;
  {
    ClipboardBridge bridge;
    client = bridge.client();
    read = std::async(std::launch::async, [client] { return client.get_text(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // most likely waiting by now; either way works
  }
  // Nobody calls serve in this test, so the worker can finish just because the bridge has ended.
  Result<std::string> got = read.get();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "the program's clipboard service has stopped");
  EXPECT_FALSE(ClipboardClient().get_text());  // a client of no bridge
}

}  // namespace
}  // namespace orvessa
