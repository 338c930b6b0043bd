#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build (CPU and GPU tests on the
# software Vulkan driver, the CPU tests once more all in one process, then the
# README's run command up to its first frame),
# the sanitizer build (CPU tests, with clang) and a short run of each fuzz target.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh
jobs=${ORV_JOBS:-$(nproc)}

scripts/build.sh normal
# GPU tests open hidden windows: give them a display when there is none.
with_display() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
  else
    "$@"
  fi
}
with_display ctest --test-dir build --output-on-failure -j "$jobs"
# ctest gives every test a process of its own. The CPU tests also run together
# in one process, shuffled, so that a test that depends on what another left
# behind fails here too. The order is the same on every run, so that a failure
# here is one anybody can repeat; ORV_TEST_SEED=N picks another shuffle, and
# ORV_TEST_SEED=none the tests' own order.
seed=${ORV_TEST_SEED:-1}
whole=(build/tests/orvessa_tests --gtest_brief=1)
if [ "$seed" = none ]; then
  echo "test: the CPU tests in one process, in their own order"
else
  whole+=(--gtest_shuffle --gtest_random_seed="$seed")
  echo "test: the CPU tests in one process, shuffled with --gtest_random_seed=$seed"
fi
ORV_TEST_TMP=$root/build/test-tmp with_display "${whole[@]}"
# The README's run command, as a new user without a display types it.
scripts/run_check.sh

# One clang build with the address and undefined-behaviour sanitizers serves
# the CPU tests and the libFuzzer targets, which then run briefly from their
# seeds, so that the fuzz build keeps building. The leak checker's count of
# the suppressed leaks stays out of the standard error that tests compare.
scripts/build.sh fuzz
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0 \
  ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -LE gpu
scripts/fuzz.sh 10
echo "test: all passed"
