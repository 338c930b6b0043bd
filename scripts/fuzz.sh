#!/usr/bin/env bash
# Builds the libFuzzer targets (scripts/build.sh fuzz) and runs each one from
# its seeds in fuzz/corpus/<name>/ (target <name>_fuzz) for a while. What the
# fuzzer finds goes to a scratch folder, so the seeds stay as they are. A
# crash, a broken property, a leak or undefined behaviour fails the run and
# leaves the input in build-fuzz/artifacts/.
#   scripts/fuzz.sh [seconds per target, default 10]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-10}
scripts/build.sh fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$root/build-fuzz/artifacts
mkdir -p "$artifacts"
failed=()
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  seeds=fuzz/corpus/${name%_fuzz}
  if ! compgen -G "$seeds/*" >/dev/null; then
    echo "fuzz: $name has no seeds in $seeds" >&2
    failed+=("$name")
    continue
  fi
  mkdir -p "$work/$name"
  if build-fuzz/fuzz/"$name" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$name-" "$work/$name" "$seeds" >"$work/$name.log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
    echo "fuzz: $name: ${runs:-?} inputs in $seconds s, no report"
  else
    echo "fuzz: $name reported a fault:" >&2
    tail -n 40 "$work/$name.log" >&2
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
