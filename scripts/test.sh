#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build (CPU and GPU tests on the
# software Vulkan driver, then the README's run command up to its first frame),
# the sanitizer build (CPU tests, with clang) and a short run of each fuzz target.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh
jobs=${ORV_JOBS:-$(nproc)}

scripts/build.sh normal
# GPU tests open hidden windows: give them a display when there is none.
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build --output-on-failure -j "$jobs"
else
  ctest --test-dir build --output-on-failure -j "$jobs"
fi
# The README's run command, as a new user without a display types it.
scripts/run_check.sh

# One clang build with the address and undefined-behaviour sanitizers serves
# the CPU tests and the libFuzzer targets, which then run briefly from their
# seeds, so that the fuzz build keeps building.
scripts/build.sh fuzz
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions=$root/tests/lsan.supp \
  ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -LE gpu
scripts/fuzz.sh 10
echo "test: all passed"
