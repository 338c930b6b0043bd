// The GPU tests' X server stays up from the first test to the last. An X
// server whose last client leaves resets itself, and a connection made while
// it does is dropped (Xvfb does so unless started with -noreset, and
// xvfb-run starts it without). The tests' windows come and go, and SDL's and
// the renderer's connections with them, so in a run of the whole executable
// a test that connected just after another had closed the last one failed
// at random ("x11 not available", connection reset by peer). A connection
// of the process's own from start to end keeps the server from resetting.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>

namespace {

class XServerKept : public testing::Environment {
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) return;
    // The server may be resetting after the previous process's last window.
    for (int attempt = 0; attempt < 100 && display_ == nullptr; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      display_ = XOpenDisplay(nullptr);
    }
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
    display_ = nullptr;
  }

  Display* display_ = nullptr;
};

testing::Environment* const KEPT = testing::AddGlobalTestEnvironment(new XServerKept);

}  // namespace
