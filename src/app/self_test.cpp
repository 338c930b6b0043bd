#include "app/self_test.h"

namespace orvessa::app {

// The catalogue loaders it checks are not part of this build yet, so the
// self-test cannot pass: it ends with exit status 1 and writes nothing.
int run_self_test(const std::optional<std::string>& /*report*/, bool /*require_data*/) { return 1; }

}  // namespace orvessa::app
