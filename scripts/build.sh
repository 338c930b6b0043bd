#!/usr/bin/env bash
# Configures and builds one configuration.
#   scripts/build.sh          the normal build in build/ (every target)
#   scripts/build.sh program  the normal build's program alone, in build/
#   scripts/build.sh asan     address and undefined-behaviour sanitizers in build-asan/
#   scripts/build.sh fuzz     clang with the same sanitizers in build-fuzz/: the libFuzzer targets
#                             (scripts/fuzz.sh runs them), the program and the CPU tests
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kind=${1:-normal}
jobs=${ORV_JOBS:-$(nproc)}
case "$kind" in
  normal)
    dir=$root/build
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$dir" -j "$jobs"
    ;;
  program)
    # What the run command needs: no test or benchmark is built before the
    # program starts.
    dir=$root/build
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$dir" -j "$jobs" --target orvessa
    ;;
  asan)
    dir=$root/build-asan
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_BENCH=OFF >/dev/null
    cmake --build "$dir" -j "$jobs" --target orvessa orvessa_tests
    ;;
  fuzz)
    # The core library is compiled once for the libFuzzer targets and for
    # the program and the CPU tests that the test run drives under the
    # sanitizers (the fuzzers' coverage hooks cost those little). -O1 and
    # line tables are what the sanitizers' reports need, and compile in
    # a good part less time than -O2 with full debug information.
    dir=$root/build-fuzz
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DORV_FUZZ=ON -DORV_BENCH=OFF \
      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" >/dev/null
    cmake --build "$dir" -j "$jobs" --target fuzzers orvessa orvessa_tests
    ;;
  *)
    echo "usage: scripts/build.sh [normal|program|asan|fuzz]" >&2
    exit 2
    ;;
esac
