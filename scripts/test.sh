#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build (CPU and GPU tests on the
# software Vulkan driver, then the README's run command up to its first frame),
# the sanitizer build (CPU tests) and a short run of each fuzz target.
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

scripts/build.sh asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE gpu

# The libFuzzer targets built with clang and run briefly from their seeds, so
# that the fuzz build keeps building.
scripts/fuzz.sh 10
echo "test: all passed"
