#include "app/run.h"

#include "platform/startup_mark.h"

namespace orvessa::app {

Status run(const std::optional<std::string>& /*render_test_report*/) {
  platform::startup_mark("start");
  return fail("this build has no window or renderer yet");
}

}  // namespace orvessa::app
