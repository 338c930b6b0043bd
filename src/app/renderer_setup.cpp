#include "app/renderer_setup.h"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "base/log.h"
#include "platform/memory.h"

namespace orvessa::app {

namespace {

// Set once by the main thread, read by it at the end.
std::atomic<bool> LET_GO{false};

// The set-ups let go of at the end, held from here and never destroyed: their
// threads may still be running, and the windows they draw into must outlive
// them. Held from a global so that the leak checker sees them as kept.
std::mutex HELD_MUTEX;
std::vector<RendererSetup*>* HELD = new std::vector<RendererSetup*>;

// What the set-up's thread owns: the maker, the window and where to answer.
struct SetupJob {
  MakeRenderer make;
  render::WindowHandle window;
  Sender<Result<render::Renderer>> answer;
  void run() {
    (void)answer.send(make(std::move(window)));
    // The pipelines' compiles on this thread left memory free at the end of
    // its pool.
    platform::give_back_pool_end();
  }
};

}  // namespace

RendererSetup::RendererSetup(MakeRenderer make, render::WindowHandle window) : window_(window.keep_alive) {
  auto [sender, receiver] = make_channel<Result<render::Renderer>>();
  outcome_ = std::move(receiver);
  auto job = std::make_shared<SetupJob>(SetupJob{std::move(make), std::move(window), std::move(sender)});
  try {
    std::thread thread([job] { job->run(); });
    pthread_setname_np(thread.native_handle(), "renderer set-up");
    thread.detach();
  } catch (const std::system_error& e) {
    log::info("orvessa::app", "The renderer's set-up runs on the main thread: {}", e.what());
    job->run();
  }
}

std::optional<Result<render::Renderer>> RendererSetup::take() {
  Polled<Result<render::Renderer>> polled = outcome_.try_recv();
  if (polled.status != Poll::Value) return std::nullopt;
  return std::move(polled.value);
}

void RendererSetup::let_go(RendererSetup setup) {
  LET_GO.store(true);
  std::lock_guard lock(HELD_MUTEX);
  HELD->push_back(new RendererSetup(std::move(setup)));
}

bool renderer_setup_let_go() { return LET_GO.load(); }

}  // namespace orvessa::app
