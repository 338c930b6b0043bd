#!/usr/bin/env bash
# Configures and builds one configuration.
#   scripts/build.sh          the normal build in build/
#   scripts/build.sh asan     address and undefined-behaviour sanitizers in build-asan/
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
  asan)
    dir=$root/build-asan
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_BENCH=OFF >/dev/null
    cmake --build "$dir" -j "$jobs" --target orvessa orvessa_tests
    ;;
  *)
    echo "usage: scripts/build.sh [normal|asan]" >&2
    exit 2
    ;;
esac
