#!/usr/bin/env bash
# Runs the README's run command exactly as a new user types it, scripts/run.sh,
# with no display, no Vulkan variables and a fresh home folder; waits for the
# program's "first frame" start-up mark, then closes the program as a window
# manager would (SIGTERM becomes a quit request) and waits for it to end.
# scripts/test.sh runs it after the normal build, which run.sh then finds
# done. ORV_RUN_CHECK_SECONDS (default 180) bounds the wait for the frame.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
wait_for_frame=${ORV_RUN_CHECK_SECONDS:-180}

work=$(mktemp -d)
log=$work/run.log
session=""
finish() {
  # Whatever is left of the run (the program, Xvfb) goes with its session's group.
  if [ -n "$session" ] && kill -0 "$session" 2>/dev/null; then kill -KILL -- "-$session" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "run check: $1" >&2
  echo "---- output of scripts/run.sh ----" >&2
  tail -n 40 "$log" >&2
  exit 1
}

# The program in session $1: the process named orvessa whose parent is not
# one, read from /proc (a minimal system may have no pgrep). The program
# starts copies of itself to warm its shaders; those are its children and
# carry the same name, so the name alone may pick one of them.
program_in_session() {
  local stat line comm fields pid
  local -A parent_of=()
  for stat in /proc/[0-9]*/stat; do
    { read -r line <"$stat"; } 2>/dev/null || continue
    comm=${line#*(}
    comm=${comm%)*}
    read -r -a fields <<<"${line##*) }"  # state, parent, group, session, ...
    if [ "$comm" = orvessa ] && [ "${fields[3]}" = "$1" ]; then
      parent_of[${line%% *}]=${fields[1]}
    fi
  done
  for pid in "${!parent_of[@]}"; do
    if [ -z "${parent_of[${parent_of[$pid]}]+set}" ]; then
      echo "$pid"
      return
    fi
  done
}

unset_args=(-u DISPLAY -u WAYLAND_DISPLAY -u APPDATA -u LOCALAPPDATA -u USERPROFILE -u XDG_CONFIG_HOME
            -u XDG_DATA_HOME -u XDG_RUNTIME_DIR)
while IFS= read -r name; do
  case "$name" in VK_* | ORVESSA_*) unset_args+=(-u "$name") ;; esac
done < <(compgen -e)
mkdir -p "$work/home"

started=$(date +%s)
# Its own session, so that the program and its X server can be found and,
# should it hang, ended together.
setsid env "${unset_args[@]}" HOME="$work/home" scripts/run.sh >"$log" 2>&1 &
session=$!

while ! grep -qE 'startup \+[0-9]+ ms: first frame' "$log"; do
  if ! kill -0 "$session" 2>/dev/null; then
    wait "$session" && status=0 || status=$?
    session=""
    fail "scripts/run.sh ended (exit $status) before the first frame"
  fi
  if [ $(($(date +%s) - started)) -ge "$wait_for_frame" ]; then fail "no first frame after $wait_for_frame s"; fi
  sleep 0.5
done
echo "run check: first frame after $(($(date +%s) - started)) s"

program=$(program_in_session "$session")
[ -n "$program" ] || fail "the first frame was drawn, but the program is not running"
kill -TERM "$program"
for _ in $(seq 1 60); do
  kill -0 "$session" 2>/dev/null || break
  sleep 0.5
done
kill -0 "$session" 2>/dev/null && fail "the program did not close within 30 s of SIGTERM"
wait "$session" && status=0 || status=$?
session=""
[ "$status" -eq 0 ] || fail "scripts/run.sh ended with exit $status after closing"
echo "run check: scripts/run.sh drew its first frame and closed cleanly"
