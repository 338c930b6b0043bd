// The test executables' main: the framework's own, with a check around every
// test that it put back the process-wide state it changed. A leak fails the
// test that made it, so it shows whatever order the tests run in, and when
// the test runs alone in its process as well; left unchecked it fails some
// later test, and only when the two share a process.
#include <gtest/gtest.h>

#include "support/process_state.h"

namespace {

class ProcessStateCheck : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { before_ = orvessa::test::process_state(); }

  // Called before the result is printed, while failures still count for the test.
  void OnTestEnd(const testing::TestInfo&) override {
    const std::string changed = orvessa::test::state_changes(before_, orvessa::test::process_state());
    if (!changed.empty()) ADD_FAILURE() << "The test left process-wide state changed:\n" << changed;
  }

  orvessa::test::ProcessState before_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Appended after the result printer: the framework calls the end of a test
  // on its listeners in reverse order, so this check comes first.
  testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateCheck);
  return RUN_ALL_TESTS();
}
